/*
 * Runs a sequence in which clips and presses take turns. SceneAfterClasses finds the screen and
 * calls Initialize, which fills the texts and plays the darkening clip. A ReadyForNextStep message
 * then advances the state and opens the step for one press; NextStep closes it again and plays the
 * clip for that state. StartInvestigation and HideSelf also arrive as messages, one handing over
 * to the police and the other switching the screen off.
 */
#include "crime/AfterClassesScreen.h"

#include "crime/PoliceInvestigationScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Text.h"

AfterClassesScreen::AfterClassesScreen() {
  bindMessage("ReadyForNextStep", [this](const hv::MessageArg&) { ReadyForNextStep(); });
  bindMessage("StartInvestigation", [this](const hv::MessageArg&) { StartInvestigation(); });
  bindMessage("HideSelf", [this](const hv::MessageArg&) { HideSelf(); });
}

void AfterClassesScreen::Initialize(const std::string& first, const std::string& second, const std::string& third,
                                    const std::string& fourth) {
  if (hv::Text* t = textOne.get()) t->setText(first);
  if (hv::Text* t = textTwo.get()) t->setText(second);
  if (hv::Text* t = textThree.get()) t->setText(third);
  if (hv::Text* t = textFour.get()) t->setText(fourth);
  // Restarting from 0 makes the first ReadyForNextStep set 1, so the first press reveals the
  // second text.
  animationState = 0;
  nextStepAllowed = false;
  gameObject().setActive(true);
  if (hv::ClipPlayer* clips = screenAnimation.get()) clips->play(kDarkenClip);
  else hv::Log::error("the after-classes screen has no clips to show its texts with");
}

void AfterClassesScreen::ReadyForNextStep() {
  nextStepAllowed = true;
  animationState++;
  // Removing an earlier listener first keeps one registered at most, even if the message comes
  // twice in a row.
  dropPressListener();
  if (auto* input = engine().system<hv::InputSystem>()) {
    hv::Ref<AfterClassesScreen> self = hv::refOf(this);
    // The input devices hold the listener, so it carries a reference it can test instead of a bare
    // pointer to the screen.
    pressListener_ = input->devices().addAnyButtonListener([self](const hv::ButtonPress&) {
      if (AfterClassesScreen* s = self.live()) {
        s->dropPressListener();
        s->NextStep();
      }
    });
  }
}

void AfterClassesScreen::NextStep() {
  // A press on the screen and the same press as a button arrive together: the second finds the
  // step taken.
  if (!nextStepAllowed) return;
  nextStepAllowed = false;
  hv::ClipPlayer* clips = screenAnimation.get();
  if (!clips) return;
  switch (animationState) {
    case 1: clips->play(kShowText2Clip); break;
    case 2: clips->play(kShowText3Clip); break;
    case 3: clips->play(kShowText4Clip); break;
    // State 4, reached after the fourth text, lands here.
    default: clips->play(kHideClip); break;
  }
}

void AfterClassesScreen::StartInvestigation() {
  PoliceInvestigationScript* police = policeInvestigation.get();
  if (!police) police = PoliceInvestigationScript::Singleton(engine());
  if (police) police->Investigate();
  else hv::Log::error("the after-classes screen closed but the school has no police to let in");
}

void AfterClassesScreen::HideSelf() {
  dropPressListener();
  gameObject().setActive(false);
}

void AfterClassesScreen::onPointerDown(hv::PointerEventData&) { NextStep(); }

void AfterClassesScreen::onDestroy() { dropPressListener(); }

void AfterClassesScreen::dropPressListener() {
  if (!pressListener_) return;
  if (auto* input = engine().system<hv::InputSystem>()) input->devices().removeAnyButtonListener(pressListener_);
  pressListener_ = 0;
}

void SceneAfterClasses::show(const std::vector<std::string>& texts) {
  // The search includes inactive objects, because HideSelf leaves the screen switched off.
  AfterClassesScreen* screen = engine_.findObjectOfType<AfterClassesScreen>(true);
  if (!screen) {
    hv::Log::error("evidence was found at class but the scene has no after-classes screen");
    return;
  }
  // With two texts given, the third and fourth labels are set to empty, clearing what an earlier
  // showing left.
  auto text = [&](std::size_t i) { return i < texts.size() ? texts[i] : std::string(); };
  screen->Initialize(text(0), text(1), text(2), text(3));
}
