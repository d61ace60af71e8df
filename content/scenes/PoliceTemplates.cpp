// The police's screens: the arrival countdown, a dark plate at the top of the screen with the
// time left in red, hidden until a call starts it; and the after-classes screen, a darkened
// screen over everything with four lines of text one under another.
#include "crime/AfterClassesScreen.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/ui/Canvas.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

constexpr hv::Color kPlate{0.05f, 0.05f, 0.08f, 0.8f};
constexpr hv::Color kCountdownRed{0.95f, 0.22f, 0.2f, 1};

void buildPoliceArrivalTimer(hv::Engine& e, hv::GameObject& root) {
  // The component stays on the always-active root so its countdown can run; only the plate
  // shows and hides.
  hv::RectTransform::of(root).stretchToParent();
  auto* timer = root.addComponent<PoliceArrivalTimerScript>();
  hv::GameObject* plate = e.createObject("PoliceTimer", &root.transform());
  hv::RectTransform::of(*plate).anchorAt({0.5f, 1.0f}, {180, 56}, {0, -70});
  auto* backing = plate->addComponent<hv::Image>();
  backing->color = kPlate;
  backing->raycastTarget = false;
  hv::GameObject* label = e.createObject("PoliceTimerText", &plate->transform());
  hv::RectTransform::of(*label).stretchToParent();
  auto* text = label->addComponent<hv::Text>();
  text->fontSize = 36;
  text->alignment = hv::UiTextAlign::Center;
  text->color = kCountdownRed;
  text->setText(PoliceArrivalTimerScript::FormatTime(0));
  timer->timerObject = plate->ref();
  timer->timerText = hv::refOf(text);
  plate->setActive(false);
}

// Over the HUD and under the tip and game-over windows.
constexpr int kAfterClassesSorting = 25;

void buildAfterClassesScreen(hv::Engine& e, hv::GameObject& root) {
  auto* canvas = root.addComponent<hv::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kAfterClassesSorting;
  hv::RectTransform::of(root).stretchToParent();
  // The darkening takes every press on the screen.
  auto* backing = root.addComponent<hv::Image>();
  backing->color = {0, 0, 0, 0};
  auto* screen = root.addComponent<AfterClassesScreen>();
  const char* names[] = {"TextOne", "TextTwo", "TextThree", "TextFour"};
  hv::Ref<hv::Text>* labels[] = {&screen->textOne, &screen->textTwo, &screen->textThree, &screen->textFour};
  for (int i = 0; i < 4; ++i) {
    hv::GameObject* line = e.createObject(names[i], &root.transform());
    hv::RectTransform::of(*line).anchorAt({0.5f, 0.5f}, {900, 70}, {0, 150.0f - 100.0f * static_cast<float>(i)});
    auto* text = line->addComponent<hv::Text>();
    text->fontSize = 30;
    text->alignment = hv::UiTextAlign::Center;
    text->color = {1, 1, 1, 0};
    *labels[i] = hv::refOf(text);
  }
  auto* clips = root.addComponent<hv::ClipPlayer>();
  clips->loadClips(std::string("UI/AfterClassesScreenClips"));
  clips->setPlayAutomatically(false);
  // The school stands still behind it, and a paused game must not hold its texts back.
  clips->setUnscaledTime(true);
  screen->screenAnimation = hv::refOf(clips);
  root.setActive(false);
}

}  // namespace

HV_REGISTER_TEMPLATE(PoliceArrivalTimerScript::kTemplatePath, buildPoliceArrivalTimer);
HV_REGISTER_TEMPLATE(AfterClassesScreen::kTemplatePath, buildAfterClassesScreen);
