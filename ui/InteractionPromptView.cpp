/*
 * Carries the state of the hands' interaction component to the screen. start() writes the keycap
 * once and gives the phone buttons callbacks that pass their type back to the component;
 * lateUpdate() then chooses by device class between the one matching button and the panel over the
 * target. The hands must be set before start(), since the callbacks copy that reference there.
 */
#include "ui/InteractionPromptView.h"

#include <cctype>

#include "platform/core/Engine.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "ui/ActionHoldButton.h"

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare "q" still becomes "Q". A
// path that ends in a slash gives "".
std::string InteractionPromptView::KeyLabelOf(const std::string& controlPath) {
  std::string key = controlPath.substr(controlPath.rfind('/') + 1);
  if (!key.empty()) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return key;
}

std::string InteractionPromptView::InteractionKeyLabel() const {
  InteractionScript* h = hands.live();
  if (!h) return {};
  auto map = hv::InputActionAsset::load(engine(), h->inputAssetPath);
  if (!map) return {};
  hv::InputAction* action = map->findAction(kInteractionAction);
  if (!action) return {};
  // The first keyboard binding in the action's list wins; bindings of other devices are passed
  // over.
  for (const auto& b : action->bindings())
    if (b.path.rfind("<Keyboard>/", 0) == 0) return KeyLabelOf(b.path);
  return {};
}

void InteractionPromptView::start() {
  if (hv::Text* key = keyLabel.live()) key->setText(InteractionKeyLabel());
  hv::Ref<InteractionScript> h = hands;
  for (int type = 0; type < kButtonTypes; ++type) {
    hv::GameObject* button = actionButtons[static_cast<std::size_t>(type)].live();
    if (!button) continue;
    if (auto* hold = button->getComponent<ActionHoldButton>())
      hold->onHeld = [h, type] {
        if (InteractionScript* s = h.live()) s->OnActionButtonHeldAndroid(type);
      };
  }
}

void InteractionPromptView::lateUpdate() {
  InteractionScript* h = hands.live();
  const bool touch = engine().environment().deviceClass == hv::DeviceClass::Handheld;
  for (int type = 0; type < kButtonTypes; ++type)
    if (hv::GameObject* button = actionButtons[static_cast<std::size_t>(type)].live()) {
      const bool shown = touch && h && static_cast<int>(h->currentButtonType) == type;
      if (button->activeSelf() != shown) button->setActive(shown);
    }

  hv::GameObject* panel = pickUpPopUp.live();
  if (!panel) return;
  // The panel must pass all tests before it is placed: a hidden one keeps its old position, text
  // and fill until it shows again.
  bool shown = !touch && h && h->pickUpPopUpShown;
  hv::Vec3 screen{};
  if (shown) {
    hv::Camera* cam = hv::Camera::main();
    if (cam) screen = cam->worldToScreenPoint(h->popUpTarget + hv::Vec3{0, kRaiseAboveTarget, 0});
    // A target behind the camera has no place on the screen.
    shown = cam && screen.z > 0;
  }
  if (panel->activeSelf() != shown) panel->setActive(shown);
  if (!shown) return;
  hv::RectTransform::of(*panel).setScreenPosition({screen.x, screen.y});
  if (hv::Text* t = popUpText.live(); t && t->text() != h->popUpText) t->setText(h->popUpText);
  if (hv::Image* fill = interactProgressPopUp.live()) fill->setFillAmount(h->interactProgressFill);
}
