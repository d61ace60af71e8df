// The school's evidence registry as the police, the NPCs and the dialogue ask it: what each kind
// of evidence counts for, that every count survives a repeated or a stray call, and that a scene
// without a registry keeps nothing and answers "nothing there".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameScript.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/Incinerator.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "player/ToolInteractable.h"
#include "support/TestWorld.h"

namespace {

using State = CorpsePropertiesScript::BodyState;

// The table and the Registry tests run on this world: one registry with an incinerator and a sewer
// tied to it. The helpers build evidence but register nothing; a test registers it itself with
// AddCorpse, AddTool or AddBloodPond, which is what makes the "never registered" cases possible.
// The world must stay the first member, because the initialisers after it call w.make.
struct SchoolEvidence {
  hvtest::TestWorld w{"evidence"};
  PoliceInvestigationScript* registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
  // The stores of the spots that keep their own, as a school with them hands them over.
  Incinerator* incinerator = w.make("Incinerator")->addComponent<Incinerator>();
  Sewer* sewer = w.make("Sewer")->addComponent<Sewer>();
  SchoolEvidence() {
    // The registry reaches the two stores through these references. RegistryWithoutSpots leaves
    // them unset and expects a sewer body from a save to be counted nowhere.
    registry->incineratorScript = incinerator->self<Incinerator>();
    registry->sewerScript = sewer->self<Sewer>();
  }

  // The object is called "InesBody" while victimName stays "Ines". Hidden records and the dead
  // list are compared by victimName, so the two must not be mixed up.
  CorpsePropertiesScript* body(const std::string& name, State state = State::Dead) {
    auto* c = w.make(name + "Body")->addComponent<CorpsePropertiesScript>();
    c->victimName = name;
    c->bodyState = state;
    return c;
  }
  // Tools all share the object name "Knife", so tests tell them apart by pointer.
  ToolInteractable* tool(bool bloody) {
    auto* t = w.make("Knife")->addComponent<ToolInteractable>();
    t->isBloody = bloody;
    return t;
  }
  hv::GameObject* pond() { return w.make("BloodPond"); }
};

// Joins the evidence world to gtest, so that TEST_F bodies can use registry and body() directly.
// The table below uses SchoolEvidence on its own, as it builds a new one for each row inside a
// single test.
struct Registry : ::testing::Test, SchoolEvidence {};

}  // namespace

