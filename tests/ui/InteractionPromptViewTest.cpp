/*
 * Checks how the offered interaction and the tool slots appear on screen, for desktop and for
 * touch devices. The tests share one fixture: build creates the camera, canvas, hands, prompt and
 * slot tab for a device class and links the prompt and the tab to the same hands. A test then
 * changes the state of the hands, runs lateUpdate or whole frames, and reads the widgets back.
 * build has to come first, as the pointers are null until then.
 */
#include <gtest/gtest.h>

#include "core/GameServices.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerHands.h"
#include "player/ToolInventoryManager.h"
#include "support/RecordingServices.h"
#include "support/TestWorld.h"
#include "ui/ActionHoldButton.h"
#include "ui/InteractionPromptView.h"

namespace {

using ButtonType = InteractionScript::ButtonType;

// The prompt and the slot tab from their templates under a canvas, a camera looking down +Z
// from the origin and a player's hands whose state each test sets as the interaction would.
struct HudWorld : ::testing::Test {
  hvtest::TestWorld w{"prompt-view"};
  InteractionScript* hands = nullptr;
  InteractionPromptView* prompt = nullptr;
  ToolInventoryManager* tab = nullptr;

  // The device class is set before anything is created, so the prompt and the tab find it from
  // their first frame. The function must keep returning void, because the ASSERT macros do not
  // compile in one that returns a value.
  void build(hv::DeviceClass device) {
    w.engine.environment().deviceClass = device;
    hv::GameObject* cam = w.make("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<hv::Camera>();
    hv::GameObject* canvas = w.make("Canvas");
    canvas->addComponent<hv::Canvas>();
    hv::GameObject* player = w.make("Player");
    player->transform().setPosition({0, 0, -50});  // far from anything it could find
    hands = InstallPlayerHands(*player);
    prompt = w.engine.resources().instantiate("UI/InteractionPrompt", &canvas->transform())->getComponent<InteractionPromptView>();
    tab = w.engine.resources().instantiate("UI/ToolSlotTab", &canvas->transform())->getComponent<ToolInventoryManager>();
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(tab, nullptr);
    prompt->hands = hands->self<InteractionScript>();
    tab->hands = hands->self<InteractionScript>();
    // The references run both ways: the tab shows the slots of the hands, and the hands know the
    // tab as their inventory manager.
    hands->inventoryManager = tab->self<ToolInventoryManager>();
    hands->interactionCheckFrequency = 1000000;  // the search never runs: the test sets the offer
    w.step(2);
  }
  // The offer as the hands leave it after a frame of the action choice.
  void offer(const std::string& text, hv::Vec3 at, float fill) {
    hands->InteractPopup(true, text);
    hands->popUpTarget = at;
    hands->interactProgressFill = fill;
  }
  // An entry of actionButtons may have no living object behind it, so it is checked before it is
  // used.
  int shownButtons() const {
    int n = 0;
    for (auto& b : prompt->actionButtons)
      if (b.alive() && b->activeSelf()) n++;
    return n;
  }
};

TEST_F(HudWorld, the_desktop_prompt_shows_the_key_the_text_and_the_hold_over_its_target_and_hides_with_nothing_in_reach) {
  build(hv::DeviceClass::Desktop);
  EXPECT_FALSE(prompt->pickUpPopUp->activeSelf()) << "nothing in reach, nothing shown";
  EXPECT_EQ(prompt->keyLabel->text(), "Q") << "the key bound to the interaction in the input map";

  const hv::Vec3 target{0.5f, 0.2f, 4.0f};
  struct Step {
    float fill;
  };
  for (Step s : {Step{0.0f}, Step{0.4f}, Step{1.0f}}) {
    offer("Screwdriver", target, s.fill);
    // Called directly and not through a whole frame, in which the hands could withdraw the offer
    // before the prompt is read.
    prompt->lateUpdate();
    EXPECT_TRUE(prompt->pickUpPopUp->activeSelf());
    EXPECT_EQ(prompt->popUpText->text(), "Screwdriver");
    EXPECT_FLOAT_EQ(prompt->interactProgressPopUp->fillAmount(), s.fill);
  }
  // The panel stands over the target, a little above it.
  hv::Vec3 onScreen = hv::Camera::main()->worldToScreenPoint(target + hv::Vec3{0, InteractionPromptView::kRaiseAboveTarget, 0});
  // The expected point comes from projecting the raised target through the same camera; a pixel of
  // tolerance allows for rounding in the canvas layout.
  hv::Vec2 at = hv::RectTransform::of(*prompt->pickUpPopUp.live()).screenPosition();
  EXPECT_NEAR(at.x, onScreen.x, 1.0f);
  EXPECT_NEAR(at.y, onScreen.y, 1.0f);

  // The camera looks along +z from the origin, so z = -4 is behind it. Projecting such a point can
  // still give coordinates that look valid, which is why the prompt has to hide and not just move.
  offer("Screwdriver", {0, 0, -4.0f}, 0.5f);
  prompt->lateUpdate();
  EXPECT_FALSE(prompt->pickUpPopUp->activeSelf()) << "a target behind the camera has no place on screen";

  hands->NoInteractablesAround();
  prompt->lateUpdate();
  EXPECT_FALSE(prompt->pickUpPopUp->activeSelf());
  EXPECT_EQ(shownButtons(), 0) << "a desktop shows no phone buttons";
}

TEST_F(HudWorld, a_touch_device_shows_only_the_offered_kinds_button_and_its_completed_hold_runs_that_action) {
  build(hv::DeviceClass::Handheld);
  struct Bed : DayEvents {
    int sleeps = 0;
    void onSleepTrigger() override { sleeps++; }
  };
  // bed has to be kept for the whole test, since sleeps is a reference into it.
  auto bed = hvtest::record<Bed>(GameServices::of(w.engine).day);
  int& sleeps = bed->sleeps;
  offer("Sleep", {0, 0, 4}, 0.5f);
  hands->currentButtonType = ButtonType::Sleep;
  // The hands' own frame would find nothing in reach and take the offer back.
  hands->setEnabled(false);
  prompt->lateUpdate();
  EXPECT_FALSE(prompt->pickUpPopUp->activeSelf()) << "phones have no floating prompt";
  EXPECT_EQ(shownButtons(), 1);
  // The value of ButtonType is the index into actionButtons, so the order of the enum and that of
  // the prompt's buttons must agree.
  hv::GameObject* button = prompt->actionButtons[static_cast<std::size_t>(ButtonType::Sleep)].live();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeSelf());

