// The player's HUD pieces as templates: the interaction prompt (the desktop panel over the
// target and the phone's action buttons) and the tab of the five tool slots. A scene builder
// places them under its "Canvas" and hands them the player's interaction component.
#include <string>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ToolInventoryManager.h"
#include "ui/ActionHoldButton.h"
#include "ui/InteractionPromptView.h"

namespace {

using ButtonType = InteractionScript::ButtonType;

constexpr hv::Color kBacking{0.05f, 0.05f, 0.08f, 0.78f};
constexpr hv::Color kKeyCap{0.94f, 0.94f, 0.9f, 1};
constexpr hv::Color kKeyInk{0.08f, 0.08f, 0.1f, 1};
constexpr hv::Color kBarTrack{0.3f, 0.3f, 0.36f, 1};
constexpr hv::Color kBarFill{1.0f, 0.78f, 0.2f, 1};
constexpr hv::Color kSlotBacking{0.1f, 0.1f, 0.14f, 1.0f};

// Makes a child pinned to one anchor point, given as fractions of the parent, with a fixed size
// and pos as the offset from that point. Callers that measure pos from an edge or corner set the
// pivot to match afterwards, as the key cap does.
hv::GameObject* box(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec2 anchor, hv::Vec2 size, hv::Vec2 pos = {}) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).anchorAt(anchor, size, pos);
  return g;
}

// Decoration must not catch pointers meant for a control, so the raycast target goes off here.
// What takes taps turns it on again (a slot's outline) or adds its Image directly (a phone
// button's face).
hv::Image* image(hv::GameObject& g, hv::Color c) {
  auto* i = g.addComponent<hv::Image>();
  i->color = c;
  i->raycastTarget = false;
  return i;
}

// The label gets a child of its own, stretched over the parent, so the parent's box sets its area.
// The string is left to the caller.
hv::Text* text(hv::Engine& e, hv::GameObject& parent, const std::string& name, float size, hv::UiTextAlign align, hv::Color c,
               float outline) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).stretchToParent();
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = size;
  t->alignment = align;
  t->color = c;
  t->outlineWidth = outline;
  return t;
}

// ---- the interaction prompt ---------------------------------------------------------------

struct PhoneButton {
  // Serves as the index into the view's actionButtons, so it must stay below
  // InteractionPromptView::kButtonTypes.
  ButtonType type;
  const char* label;
  hv::Color color;
};

// The fifteen phone buttons, in the order of their types.
const PhoneButton kPhoneButtons[] = {
    {ButtonType::Interact, "Talk", {0.25f, 0.55f, 0.85f, 0.9f}},
    {ButtonType::PickUpItem, "Pick up", {0.3f, 0.7f, 0.4f, 0.9f}},
    {ButtonType::PickUpTool, "Pick up", {0.3f, 0.7f, 0.4f, 0.9f}},
    {ButtonType::Attack, "Attack", {0.85f, 0.15f, 0.2f, 0.9f}},
    {ButtonType::Sit, "Sit", {0.55f, 0.45f, 0.3f, 0.9f}},
    {ButtonType::Door, "Door", {0.35f, 0.55f, 0.35f, 0.9f}},
    {ButtonType::FillBottle, "Wash", {0.3f, 0.6f, 0.8f, 0.9f}},
    {ButtonType::CorpseInteract, "Pull", {0.6f, 0.2f, 0.25f, 0.9f}},
    {ButtonType::Shower, "Shower", {0.3f, 0.6f, 0.8f, 0.9f}},
    {ButtonType::HideCorpse, "Hide", {0.6f, 0.2f, 0.25f, 0.9f}},
    {ButtonType::Sleep, "Sleep", {0.35f, 0.3f, 0.6f, 0.9f}},
    {ButtonType::InteractionObject, "Use", {0.5f, 0.5f, 0.55f, 0.9f}},
    {ButtonType::Mop, "Clean", {0.3f, 0.6f, 0.8f, 0.9f}},
    {ButtonType::ConditionalInteractionObject, "Use", {0.5f, 0.5f, 0.55f, 0.9f}},
    {ButtonType::GasCan, "Pour", {0.85f, 0.45f, 0.15f, 0.9f}},
};