TEST(EvidenceTable, each_kind_of_evidence_counts_where_it_stands) {
  using Registry = SchoolEvidence;
  // A row puts its evidence in place through a function and names the six answers expected
  // afterwards; what labels the row in a failure message.
  struct Case {
    const char* what;
    std::function<void(Registry&)> place;
    // Answers of IsThereBodiesOnTerritory, IsThereBloodPondsOnTerritory and CanPlayerReportCrime,
    // in that order.
    bool bodies, blood, report;
    // Fields of the SearchForDanger result. They can differ from the flags above: a body in a
    // limited spot is found by the search although no body counts as lying about.
    bool corpseFound, bloodyToolFound, bloodFound;
  };
  const Case cases[] = {
      {"a body lying in the scene", [](Registry& f) { f.registry->AddCorpse(*f.body("Ines")); }, true, false, true,
       true, false, false},
      {"a body in a locker",
       [](Registry& f) {
         auto* b = f.body("Ines");
         f.registry->AddCorpse(*b);
         // Sets by hand what a locker leaves on a body: isHidden, locker number 3 and an inactive
         // object. The body is not taken off the registry's list, so it still counts as one on the
         // territory.
         b->lockerStruct = {true, 3};
         b->gameObject().setActive(false);
       },
       true, false, true, true, false, false},
      {"a body in a limited hiding spot",
       [](Registry& f) {
         auto* b = f.body("Ines");
         f.registry->AddCorpse(*b);
         // Moves the entry from the lying list to the hidden list. That is why bodies and report
         // turn false while corpseFound stays true.
         b->OnGettingHidden();
       },
       false, false, false, true, false, false},
      {"a body in the kidnapping box",
       [](Registry& f) {
         auto* b = f.body("Ines", State::Tranquilized);
         f.registry->AddCorpse(*b);
         // Takes the entry off the lying list without leaving a hidden record, so no question
         // finds this body any more.
         b->OnGettingHiddenUnreachablePlace();
       },
       false, false, false, false, false, false},
      {"a body waiting in the incinerator",
       [](Registry& f) {
         auto* b = f.body("Ines");
         f.registry->AddCorpse(*b);
         // The record goes into the store by hand, since no spot is doing the hiding here. Once
         // the next call has taken the body off the registry's lists, this store is the one source
         // left for corpseFound.
         f.incinerator->hiddenCorpses.emplace_back(b->victimName, b->bodyState);
         b->OnGettingHiddenUnreachablePlace();
       },
       false, false, false, true, false, false},
      {"a body burned in the incinerator",
       [](Registry& f) {
         auto* b = f.body("Ines");
         f.registry->AddCorpse(*b);
         f.incinerator->hiddenCorpses.emplace_back(b->victimName, b->bodyState);
         b->OnGettingHiddenUnreachablePlace();
         // Emptying the store stands for the burning. The steps before it match the row above, so
         // this line alone turns corpseFound from true to false.
         f.incinerator->hiddenCorpses.clear();
       },
       false, false, false, false, false, false},
      {"a body in the sewer",
       [](Registry& f) {
         auto* b = f.body("Ines");
         f.registry->AddCorpse(*b);
         // Built like the incinerator row, but the search does not count the sewer's store, so the
         // same steps end with every answer false.
         f.sewer->hiddenBodies.emplace_back(b->victimName, b->bodyState);
         b->OnGettingHiddenUnreachablePlace();
       },
       false, false, false, false, false, false},
      {"an unconscious student lying about",
       [](Registry& f) { f.registry->AddCorpse(*f.body("Ines", State::Tranquilized)); }, true, false, true, true, false,
       false},
      {"a clean tool on the ground", [](Registry& f) { f.registry->AddTool(*f.tool(false)); }, false, false, false,
       false, false, false},
      {"a bloody tool on the ground", [](Registry& f) { f.registry->AddTool(*f.tool(true)); }, false, false, false,
       false, true, false},
      {"a bloody tool dropped and picked up again",
       [](Registry& f) {
         auto* t = f.tool(true);
         f.registry->AddTool(*t);
         f.registry->RemoveTool(*t);
       },
       false, false, false, false, false, false},
      {"a tool carried by the player (never registered)", [](Registry& f) { f.tool(true); }, false, false, false, false,
       false, false},
      {"a blood pool", [](Registry& f) { f.registry->AddBloodPond(*f.pond()); }, false, true, true, false, false, true},
      {"a blood pool being cleaned",
       [](Registry& f) {
         auto* p = f.pond();
         f.registry->AddBloodPond(*p);
         f.registry->RemoveBloodPond(*p);
       },
       false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each row; with a shared one, the body of the first row would still be
    // counted in the rows after it.
    Registry f;
    c.place(f);
    EXPECT_EQ(f.registry->IsThereBodiesOnTerritory(), c.bodies);
    EXPECT_EQ(f.registry->IsThereBloodPondsOnTerritory(), c.blood);
    EXPECT_EQ(f.registry->CanPlayerReportCrime(), c.report);
    SchoolSurroundingInfo found = f.registry->SearchForDanger();
    EXPECT_EQ(found.corpseFound, c.corpseFound);
    EXPECT_EQ(found.bloodyToolFound, c.bloodyToolFound);
    EXPECT_EQ(found.bloodFound, c.bloodFound);
    // The police call has no column of its own: it is expected when at least one of the three
    // finds is. A blood pool gives false, false, true and so calls them; a clean tool gives three
    // times false and does not.
    EXPECT_EQ(found.callPolice, c.corpseFound || c.bloodyToolFound || c.bloodFound);
    // Checked after the search has run: foundWeapon must point to a live tool in exactly the rows
    // where a bloody tool is found, and to nothing in the others.
    EXPECT_EQ(f.registry->foundWeapon.alive(), c.bloodyToolFound);
  }
}

TEST_F(Registry, a_body_reported_twice_is_listed_once) {
  auto* b = body("Ines");
  registry->AddCorpse(*b);
  registry->AddCorpse(*b);
  EXPECT_EQ(registry->corpsesOnTerritory.size(), 1u);
  // One hiding then clears it: no second entry is left lying about.
  b->OnGettingHidden();
  EXPECT_TRUE(registry->corpsesOnTerritory.empty());
  // The entry is moved and not copied: one lying and none hidden becomes none lying and one
  // hidden.
  EXPECT_EQ(registry->hiddenCorpsesOnTerritory.size(), 1u);
}

// By the second call the body is no longer on the lying list, so there is nothing left to move. A
// second record would make the police count two bodies for one victim.
TEST_F(Registry, hiding_a_body_twice_leaves_one_hidden_record) {
  auto* b = body("Ines", State::Poisoned);
  registry->AddCorpse(*b);
  b->OnGettingHidden();
  b->OnGettingHidden();
  ASSERT_EQ(registry->hiddenCorpsesOnTerritory.size(), 1u);
  // Poisoned differs from the helper's default of Dead, so this shows that the record takes over
  // the body's own state.
  EXPECT_EQ(registry->hiddenCorpsesOnTerritory[0], HiddenCorpse("Ines", State::Poisoned));
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 1);
}

