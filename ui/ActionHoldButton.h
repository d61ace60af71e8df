#pragma once
// A phone action button that acts once it has been held down: pressing starts its hold, the
// fill image shows how far it has come, letting go (or sliding off) before the end cancels
// it, and a completed hold calls `onHeld` once.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandlers.h"

namespace hv {
class Image;
}

class ActionHoldButton : public hv::Component, public hv::PointerDownHandler, public hv::PointerUpHandler, public hv::PointerExitHandler {
 public:
  // Scene data: how long a thumb rests on the button before it acts.
  float holdSeconds = 0.5f;
  hv::Ref<hv::Image> fill;
  std::function<void()> onHeld;

  bool held() const { return held_; }
  float progress() const { return holdSeconds > 0 ? timer_ / holdSeconds : 1.0f; }

  void onPointerDown(hv::PointerEventData& e) override;
  void onPointerUp(hv::PointerEventData& e) override;
  void onPointerExit(hv::PointerEventData& e) override;
  void onDisable() override;
  void update() override;

 private:
  void release();
  bool held_ = false;
  float timer_ = 0;
};
