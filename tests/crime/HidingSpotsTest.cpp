// What each hiding spot does with the body pulled into it: the counts, the registry's lists,
// the spot's own store, the hints, and what the police, the class search and the day's end make
// of it afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/InfoHandlerScript.h"
#include "crime/Incinerator.h"
#include "crime/KidnappingBox.h"
#include "crime/KidnappingBoxScript.h"
#include "crime/LimitedHidingSpot.h"
#include "crime/Locker.h"
#include "crime/LockerHidingSpot.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/SceneSavedHidingSpots.h"
#include "crime/Sewer.h"
#include "platform/core/GameObject.h"
#include "tests/player/InteractionFixture.h"

namespace {

using interact_test::InteractionWorld;
using State = CorpsePropertiesScript::BodyState;

// Adds a registry and the information handler to the interaction world, which supplies the hand,
// the hub and the hints. Most tests place a spot with spot(), put a registered body in the hand
// with pull() and send it off with hideInto(). Afterwards isPullingACorpse tells the outcome:
// false means the spot took the body, true means it was refused and is still in the hand.
struct HidingSpots : InteractionWorld {
  PoliceInvestigationScript* registry = nullptr;
  InfoHandlerScript* handler = nullptr;

  void SetUp() override {
    // Has to run first, because the hub used two lines below belongs to the base world.
    InteractionWorld::SetUp();
    registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
    // The registry adds the sewer's victims to the dead list through this link, which the end of
    // the sewer test relies on.
    registry->gameCore = theHub().self<GameScript>();
    handler = w.make("InformationHandler")->addComponent<InfoHandlerScript>();
    w.step();
  }
  // A body killed (or knocked out) and registered as the endings do, then pulled.
  CorpsePropertiesScript* pull(const std::string& name, State state = State::Dead) {
    hv::GameObject* b = pulledBody(name, state);
    auto* record = b->getComponent<CorpsePropertiesScript>();
    // Registering is a step of its own. Without it the body would be in the hand but on no list,
    // and the checks on lying and hidden bodies would have nothing to follow.
    registry->AddCorpse(*record);
    return record;
  }
  // The tag is a parameter because the sewer is placed under another one than the other spots.
  template <class T>
  T* spot(const std::string& name, float distance = 1.0f, const std::string& tag = "CorpseHidingSpot") {
    return put<T>(name, distance, tag);
  }
  // Goes through the hand and not through the spot, so the test covers the whole hide: the spot's
  // answer, the release of the body and the registry's lists.
  void hideInto(hv::Component& s) { hands->HideCorpseProcess(s.gameObject()); }
  bool onDeadList(const std::string& name) const {
    return std::find(hub->deadStudents.begin(), hub->deadStudents.end(), name) != hub->deadStudents.end();
  }
  // Counts what is on the registry's list, not what can be seen: a body in a locker is still
  // included.
  std::size_t lying() const { return registry->corpsesOnTerritory.size(); }
};

TEST_F(HidingSpots, a_limited_spot_takes_bodies_while_below_its_capacity_and_moves_each_to_the_hidden_list) {
  auto* corner = spot<LimitedHidingSpot>("Corner");
  // With a capacity of 1 the first body is let in at a count of 0, and the second is refused at a
  // count of 1, because 1 is not below 1.
  corner->maxCorpseCount = 1;
  pull("Ines", State::Tranquilized);
  hideInto(*corner);
  EXPECT_FALSE(hands->isPullingACorpse);
  EXPECT_EQ(corner->corpseCount, 1);
  EXPECT_EQ(lying(), 0u);
  ASSERT_EQ(registry->hiddenCorpsesOnTerritory.size(), 1u);
  EXPECT_EQ(registry->hiddenCorpsesOnTerritory[0], HiddenCorpse("Ines", State::Tranquilized));
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 1);

  pull("Oda");
  hideInto(*corner);
  EXPECT_TRUE(hands->isPullingACorpse) << "a full spot leaves the body in the hand";
  EXPECT_EQ(corner->corpseCount, 1);
  // The refused body stays on the lying list, so a failed hide does not make it disappear from the
  // evidence.
  EXPECT_EQ(lying(), 1u);
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints.back(), HintText::BodyHideSpotIsFull);
}