// Builds both forms of the prompt whatever the device and leaves them inactive; the view's
// lateUpdate picks what to show. The view's hands reference is not set here, and without it
// nothing is offered.
void buildInteractionPrompt(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  auto* view = root.addComponent<InteractionPromptView>();

  // The desktop panel: its bottom edge sits at the point over the target.
  hv::GameObject* panel = box(e, root, "PickUpPopUp", {0.5f, 0.0f}, {280, 60});
  hv::RectTransform::of(*panel).pivot = {0.5f, 0.0f};
  image(*panel, kBacking);
  // Layout in the 280 by 60 panel: the key cap spans 10 to 50 across, the caption starts at 60 and
  // takes the heights 56 down to 22, and the bar lies below it from 10 to 18, so the pieces do not
  // overlap.
  hv::GameObject* key = box(e, *panel, "KeyCap", {0.0f, 0.5f}, {40, 40}, {10, 0});
  hv::RectTransform::of(*key).pivot = {0.0f, 0.5f};
  image(*key, kKeyCap);
  // Has no string until the view's start() reads the bound key.
  view->keyLabel = hv::Ref<hv::Text>(text(e, *key, "KeyLabel", 24, hv::UiTextAlign::Center, kKeyInk, 0));
  hv::GameObject* caption = box(e, *panel, "PopUpText", {0.0f, 1.0f}, {210, 34}, {60, -4});
  hv::RectTransform::of(*caption).pivot = {0.0f, 1.0f};
  view->popUpText = hv::Ref<hv::Text>(text(e, *caption, "Text", 22, hv::UiTextAlign::Left, hv::Color::white(), 1));
  hv::GameObject* track = box(e, *panel, "HoldTrack", {0.0f, 0.0f}, {206, 8}, {60, 10});
  hv::RectTransform::of(*track).pivot = {0.0f, 0.0f};
  image(*track, kBarTrack);
  hv::GameObject* fill = box(e, *track, "InteractProgressPopUp", {0.5f, 0.5f}, {206, 8});
  hv::RectTransform::of(*fill).stretchToParent();
  hv::Image* bar = image(*fill, kBarFill);
  bar->type = hv::ImageType::Filled;
  bar->fillMethod = hv::UiFillMethod::Horizontal;
  bar->setFillAmount(0);
  view->pickUpPopUp = panel->ref();
  view->interactProgressPopUp = hv::Ref<hv::Image>(bar);
  panel->setActive(false);

  // The phone's buttons, one place at the right thumb; only the offered one shows.
  for (const PhoneButton& b : kPhoneButtons) {
    // Labels repeat ("Pick up" and "Use" stand twice), so the type's number goes into the name to
    // keep it unique. The buttons share one place and would cover one another if several were
    // active.
    hv::GameObject* g = box(e, root, std::string(b.label) + "Button" + std::to_string(static_cast<int>(b.type)), {0.88f, 0.24f}, {130, 130});
    auto* face = g->addComponent<hv::Image>();
    face->color = b.color;
    hv::GameObject* ring = box(e, *g, "HoldFill", {0.5f, 0.5f}, {130, 130});
    hv::RectTransform::of(*ring).stretchToParent();
    hv::Image* progress = image(*ring, {1, 1, 1, 0.35f});
    progress->type = hv::ImageType::Filled;
    progress->fillMethod = hv::UiFillMethod::Radial360;
    progress->setFillAmount(0);
    text(e, *g, "Label", 26, hv::UiTextAlign::Center, hv::Color::white(), 2)->setText(b.label);
    auto* hold = g->addComponent<ActionHoldButton>();
    hold->fill = hv::Ref<hv::Image>(progress);
    // A type without a button, such as None, keeps an empty reference, which the view's loops
    // skip.
    view->actionButtons[static_cast<std::size_t>(b.type)] = g->ref();
    g->setActive(false);
  }
}
HV_REGISTER_TEMPLATE("UI/InteractionPrompt", buildInteractionPrompt);

// ---- the tool slots -------------------------------------------------------------------------

constexpr float kSlotSize = 72;
constexpr float kSlotGap = 10;
// Closed, the tab stays in view at its rest size; opened (a slot chosen, a tool taken) it comes
// up larger for a few seconds. It grows from its corner, so it never covers more of the world.
constexpr float kOpenScale = 1.15f;

// Puts the same two-key curve on x and y: from 1 to 1.15 in 0.15 gives the keys [0, 1] and [0.15,
// 1.15]. nlohmann reads a braced list of pairs led by strings as an object, and pairs led by
// numbers as arrays.
nlohmann::json scaleClip(const std::string& name, float from, float to, double length) {
  nlohmann::json curves = nlohmann::json::array();
  for (const char* axis : {"localScale.x", "localScale.y"})
    curves.push_back({{"path", ""}, {"property", axis}, {"keys", {{0, from}, {length, to}}}});
  return {{"name", name}, {"length", length}, {"curves", curves}};
}

