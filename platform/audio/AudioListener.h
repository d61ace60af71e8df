#pragma once
// The ears of the scene: 3D sources are heard from the first enabled listener's position and
// orientation. Without one, every source is heard as if it were 2D.
#include "platform/core/Component.h"

namespace hv {

class AudioSystem;

class AudioListener : public Component {
 public:
  ~AudioListener() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;  // while registered
};

}  // namespace hv