// The lower edge of the capacity rule: a count of 0 is not below a capacity of 0, so even the
// first body is refused.
TEST_F(HidingSpots, a_spot_with_no_capacity_takes_no_body) {
  auto* corner = spot<LimitedHidingSpot>("Corner");
  corner->maxCorpseCount = 0;
  pull("Ines");
  hideInto(*corner);
  EXPECT_TRUE(hands->isPullingACorpse);
  EXPECT_EQ(corner->corpseCount, 0);
  EXPECT_EQ(registry->hiddenCorpsesOnTerritory.size(), 0u);
}

TEST_F(HidingSpots, a_locker_keeps_its_one_body_out_of_sight_yet_registered_for_the_police_and_the_class_search) {
  auto* inside = spot<LockerHidingSpot>("Inside");
  inside->lockerID = 3;
  inside->maxCorpseCount = 2;  // a locker holds one body whatever the scene says
  CorpsePropertiesScript* first = pull("Ines");
  hideInto(*inside);
  EXPECT_FALSE(hands->isPullingACorpse);
  // The body is switched off and not destroyed, so it can be handed back later and the registry's
  // entry stays valid.
  EXPECT_FALSE(first->gameObject().activeInHierarchy());
  EXPECT_TRUE(first->lockerStruct.isHidden);
  EXPECT_EQ(first->lockerStruct.lockerID, 3);
  EXPECT_EQ(lying(), 1u) << "a locker body stays registered";
  // Unlike a limited spot, the locker leaves the body on the lying list, and the search finds it
  // there although its object is inactive.
  EXPECT_TRUE(registry->SearchForDanger().corpseFound);
  EXPECT_EQ(registry->GetSingleVictimName(), "Ines");

  pull("Oda");
  hideInto(*inside);
  EXPECT_TRUE(hands->isPullingACorpse);
  // The locker has a single reference for its body. Letting Oda in would overwrite it, and Ines
  // could no longer be taken out.
  EXPECT_EQ(inside->hiddenCorpse.get(), &first->gameObject()) << "the first body is not lost inside";
  EXPECT_EQ(inside->corpseCount, 1);
}

TEST_F(HidingSpots, taking_a_body_out_of_a_locker_hands_it_back_at_once_and_clears_its_record) {
  auto* inside = spot<LockerHidingSpot>("Inside");
  inside->lockerID = 5;
  // Two objects work together: a body goes in through the hiding spot and comes out through the
  // door handle, which knows its spot by this reference.
  auto* door = put<Locker>("Handle", 1.0f, "InteractableTriggerable");
  door->lockerHidingSpot = inside->self<LockerHidingSpot>();
  door->OnInteraction();
  EXPECT_FALSE(hands->isPullingACorpse) << "an empty locker gives nothing";

  CorpsePropertiesScript* body = pull("Ines");
  hideInto(*inside);
  ASSERT_FALSE(hands->isPullingACorpse);
  door->OnInteraction();
  EXPECT_TRUE(hands->isPullingACorpse);
  EXPECT_EQ(hands->GetCurrentPulledCorpse(), body);
  EXPECT_TRUE(body->gameObject().activeInHierarchy());
  EXPECT_FALSE(body->lockerStruct.isHidden);
  // The number goes back from 5 to 0 together with isHidden, so the body carries no trace of the
  // locker once it is out.
  EXPECT_EQ(body->lockerStruct.lockerID, 0);
  EXPECT_EQ(inside->corpseCount, 0);
  // The reference has to be cleared along with the count; left behind, it would still name a body
  // that is now in the player's hand.
  EXPECT_FALSE(inside->hiddenCorpse.alive());
  EXPECT_EQ(lying(), 1u) << "still the same registered body";
}