  auto* hold = button->getComponent<ActionHoldButton>();
  ASSERT_NE(hold, nullptr);
  hv::PointerEventData press;
  hold->onPointerDown(press);
  // Half the hold time in frames at 60 a second. The ring should stand near 0.5 by then, so the
  // bound of 0.3 leaves room for rounding.
  w.step(static_cast<int>(hold->holdSeconds * 60.0f * 0.5f));
  EXPECT_EQ(sleeps, 0) << "half a hold does nothing";
  EXPECT_GT(hold->fill->fillAmount(), 0.3f) << "its ring fills while held";
  hold->onPointerUp(press);
  EXPECT_EQ(hold->fill->fillAmount(), 0.0f) << "letting go early starts over";
  hold->onPointerDown(press);
  // The cast drops a part of a frame, and the two extra frames make sure that the hold completes.
  // The count must still be 1, so going on holding does not run the action again.
  w.step(static_cast<int>(hold->holdSeconds * 60.0f) + 2);
  EXPECT_EQ(sleeps, 1) << "a completed hold acts once";

  // The offer's text is left as it was: the kind alone decides which button shows.
  hands->currentButtonType = ButtonType::None;
  prompt->lateUpdate();
  EXPECT_EQ(shownButtons(), 0);
}

TEST_F(HudWorld, the_slot_tab_shows_each_slots_icon_outlines_the_active_one_and_dims_the_bag_slots) {
  build(hv::DeviceClass::Desktop);
  auto list = ListOfTools::load(w.engine);
  // Slots 0 and 1 are filled and slot 2 is left empty, so one frame shows both a tool's icon and
  // an empty slot. Slot 2 is also the first of the bag slots.
  hands->AssignSlotFromSave(0, list->byName("Knife"), false, false);
  hands->AssignSlotFromSave(1, list->byName("Syringe"), false, false);
  hands->HighlightSlot(1);
  w.step();
  EXPECT_EQ(tab->slotPictures[0]->sprite, "ToolIcons/Knife");
  EXPECT_EQ(tab->slotPictures[1]->sprite, "ToolIcons/Syringe");
  EXPECT_EQ(tab->slotPictures[2]->color.a, 0.0f) << "an empty slot shows only its frame";
  // Red is the mark of the active slot, so only slot 1 may have it after HighlightSlot(1).
  for (int i = 0; i < 2; ++i) {
    const hv::Color c = tab->slotOutlines[static_cast<std::size_t>(i)]->color;
    EXPECT_EQ(c.r, i == 1 ? 1.0f : 0.0f) << "slot " << i;
  }
  EXPECT_LT(tab->slotOutlines[2]->color.a, 1.0f) << "the bag slots look out of reach without the bag";
  hands->WearBag(true);
  w.step();
  EXPECT_EQ(tab->slotOutlines[2]->color.a, 1.0f);

  // A slot key opens the tab, and it closes again after its time.
  hands->SelectSlotFromKey(0);
  EXPECT_TRUE(tab->openState);
  EXPECT_EQ(tab->slotOutlines[0]->color.r, 0.0f) << "not before the tab's next frame";
  w.step();
  EXPECT_EQ(tab->slotOutlines[0]->color.r, 1.0f);
  // The open time in frames at 60 a second, with five to spare so that rounding cannot leave the
  // tab open at the check.
  w.step(static_cast<int>(InteractionScript::kSlotTabTime * 60.0f) + 5);
  EXPECT_FALSE(tab->openState);
}

}  // namespace
