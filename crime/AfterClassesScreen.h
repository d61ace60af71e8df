#pragma once
// The screen shown when the player sits down for class while evidence lies about: it darkens
// with the first text, each press reveals the next of four, and the press after the fourth
// closes it and lets the police in.
#include <string>

#include <vector>

#include "core/GameServices.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandlers.h"

namespace hv {
class ClipPlayer;
class Text;
}  // namespace hv
class PoliceInvestigationScript;

class AfterClassesScreen : public hv::Component, public hv::PointerDownHandler {
 public:
  static inline const std::string kTemplatePath = "UI/AfterClassesScreen";
  static inline const std::string kDarkenClip = "AfterClassesScreenDarken";
  static inline const std::string kShowText2Clip = "AfterClassesScreenShowText2";
  static inline const std::string kShowText3Clip = "AfterClassesScreenShowText3";
  static inline const std::string kShowText4Clip = "AfterClassesScreenShowText4";
  static inline const std::string kHideClip = "AfterClassesScreenHide";

  hv::Ref<PoliceInvestigationScript> policeInvestigation;
  hv::Ref<hv::ClipPlayer> screenAnimation;
  hv::Ref<hv::Text> textOne, textTwo, textThree, textFour;
  bool nextStepAllowed = false;
  int animationState = 0;

  // The clips' events arrive as messages, bound from the start.
  AfterClassesScreen();

  void Initialize(const std::string& first, const std::string& second, const std::string& third, const std::string& fourth);
  // ---- the clips' events ----
  // End of each reveal: the next press of any button, or a press on the screen, goes on.
  void ReadyForNextStep();
  void StartInvestigation();
  void HideSelf();

  void NextStep();
  void onPointerDown(hv::PointerEventData& e) override;
  void onDestroy() override;

 private:
  void dropPressListener();
  int pressListener_ = 0;
};

// The after-classes port of the engine's services, answered by the loaded scene's screen.
class SceneAfterClasses : public AfterClassesWindow {
 public:
  explicit SceneAfterClasses(hv::Engine& e) : engine_(e) {}
  void show(const std::vector<std::string>& texts) override;

 private:
  hv::Engine& engine_;
};