TEST_F(HidingSpots, the_incinerator_stores_bodies_until_switched_on_and_then_adds_them_all_to_the_dead_list) {
  auto* incinerator = spot<Incinerator>("Incinerator");
  // The police count of 2 below comes through this link, since both lists of the registry are
  // empty by then.
  registry->incineratorScript = incinerator->self<Incinerator>();
  pull("Ines");
  hideInto(*incinerator);
  pull("Oda", State::Tranquilized);
  hideInto(*incinerator);
  EXPECT_EQ(lying(), 0u);
  EXPECT_EQ(registry->hiddenCorpsesOnTerritory.size(), 0u);
  // The store keeps the order and the state of each body. Oda is still Tranquilized in it, whereas
  // the sewer records such a body as Dead.
  EXPECT_EQ(incinerator->hiddenCorpses, (std::vector<HiddenCorpse>{{"Ines", State::Dead}, {"Oda", State::Tranquilized}}));
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 2) << "waiting bodies are still found";
  EXPECT_FALSE(onDeadList("Oda")) << "nobody is dead for being put in";

  // Switching on moves the names to the dead list and empties the store, so the police count drops
  // from 2 to 0.
  incinerator->Activate();
  EXPECT_TRUE(onDeadList("Ines"));
  EXPECT_TRUE(onDeadList("Oda"));
  EXPECT_TRUE(incinerator->hiddenCorpses.empty());
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 0);
  // The store is empty at this point, so it is the running fire that refuses Pia and not a lack of
  // room, though the player gets the same hint as for a full spot.
  pull("Pia");
  hideInto(*incinerator);
  EXPECT_TRUE(hands->isPullingACorpse) << "a burning incinerator takes no more";
  EXPECT_EQ(hints.back(), HintText::BodyHideSpotIsFull);
}

TEST_F(HidingSpots, the_kidnapping_box_takes_one_unconscious_student_as_the_prisoner) {
  auto* lid = spot<KidnappingBox>("Box");
  // Lid and box sit on one object: the lid is the hiding spot that the hand deals with, the box
  // script keeps the victim's name.
  auto* box = lid->gameObject().addComponent<KidnappingBoxScript>();
  pull("Ines");
  hideInto(*lid);
  EXPECT_TRUE(hands->isPullingACorpse);
  EXPECT_EQ(hints.back(), HintText::CantKidnapCorpse);
  // The refused body is still in the hand and has to be put down before another can be pulled. It
  // stays registered, which is why one body is still lying about at the end.
  hands->DropCorpse();

  pull("Oda", State::Tranquilized);
  hideInto(*lid);
  EXPECT_FALSE(hands->isPullingACorpse);
  EXPECT_EQ(box->GetVictim(), "Oda");
  // The name must arrive in two places, the box and the information handler; the next test shows
  // the handler's copy alone blocking the box.
  EXPECT_EQ(handler->kidnappedCharacter, "Oda");
  EXPECT_EQ(lid->corpseCount, 1);
  EXPECT_EQ(lying(), 1u) << "only Ines still lies about";

  pull("Pia", State::Tranquilized);
  hideInto(*lid);
  EXPECT_TRUE(hands->isPullingACorpse);
  // Two reasons to refuse hold at once, since Oda fills the box and is also the handler's
  // prisoner. The hint about the full spot is the one shown.
  EXPECT_EQ(hints.back(), HintText::BodyHideSpotIsFull);
  EXPECT_EQ(box->GetVictim(), "Oda");
}

TEST_F(HidingSpots, with_a_prisoner_already_at_home_the_box_takes_nobody_and_changes_nothing) {
  auto* lid = spot<KidnappingBox>("Box");
  auto* box = lid->gameObject().addComponent<KidnappingBoxScript>();
  // The prisoner is known to the handler alone while this box is empty, so the refusal cannot come
  // from the count and has a hint of its own.
  handler->kidnappedCharacter = "Ulla";
  pull("Oda", State::Tranquilized);
  hideInto(*lid);
  EXPECT_TRUE(hands->isPullingACorpse);
  EXPECT_EQ(hints.back(), HintText::AlreadyHasPrisoner);
  EXPECT_EQ(lid->corpseCount, 0);
  EXPECT_EQ(box->GetVictim(), "");
  EXPECT_EQ(handler->kidnappedCharacter, "Ulla");
  EXPECT_EQ(lying(), 1u);
}