// One body, one tool and one pool are registered, then others of the same kinds are removed. The
// tools share the name "Knife" and the pools "BloodPond", so a removal that went by name would
// take out the wrong entry and leave a count of 0.
TEST_F(Registry, removing_what_was_never_registered_changes_no_count) {
  auto* lying = body("Ines");
  registry->AddCorpse(*lying);
  registry->AddTool(*tool(false));
  registry->AddBloodPond(*pond());

  auto* stranger = body("Oda");
  // Oda was never added, so neither way of hiding may write a record for her, and Ines must remain
  // the one body counted.
  stranger->OnGettingHidden();
  stranger->OnGettingHiddenUnreachablePlace();
  registry->RemoveTool(*tool(true));
  registry->RemoveBloodPond(*pond());

  EXPECT_EQ(registry->corpsesOnTerritory.size(), 1u);
  EXPECT_TRUE(registry->hiddenCorpsesOnTerritory.empty());
  EXPECT_EQ(registry->toolsOnTerritory.size(), 1u);
  EXPECT_EQ(registry->bloodPondsOnTerritory.size(), 1u);
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 1);
}

// Both knives look alike by name, so the removal has to go by the object itself. Taking out the
// first moves the second up to index 0.
TEST_F(Registry, each_drop_of_a_tool_is_its_own_entry_and_a_pick_up_removes_exactly_it) {
  auto* first = tool(false);
  auto* second = tool(true);
  registry->AddTool(*first);
  registry->AddTool(*second);
  registry->RemoveTool(*first);
  ASSERT_EQ(registry->toolsOnTerritory.size(), 1u);
  EXPECT_TRUE(registry->toolsOnTerritory[0].is(second));
  EXPECT_TRUE(registry->IsThereABloodyToolOnTerritory());
  // Read after IsThereABloodyToolOnTerritory has been asked; a test that needs foundWeapon should
  // keep that order.
  EXPECT_TRUE(registry->foundWeapon.is(second));
}

// The list is clean, bloody, bloody. The clean tool at index 0 is passed over and the one at index
// 1 is kept, so the later bloody tool must not replace it.
TEST_F(Registry, the_first_bloody_tool_in_order_is_the_found_weapon) {
  registry->AddTool(*tool(false));
  auto* firstBloody = tool(true);
  registry->AddTool(*firstBloody);
  registry->AddTool(*tool(true));
  EXPECT_TRUE(registry->IsThereABloodyToolOnTerritory());
  EXPECT_TRUE(registry->foundWeapon.is(firstBloody));
}

