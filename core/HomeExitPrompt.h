#pragma once
// The way out of the home: standing in the doorway opens a prompt with the school (usable in
// the morning only), the town and the basement; stepping back out closes it.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class GameScript;
namespace hv {
class Button;
class GameObject;
}  // namespace hv

class HomeExitPrompt : public hv::Component {
 public:
  hv::Ref<GameScript> GameCore;
  hv::Ref<hv::GameObject> panel;
  hv::Ref<hv::Button> schoolButton;
  hv::Ref<hv::Button> townButton;
  hv::Ref<hv::Button> basementButton;

  // Joins the buttons to the hub's travel (once, after the buttons are set).
  void Connect();
  void Show(bool state);
  bool IsShown() const;
  void onTriggerEnter(hv::Collider& other) override;
  void onTriggerExit(hv::Collider& other) override;
};