// Whether the sewer can be used depends on its lid and on the hand. Closed, it refuses a body and
// an empty hand and accepts the crowbar, which opens it; once open, it accepts a body.
TEST_F(HidingSpots, the_sewer_opens_with_the_crowbar_and_its_bodies_are_never_evidence_but_dead_at_the_days_end) {
  auto* sewer = spot<Sewer>("Sewer", 1.0f, "ConditionalInteractableBodyHidingSpot");
  registry->sewerScript = sewer->self<Sewer>();
  pull("Ines", State::Tranquilized);
  EXPECT_FALSE(sewer->ConditionToInteract()) << "a closed sewer takes nothing";
  hideInto(*sewer);
  EXPECT_TRUE(hands->isPullingACorpse);
  hands->DropCorpse();
  EXPECT_FALSE(sewer->ConditionToInteract()) << "no crowbar in hand";

  give(0, "Crowbar");
  hands->HighlightSlot(0);
  ASSERT_TRUE(sewer->ConditionToInteract());
  sewer->OnInteraction();
  EXPECT_TRUE(sewer->isSewerOpen);

  // The body was put down so that the crowbar could be taken, and is found again by its object
  // name, which is the victim's name.
  hands->PullCorpse(w.engine.find("Ines")->transform());
  ASSERT_TRUE(sewer->ConditionToInteract());
  hideInto(*sewer);
  EXPECT_FALSE(hands->isPullingACorpse);
  // Ines went in Tranquilized and is recorded as Dead, so the later dead list does not depend on
  // the state she had before.
  EXPECT_EQ(sewer->hiddenBodies, (std::vector<HiddenCorpse>{{"Ines", State::Dead}})) << "nobody comes out of the sewer";
  EXPECT_EQ(lying(), 0u);
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 0);
  EXPECT_FALSE(registry->SearchForDanger().corpseFound);
  EXPECT_TRUE(sewer->DropRunning());
  EXPECT_TRUE(hands->isPerformingASpecialAction);
  // The drop keeps the hands busy after the body has left them. Fifteen quarter seconds, 3.75 in
  // all, are enough for it to finish and free them again.
  quarterSeconds(15);
  EXPECT_FALSE(hands->isPerformingASpecialAction);

  // The sewer's victims come onto the dead list through this call at the end of the day, so
  // leaving it out would leave Ines uncounted.
  registry->AddMissingTranquilizedHiddenCharactersToDeadList();
  EXPECT_TRUE(onDeadList("Ines"));
}

// A hide that cannot complete (the player's model gone from under the hand) leaves every spot,
// its store and the registry as they were, and the body in the hand.
TEST_F(HidingSpots, a_hide_that_cannot_complete_changes_no_count_store_or_registry_list) {
  auto* corner = spot<LimitedHidingSpot>("Corner", 1.0f);
  auto* inside = spot<LockerHidingSpot>("Inside", 1.2f);
  auto* incinerator = spot<Incinerator>("Incinerator", 1.4f);
  auto* lid = spot<KidnappingBox>("Box", 1.6f);
  auto* box = lid->gameObject().addComponent<KidnappingBoxScript>();
  auto* sewer = spot<Sewer>("Sewer", 1.8f, "ConditionalInteractableBodyHidingSpot");
  // Opened by hand, so that a closed lid cannot be the reason for the refusal.
  sewer->isSewerOpen = true;
  // The victim is unconscious and not dead, because the kidnapping box would turn a dead one away
  // for that reason alone and the missing model would not be put to the test.
  CorpsePropertiesScript* body = pull("Oda", State::Tranquilized);
  // The quarter second that follows lets the destruction go through, so the model is gone before
  // the first spot is tried.
  w.engine.destroy(hub->instantiatedPlayerModel.live());
  quarterSeconds(1);
  // The same body is offered to five spots in turn, which works because each attempt must leave it
  // in the hand. A spot that took it would also spoil the rows after it.
  for (hv::Component* s : std::initializer_list<hv::Component*>{corner, inside, incinerator, lid, sewer}) {
    SCOPED_TRACE(s->gameObject().name());
    hideInto(*s);
    EXPECT_TRUE(hands->isPullingACorpse);
    EXPECT_TRUE(body->gameObject().activeInHierarchy());
  }
  EXPECT_EQ(corner->corpseCount + inside->corpseCount + lid->corpseCount, 0);
  EXPECT_FALSE(inside->hiddenCorpse.alive());
  EXPECT_FALSE(body->lockerStruct.isHidden);
  EXPECT_TRUE(incinerator->hiddenCorpses.empty());
  EXPECT_TRUE(sewer->hiddenBodies.empty());
  EXPECT_EQ(box->GetVictim(), "");
  EXPECT_EQ(handler->kidnappedCharacter, "");
  EXPECT_EQ(lying(), 1u);
  EXPECT_TRUE(registry->hiddenCorpsesOnTerritory.empty());
}

