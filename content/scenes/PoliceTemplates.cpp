// The police's HUD piece: the arrival countdown, a dark plate at the top of the screen with the
// time left in red, hidden until a call starts it.
#include "crime/PoliceArrivalTimerScript.h"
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

}  // namespace

HV_REGISTER_TEMPLATE(PoliceArrivalTimerScript::kTemplatePath, buildPoliceArrivalTimer);