// Goes through the order of choice: nobody, then a hidden body alone, then visible bodies beside
// it. Oda was recorded before Ines, yet Ines wins because visible bodies come first; among those,
// Ines beats Wren by being added earlier.
TEST_F(Registry, the_single_victim_is_the_first_visible_body_else_the_first_hidden_one) {
  // With both lists empty the caller still gets a record, with an empty name and the state None,
  // so the name has to be checked before it is used.
  EXPECT_EQ(registry->GetSingleFoundCorpseProperties(), HiddenCorpse("", State::None));
  auto* hidden = body("Oda", State::Burned);
  registry->AddCorpse(*hidden);
  hidden->OnGettingHidden();
  EXPECT_EQ(registry->GetSingleFoundCorpseProperties(), HiddenCorpse("Oda", State::Burned));
  registry->AddCorpse(*body("Ines", State::Tranquilized));
  registry->AddCorpse(*body("Wren"));
  EXPECT_EQ(registry->GetSingleVictimName(), "Ines");
  EXPECT_EQ(registry->GetSingleFoundCorpseProperties().bodyState, State::Tranquilized);
}

// No evidence is registered here, so level 1 alone has to be enough to raise caution.
TEST_F(Registry, caution_is_present_from_a_raised_security_level_before_anyone_dies) {
  EXPECT_FALSE(registry->IsCautionPresent());
  registry->securityLevel = 1;
  EXPECT_TRUE(registry->IsCautionPresent());
}

TEST_F(Registry, the_scene_registry_is_found_again_once_the_remembered_one_is_gone) {
  ASSERT_EQ(PoliceInvestigationScript::Singleton(w.engine), registry);
  // From here on the fixture's registry pointer is dead, and the rest of the test works through
  // next. The step after the call lets the destruction go through before the scene is searched
  // again.
  w.engine.destroy(&registry->gameObject());
  w.step();
  EXPECT_EQ(PoliceInvestigationScript::Singleton(w.engine), nullptr);
  auto* next = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
  EXPECT_EQ(PoliceInvestigationScript::Singleton(w.engine), next);
  body("Ines")->OnGettingHiddenUnreachablePlace();  // no trace of the old one is touched
  auto* b = body("Wren");
  next->AddCorpse(*b);
  // Nothing ties this body to the new registry. The record turning up in next shows that hiding
  // looks up the registry the scene has now.
  b->OnGettingHidden();
  EXPECT_EQ(next->hiddenCorpsesOnTerritory.size(), 1u);
}

TEST_F(Registry, the_sewers_victims_join_the_dead_list_once_however_often_the_day_ends) {
  auto* hub = w.make("GameCore")->addComponent<GameScript>();
  registry->gameCore = hub->self<GameScript>();
  // Oda is on the dead list and in the sewer as well: two names here and three in the sewer make
  // four, not five. Names already listed keep their places, and the new ones follow in the sewer's
  // order.
  hub->deadStudents = {"Earlier Boy", "Oda"};
  sewer->hiddenBodies = {{"Ines", State::Dead}, {"Oda", State::Dead}, {"Wren", State::Dead}};
  registry->AddMissingTranquilizedHiddenCharactersToDeadList();
  EXPECT_EQ(hub->deadStudents, (std::vector<std::string>{"Earlier Boy", "Oda", "Ines", "Wren"}));
  // The end of the day asks twice (after the police and in the summary); nobody counts twice.
  registry->AddMissingTranquilizedHiddenCharactersToDeadList();
  EXPECT_EQ(hub->deadStudents.size(), 4u);
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 0) << "the police never look in the sewer";
  EXPECT_TRUE(hub->listOfStudentsWhoDiedThisDay.empty()) << "only the dead list, not today's deaths";
}