void buildToolSlotTab(hv::Engine& e, hv::GameObject& root) {
  // Four slots and three gaps make 4 * 72 + 3 * 10 = 318; the root adds the hands slot and two
  // gaps, 318 + 72 + 20 = 410. The loop below agrees: the fifth slot starts at 4 * 82 + 10 = 338
  // and ends at 410.
  const float width = 4 * kSlotSize + 3 * kSlotGap;
  hv::RectTransform::of(root).anchorAt({0.0f, 0.0f}, {width + kSlotSize + 2 * kSlotGap, kSlotSize}, {24, 24});
  auto* tab = root.addComponent<ToolInventoryManager>();
  auto* clips = root.addComponent<hv::ClipPlayer>();
  // The clip names come from the component's own fields, so a renamed state renames its clip too.
  // Closing starts from the scale that opening ends on, which keeps the tab from jumping.
  clips->loadClips(nlohmann::json{{"clips",
                                   {scaleClip(tab->desktopOpenState, 1, kOpenScale, 0.15), scaleClip(tab->desktopCloseState, kOpenScale, 1, 0.3),
                                    scaleClip(tab->handheldOpenState, 1, kOpenScale, 0.15),
                                    scaleClip(tab->handheldCloseState, kOpenScale, 1, 0.3)}}});
  tab->invTabAnimation = hv::Ref<hv::ClipPlayer>(clips);
  const bool handheld = e.environment().deviceClass == hv::DeviceClass::Handheld;

  for (int i = 0; i < InteractionScript::kSlotCount; ++i) {
    // The hands slot stands a little apart: it holds what is too big for the bag.
    float x = static_cast<float>(i) * (kSlotSize + kSlotGap) + (i == InteractionScript::kHandsSlot ? kSlotGap : 0);
    hv::GameObject* slot = box(e, root, "Slot" + std::to_string(i), {0.0f, 0.0f}, {kSlotSize, kSlotSize}, {x, 0});
    hv::RectTransform::of(*slot).pivot = {0.0f, 0.0f};
    hv::Image* outline = image(*slot, {0, 0, 0, 1});
    // Only handhelds have a button here to take the tap; elsewhere the slot lets the pointer pass.
    outline->raycastTarget = handheld;
    // The backing is 72 - 6 = 66 wide and centred, so 3 units of the outline stay visible on each
    // side as the slot's frame.
    hv::GameObject* back = box(e, *slot, "Backing", {0.5f, 0.5f}, {kSlotSize - 6, kSlotSize - 6});
    image(*back, kSlotBacking);
    hv::GameObject* picture = box(e, *slot, "SlotPicture", {0.5f, 0.5f}, {kSlotSize - 14, kSlotSize - 14});
    // Alpha 0, or an empty slot would show a plain white square.
    hv::Image* icon = image(*picture, {1, 1, 1, 0});
    icon->preserveAspect = true;
    hv::GameObject* number = box(e, *slot, "Number", {0.0f, 1.0f}, {22, 22}, {4, -2});
    hv::RectTransform::of(*number).pivot = {0.0f, 1.0f};
    text(e, *number, "Text", 16, hv::UiTextAlign::Left, hv::Color::white(), 1)->setText(std::to_string(i + 1));
    tab->slotNumbers.push_back(number->ref());
    tab->slotOutlines[static_cast<std::size_t>(i)] = hv::Ref<hv::Image>(outline);
    tab->slotPictures[static_cast<std::size_t>(i)] = hv::Ref<hv::Image>(icon);
    // On phones a tap on a slot chooses it; elsewhere the number keys and the wheel do, and
    // the pad's moves stay the game's.
    if (handheld) {
      auto* choose = slot->addComponent<hv::Button>();
      // The listener keeps a reference and looks up the tab and its hands at the tap, not now: the
      // hands are set after this template is built, and either may be gone later.
      hv::Ref<ToolInventoryManager> tabRef = tab->self<ToolInventoryManager>();
      choose->onClick.addListener([tabRef, i] {
        if (ToolInventoryManager* t = tabRef.live())
          if (InteractionScript* h = t->hands.live()) h->ChangeSlotHandheld(i);
      });
      if (i == 2) tab->slotThreeButton = hv::Ref<hv::Selectable>(choose);
      if (i == 3) tab->slotFourButton = hv::Ref<hv::Selectable>(choose);
    }
    if (i == InteractionScript::kHandsSlot) {
      auto* group = slot->addComponent<hv::CanvasGroup>();
      // Hidden through its canvas group rather than switched off, so the slot object itself stays
      // active.
      group->setVisible(false);
      tab->fifthSlotCG = hv::Ref<hv::CanvasGroup>(group);
    }
  }
  // Comes after the loop, when the slot references and the fifth slot's group are in place.
  tab->OnBagWorn(false);
}
HV_REGISTER_TEMPLATE("UI/ToolSlotTab", buildToolSlotTab);

}  // namespace