// A save from a school laid out otherwise: a body whose corner is full or gone goes to another
// with room, and with none it is still a hidden body the police find; none is lost.
TEST_F(HidingSpots, saved_bodies_that_their_corner_cannot_take_go_elsewhere_and_none_is_lost) {
  auto* small = spot<LimitedHidingSpot>("Small");
  small->maxCorpseCount = 1;
  auto* large = spot<LimitedHidingSpot>("Large");
  large->maxCorpseCount = 2;
  SceneSavedHidingSpots saved(w.engine);
  // The last number is the index of the saved corner. Ines goes to 0 and fills it; Oda also wants
  // 0 and moves on to Large; Pia names corner 9, which does not exist, and takes the last place in
  // Large; Ulla, with -1, finds no room and becomes a hidden record without a corner.
  saved.restoreLimitedSpotBodies({{"Ines", 2, 0}, {"Oda", 1, 0}, {"Pia", 2, 9}, {"Ulla", 2, -1}});
  EXPECT_EQ(small->bodiesInside, (std::vector<HiddenCorpse>{{"Ines", State::Dead}}));
  EXPECT_EQ(large->bodiesInside, (std::vector<HiddenCorpse>{{"Oda", State::Tranquilized}, {"Pia", State::Dead}}));
  EXPECT_EQ(small->corpseCount + large->corpseCount, 3);
  // Three bodies in corners and Ulla without one make four hidden records, so the police count
  // stays complete even where the corners run out.
  EXPECT_EQ(registry->hiddenCorpsesOnTerritory.size(), 4u);
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 4);
  // The new save holds the corners the bodies really ended up in: Oda changes from 0 to 1 and Pia
  // from 9 to 1. Ulla is in no corner and so is not in this list.
  EXPECT_EQ(saved.limitedSpotBodies(),
            (std::vector<LimitedSpotBody>{{"Ines", 2, 0}, {"Oda", 1, 1}, {"Pia", 2, 1}}));
}

TEST_F(HidingSpots, the_box_takes_its_saved_student_back_only_as_the_runs_own_prisoner) {
  struct Case {
    const char* prisonerAtHome;
    bool full;
    bool taken;
  };
  // In turn: the prisoner at home is the saved student, nobody is at home, somebody else is, and
  // the box is full. The last row refuses Oda although the name matches, so room is needed as
  // well.
  for (const Case& c : {Case{"Oda", false, true}, Case{"", false, true}, Case{"Ulla", false, false}, Case{"Oda", true, false}}) {
    SCOPED_TRACE(std::string(c.prisonerAtHome) + (c.full ? " full" : ""));
    auto* lid = spot<KidnappingBox>("Box");
    auto* box = lid->gameObject().addComponent<KidnappingBoxScript>();
    // The count alone makes the box full here, without a victim's name, so GetVictim is still
    // empty after the refusal.
    lid->corpseCount = c.full ? 1 : 0;
    handler->kidnappedCharacter = c.prisonerAtHome;
    EXPECT_EQ(lid->SetVictimFromSave("Oda"), c.taken);
    EXPECT_EQ(box->GetVictim(), c.taken ? "Oda" : "");
    // Reads as (taken or full) ? 1 : 0. The count is 1 when Oda was just put in or when it was 1
    // already, and 0 for Ulla's row.
    EXPECT_EQ(lid->corpseCount, c.taken || c.full ? 1 : 0);
    // With nobody at home, taking the student back also writes the name to the handler; a refusal
    // must leave the handler's name as it was.
    EXPECT_EQ(handler->kidnappedCharacter, c.taken ? "Oda" : c.prisonerAtHome);
    // Clears this row's box away, and the step completes it, so that two boxes never stand in the
    // same place.
    w.engine.destroy(&lid->gameObject());
    w.step();
  }
}

}  // namespace