TEST_F(Registry, a_loaded_day_gives_back_the_framed_student_the_sightings_and_the_stores) {
  registry->AddCorpse(*body("Lying Girl"));  // as the loader re-registers a saved body
  // One body is in the store before the load, so the restore has to add to it: one burning and two
  // saved make three, in that order.
  incinerator->hiddenCorpses = {{"Already Burning", State::Dead}};
  SavedEvidence saved;
  saved.framedNPC = "Bag Owner";
  saved.isSpottedByCamera = true;
  saved.isSpottedByMetalDetector = true;
  saved.bodiesInIncinerator = {{"Ines", State::Tranquilized}, {"Oda", State::Dead}};
  saved.bodiesInSewer = {{"Wren", State::Dead}};
  registry->RestoreFromSave(saved);
  EXPECT_EQ(registry->framedCharacterOwnerName, "Bag Owner");
  EXPECT_TRUE(registry->playerSpottedByCamera);
  EXPECT_TRUE(registry->playerSpottedByMetalDetector);
  EXPECT_EQ(incinerator->GetListOfBodiesInside(),
            (std::vector<HiddenCorpse>{{"Already Burning", State::Dead}, {"Ines", State::Tranquilized}, {"Oda", State::Dead}}));
  EXPECT_EQ(sewer->GetListOfBodiesInside(), saved.bodiesInSewer);
  // One lying body and three in the incinerator make four. Wren in the sewer is restored but not
  // counted.
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 4);
  EXPECT_TRUE(registry->SearchForDanger().corpseFound);
  // Restored store bodies must not appear as lying ones too, or the same victim would be counted
  // twice.
  EXPECT_EQ(registry->corpsesOnTerritory.size(), 1u);
}

// Both spot references stay unset. The framed name must be restored all the same, while the saved
// sewer body has no store to go to and so reaches neither the police count nor the dead list.
TEST(RegistryWithoutSpots, a_school_without_incinerator_or_sewer_counts_only_what_it_holds) {
  hvtest::TestWorld w{"evidence-no-spots"};
  auto* registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
  auto* hub = w.make("GameCore")->addComponent<GameScript>();
  registry->gameCore = hub->self<GameScript>();
  SavedEvidence saved;
  saved.framedNPC = "Bag Owner";
  saved.bodiesInSewer = {{"Wren", State::Dead}};
  registry->RestoreFromSave(saved);
  registry->AddMissingTranquilizedHiddenCharactersToDeadList();
  EXPECT_EQ(registry->framedCharacterOwnerName, "Bag Owner");
  EXPECT_EQ(registry->BodiesThePoliceWouldFind(), 0);
  EXPECT_TRUE(hub->deadStudents.empty());
  registry->gameCore = nullptr;
  registry->AddMissingTranquilizedHiddenCharactersToDeadList();  // and without a hub nothing breaks
}

TEST(RegistryAbsent, a_scene_without_a_registry_keeps_nothing_and_finds_nothing) {
  hvtest::TestWorld w{"evidence-none"};
  // Created before the first call on the body, so that an error logged by any call below is
  // counted. A missing registry is an ordinary case here and must not be reported as an error.
  hvtest::LogCounter errors(hv::LogLevel::Error);
  auto* b = w.make("Body")->addComponent<CorpsePropertiesScript>();
  b->victimName = "Ines";
  b->bodyState = State::Dead;
  b->OnGettingHidden();
  b->OnGettingHiddenUnreachablePlace();
  EXPECT_EQ(PoliceInvestigationScript::Singleton(w.engine), nullptr);
  // The InScene questions are static and take the engine, so they can be asked without a registry;
  // each must then answer false.
  SchoolSurroundingInfo found = PoliceInvestigationScript::SearchForDangerInScene(w.engine);
  EXPECT_FALSE(found.callPolice || found.corpseFound || found.bloodyToolFound || found.bloodFound);
  EXPECT_FALSE(PoliceInvestigationScript::CanPlayerReportCrimeInScene(w.engine));
  EXPECT_FALSE(PoliceInvestigationScript::IsCautionPresentInScene(w.engine));
  EXPECT_EQ(errors.count, 0);
}
