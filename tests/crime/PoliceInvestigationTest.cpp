// The police's visit to the real school: what they weigh, whom they arrest, the steps the screen
// is handed with the key of each step's text, the corpse text, and that the visit happens once
// and never after the player got away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/Incinerator.h"
#include "crime/KidnappingBoxScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "npc/Interactable.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInteractable.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/GameoverScreenScript.h"

namespace {

using Step = InvestigationStepType;
using State = CorpsePropertiesScript::BodyState;

// Looks the label up by the enum's numeric value, so the names must stand in the order of
// InvestigationStepType. A step inserted in the middle of the enum needs its name at the same
// place here, or the expected lines below would be checked against shifted labels. There is no
// range check: pass real steps only.
const char* stepName(Step s) {
  static const char* names[] = {"Arrival", "CorpseDiscovery", "KidnappedStudentDiscovery", "TranquilizedStudentDiscovery",
                                "FramedCharacterWeaponDiscovery", "WeaponDiscovery", "FingerprintDiscovery",
                                "PlayerClothingBloody", "PlayerInsane", "PlayerDetectedByCamera",
                                "PlayerDetectedByMetalDetector", "WitnessAccusation", "UnableToLinkToCrimes",
                                "PoliceConclusion", "Arrest", "Outgo"};
  return names[static_cast<int>(s)];
}

// Stands in for the police screen and keeps a copy of each list of steps it is given. The size of
// shown therefore tells how many visits reached the screen. It plays nothing and reports no end,
// which is why a test that needs the end calls InvestigationEnd itself.
struct RecordingScreen : InvestigationScreen {
  std::vector<InvestigationSteps> shown;
  void init(const InvestigationSteps& steps) override { shown.push_back(steps); }
};

// Counts the call that closes the day when the player was not arrested; zero after
// InvestigationEnd means the other branch was taken.
struct RecordingDay : DayEvents {
  int notExposed = 0;
  void afterPoliceInvestigationNotExposed() override { notExposed++; }
};

// The first school day with the police's screen and the day's end watched.
struct PoliceVisit {
  hvtest::TestWorld w{"police"};
  GameScript* hub = nullptr;
  PoliceInvestigationScript* registry = nullptr;
  InteractionScript* hands = nullptr;
  ThirdPersonCam* controller = nullptr;
  std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
  std::shared_ptr<RecordingDay> day = std::make_shared<RecordingDay>();
  int nextNpc = 0;

  // Returns false instead of asserting, so that tests can build extra visits inside their own
  // bodies and attach their own message. The two recorders are put into the engine's services
  // after the school day has started and before any evidence is weighed. Call it before the
  // helpers below, since they use hub, registry and hands without a null check.
  bool start() {
    hub = hvtest::startFirstSchoolDay(w);
    if (!hub) return false;
    registry = PoliceInvestigationScript::Singleton(w.engine);
    hands = hub->interactionScript.live();
    controller = hub->playerscript.live();
    GameServices::of(w.engine).investigationScreen = screen;
    GameServices::of(w.engine).day = day;
    return registry && hands && controller;
  }

  // Makes a scene object and registers it with the registry whatever its state is. A tranquilized
  // student goes in through AddCorpse as well, and sorting the dead from the unconscious is left
  // to the investigation.
  CorpsePropertiesScript* body(const std::string& name, State state = State::Dead) {
    auto* c = w.make(name + "Body")->addComponent<CorpsePropertiesScript>();
    c->victimName = name;
    c->bodyState = state;
    registry->AddCorpse(*c);
    return c;
  }
  // Adds just a name and a state to the registry's hidden list; unlike body() it makes no object
  // in the scene.
  void hidden(const std::string& name, State state = State::Dead) { registry->hiddenCorpsesOnTerritory.emplace_back(name, state); }
  // Gives null when the tool list does not load.
  ToolRef knife() {
    auto list = ListOfTools::load(w.engine);
    return list ? list->byId(0) : nullptr;
  }
  // Lays a bloody knife in the scene and registers it as evidence. The caller chooses whether it
  // carries the player's prints, which is what separates a found weapon from one tied to the
  // player.
  void groundKnife(bool prints) {
    auto* t = w.make("Knife")->addComponent<ToolInteractable>();
    t->tool = knife();
    t->isBloody = true;
    t->hasPlayersFingerprints = prints;
    registry->AddTool(*t);
  }
  // Writes straight into slot 1 of the player's hands, without a pick-up and without telling the
  // registry. The investigation has to find this knife by looking at the slots.
  void carriedKnife(bool prints) {
    hands->slots[1].tool = knife();
    hands->slots[1].isBloody = true;
    hands->slots[1].doesHaveFingerprintsOn = prints;
  }
  // The next student of the day as one who saw the player kill.
  Interactable* witness() {
    // The index lives in the visit and moves on with each call, so two calls mark two different
    // students. Handles that are no longer live and teachers are passed over; when the list runs
    // out the result is null.
    while (nextNpc < static_cast<int>(hub->listofnpcs.size())) {
      Interactable* n = hub->listofnpcs[static_cast<std::size_t>(nextNpc++)].live();
      if (n && !n->isATeacher) {
        n->hasSeenPlayerCommittingAMurder = true;
        return n;
      }
    }
    return nullptr;
  }
  // Records a witness who is no longer at school: the hub keeps a name and a flag set to true,
  // with no character behind it.
  void goneWitness(const std::string& name) { hub->infoFromGoneStudents.push_back({name, true}); }

  // "Step:key" for each step handed to the screen.
  std::vector<std::string> lines() const {
    // Reads the steps of the first visit, and gives an empty list if no visit reached the screen.
    // The keys are asked of the registry at the moment of the call, so a later call also shows
    // whether the findings behind them have changed since.
    std::vector<std::string> out;
    if (screen->shown.empty()) return out;
    for (Step s : screen->shown.front()) out.push_back(std::string(stepName(s)) + ":" + registry->GetInvestigationStepLine(s).key);
    return out;
  }
};

// Mixes the visit into the fixture so that test bodies can use its members and helpers directly.
// The fatal assert in SetUp skips the body when the start fails.
struct PoliceAtSchool : ::testing::Test, PoliceVisit {
  void SetUp() override { ASSERT_TRUE(start()) << "the school day never started with its police, hands and player"; }
};

}  // namespace

TEST(PoliceDecision, each_kind_of_evidence_decides_the_arrest_and_the_steps_shown) {
  // One row of the table: place puts the evidence into a started visit, arrested says whether the
  // player is taken, and lines lists the expected steps in their exact order.
  struct Case {
    const char* what;
    std::function<void(PoliceVisit&)> place;
    bool arrested;
    std::vector<std::string> lines;
  };
  // Neighbouring rows differ in little, so that a failing row points at one rule. The sanity rows
  // pin the limit from both sides: 60 is still sane, 59.5 leads to an arrest. Note that arrested
  // speaks of the player alone: in the row with a weapon planted on a living student it is false
  // although an Arrest step is shown, because there the framed student is taken.
  const Case cases[] = {
      {"blood on the clothes alone",
       [](PoliceVisit& v) { v.controller->bloodSplatterlevel = ThirdPersonCam::BloodSplatterlevel::Low; },
       true,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "PlayerClothingBloody:PoliceBloodyClothingDiscovery", "PoliceConclusion:PoliceEnoughEvidence",
        "Arrest:PolicePlayerArrested"}},
      {"one witness, a corpse and a bloody knife without the player's prints",
       [](PoliceVisit& v) {
         // One accusation, one corpse and a weapon without prints do not add up to an arrest. The
         // accusation still takes the place of the UnableToLinkToCrimes step that other rows
         // without an arrest show.
         v.witness();
         v.body("Ines");
         v.groundKnife(false);
       },
       false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceOneCorpseFound", "WeaponDiscovery:PoliceWeaponFound",
        "WitnessAccusation:PoliceStudentAccusesPlayerOfMurder", "PoliceConclusion:PoliceNotEnoughEvidence"}},
      {"the same with a metal-detector sighting",
       [](PoliceVisit& v) {
         // The same three pieces of evidence as in the row above; the sighting added below tips
         // the result to an arrest. The next row sets that sighting with nothing found, and there
         // it is not enough.
         v.witness();
         v.body("Ines");
         v.groundKnife(false);
         v.registry->playerSpottedByMetalDetector = true;
       },
       true,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceOneCorpseFound", "WeaponDiscovery:PoliceWeaponFound",
        "PlayerDetectedByMetalDetector:PoliceMetalDetector", "WitnessAccusation:PoliceStudentAccusesPlayerOfMurder",
        "PoliceConclusion:PoliceEnoughEvidence", "Arrest:PolicePlayerArrested"}},
      {"a metal-detector sighting with nothing found",
       [](PoliceVisit& v) { v.registry->playerSpottedByMetalDetector = true; },
       false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "PlayerDetectedByMetalDetector:PoliceMetalDetector", "PoliceConclusion:PoliceNotEnoughEvidence"}},
      {"one witness gone home and one still at school",
       [](PoliceVisit& v) {
         // A witness who has gone home counts like one still present. Together they make two,
         // which changes the key to PoliceMultipleWitnesses and is enough for an arrest with no
         // body and no weapon.
         v.goneWitness("Wenna Ostrav");
         v.witness();
       },
       true,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "WitnessAccusation:PoliceMultipleWitnesses", "PoliceConclusion:PoliceEnoughEvidence", "Arrest:PolicePlayerArrested"}},
      {"a camera sighting alone",
       [](PoliceVisit& v) { v.registry->playerSpottedByCamera = true; },
       true,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "PlayerDetectedByCamera:PoliceCameraEvidence", "PoliceConclusion:PoliceEnoughEvidence", "Arrest:PolicePlayerArrested"}},
      {"a carried bloody knife with the player's prints",
       [](PoliceVisit& v) { v.carriedKnife(true); },
       true,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponFound",
        "FingerprintDiscovery:PolicePlayerFingerprintsFound", "PoliceConclusion:PoliceEnoughEvidence",
        "Arrest:PolicePlayerArrested"}},
      {"a carried bloody knife wiped of prints",
       [](PoliceVisit& v) { v.carriedKnife(false); },
       false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponFound",
        "UnableToLinkToCrimes:PoliceMCQuestioned", "PoliceConclusion:PoliceNotEnoughEvidence"}},
      {"sanity exactly 60", [](PoliceVisit& v) { v.controller->SetSanity(60); }, false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "UnableToLinkToCrimes:PoliceMCQuestioned", "PoliceConclusion:PoliceNotEnoughEvidence"}},
      {"sanity just below 60", [](PoliceVisit& v) { v.controller->SetSanity(59.5f); }, true,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "PlayerInsane:PolicePlayerInsane", "PoliceConclusion:PoliceEnoughEvidence", "Arrest:PolicePlayerArrested"}},
      {"a weapon planted on a living student",
       [](PoliceVisit& v) { v.registry->framedCharacterOwnerName = "Wenna Ostrav"; },
       false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound",
        "FramedCharacterWeaponDiscovery:WeaponFoundInFramedCharacterBag", "UnableToLinkToCrimes:PoliceMCQuestioned",
        "PoliceConclusion:PoliceEnoughEvidence", "Arrest:PolicePlayerArrested"}},
      {"a weapon planted on a student who has died",
       [](PoliceVisit& v) {
         v.registry->framedCharacterOwnerName = "Wenna Ostrav";
         // Being on the dead list is the one difference from the row above. The planted weapon is
         // still shown, but the conclusion becomes PoliceCantArrestFramedChar and the visit closes
         // with Outgo instead of Arrest.
         v.hub->deadStudents.push_back("Wenna Ostrav");
       },
       false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound",
        "FramedCharacterWeaponDiscovery:WeaponFoundInFramedCharacterBag", "UnableToLinkToCrimes:PoliceMCQuestioned",
        "PoliceConclusion:PoliceCantArrestFramedChar", "Outgo:PoliceNotEnoughEvidence"}},
      {"one witness and a planted weapon while the player wears gloves",
       [](PoliceVisit& v) {
         // With the weapon planted and no witness, the framed student is the one arrested. Here a
         // single accusation and gloves on the player's hands are added, and the arrest falls on
         // the player.
         v.witness();
         v.registry->framedCharacterOwnerName = "Wenna Ostrav";
         v.hands->wearsGloves = true;
       },
       true,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound",
        "FramedCharacterWeaponDiscovery:WeaponFoundInFramedCharacterBag",
        "WitnessAccusation:PoliceStudentAccusesPlayerOfMurder", "PoliceConclusion:PoliceEnoughEvidence",
        "Arrest:PolicePlayerArrested"}},
      {"the puppet died after its kill and nobody was framed",
       [](PoliceVisit& v) { v.registry->controlledPuppetCharacterEliminated = true; },
       false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "UnableToLinkToCrimes:PoliceMCQuestioned", "PoliceConclusion:PoliceCantArrestFramedChar"}},
      {"an unconscious student lying about and another in the kidnapping box",
       [](PoliceVisit& v) {
         // Registered like a corpse, yet the row expects PoliceNoCorpsesFound together with a
         // separate step for the unconscious student.
         v.body("Ines", State::Tranquilized);
         auto* box = v.w.make("KidnappingBox")->addComponent<KidnappingBoxScript>();
         box->victimName = "Wenna Ostrav";
         box->hasSomeoneInside = true;
         v.registry->kidnappingBox = box->self<KidnappingBoxScript>();
         // The boxed student is on the dead list too, and still the visit reports a kidnapping and
         // no corpse.
         v.hub->deadStudents.push_back("Wenna Ostrav");
       },
       false,
       {"Arrival:OnPoliceArrival", "CorpseDiscovery:PoliceNoCorpsesFound",
        "TranquilizedStudentDiscovery:PoliceUnconsciousPersonFound",
        "KidnappedStudentDiscovery:PoliceKidnappedStudentFound", "WeaponDiscovery:PoliceWeaponsNotFound",
        "UnableToLinkToCrimes:PoliceMCQuestioned", "PoliceConclusion:PoliceNotEnoughEvidence"}},
  };
  // Each row gets a world of its own, because a scene allows one investigation and evidence from
  // one row would otherwise weigh on the next. Evidence must be in place before Investigate, which
  // weighs it and hands over the steps in the same call. A failed ASSERT ends the whole table,
  // while a failed EXPECT lets the remaining rows run.
  for (const Case& c : cases) {
    PoliceVisit v;
    ASSERT_TRUE(v.start()) << c.what;
    c.place(v);
    v.registry->Investigate();
    EXPECT_EQ(v.registry->investigationResults.playerArrested, c.arrested) << c.what;
    EXPECT_EQ(v.registry->IsArrested(), c.arrested) << c.what;
    ASSERT_EQ(v.screen->shown.size(), 1u) << c.what;
    EXPECT_EQ(v.lines(), c.lines) << c.what;
  }
}

TEST_F(PoliceAtSchool, the_step_texts_carry_the_names_and_counts_they_speak_of) {
  hub->playerName = "Mira";
  goneWitness("Wenna Ostrav");
  Interactable* present = witness();
  ASSERT_NE(present, nullptr);
  controller->bloodSplatterlevel = ThirdPersonCam::BloodSplatterlevel::High;
  registry->Investigate();
  // The arguments are the count of witnesses as text and the player's name: one gone and one
  // present give "2".
  EXPECT_EQ(registry->GetInvestigationStepLine(Step::WitnessAccusation), (InvestigationStepLine{"PoliceMultipleWitnesses", {"2", "Mira"}}));
  // Names of gone students come before those of students still present.
  EXPECT_EQ(registry->witnessNames, (std::vector<std::string>{"Wenna Ostrav", present->npc->npcName}));
  // This index does not run in step with witnessNames. Only witnesses who are present have a
  // model, so index 0 here is the student whose name stands at index 1, and index 1 is already
  // past the end and gives null.
  EXPECT_EQ(registry->GetWitnessObjectByArrayIndex(0), present->animatedModel.get());
  EXPECT_EQ(registry->GetWitnessObjectByArrayIndex(1), nullptr) << "the gone witness has no model on the set";
  EXPECT_EQ(registry->GetInvestigationStepLine(Step::PlayerClothingBloody), (InvestigationStepLine{"PoliceBloodyClothingDiscovery", {"Mira"}}));
  // When the player is arrested the second argument is a sentence from the hub, and the check
  // below makes sure it is not empty. For a framed student the same argument is an empty string.
  EXPECT_EQ(registry->GetInvestigationStepLine(Step::Arrest),
            (InvestigationStepLine{"PolicePlayerArrested", {"Mira", hub->GetNeverHaveSenpaiStringIfYandere()}}));
  EXPECT_FALSE(hub->GetNeverHaveSenpaiStringIfYandere().empty());
  EXPECT_EQ(registry->GetInvestigationStepText(Step::Arrival), "The police have arrived at the school. Everyone is to stay where they are.");
  // A value outside the enum gives a fixed text rather than a crash or an empty line.
  EXPECT_EQ(registry->GetInvestigationStepText(static_cast<Step>(99)), "Error.");
}

TEST_F(PoliceAtSchool, a_carried_bloody_tool_is_taken_as_the_found_weapon_and_not_left_as_evidence) {
  carriedKnife(true);
  registry->Investigate();
  // The knife existed only as data in a slot, so the investigation has to provide an object for
  // it. The checks below follow the blood, the prints and the tool's identity from the slot to
  // that object.
  hv::GameObject* weapon = registry->GetBloodyTool();
  ASSERT_NE(weapon, nullptr);
  auto* tool = weapon->getComponent<ToolInteractable>();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->isBloody);
  EXPECT_TRUE(tool->hasPlayersFingerprints);
  ASSERT_NE(tool->tool, nullptr);
  EXPECT_EQ(tool->tool->toolID, knife()->toolID);
  // The new object must not join the list of tools lying about, or it would count as evidence left
  // on the grounds.
  EXPECT_TRUE(registry->toolsOnTerritory.empty());
}

TEST_F(PoliceAtSchool, a_second_investigation_in_the_scene_changes_nothing) {
  body("Ines");
  registry->Investigate();
  ASSERT_EQ(screen->shown.size(), 1u);
  // Copied before anything else is placed, to compare with what the registry answers after the
  // second call.
  const std::vector<std::string> first = lines();
  ASSERT_TRUE(hub->IsPoliceInvestigating());
  // Evidence that turns up while the screen plays is not weighed again.
  controller->bloodSplatterlevel = ThirdPersonCam::BloodSplatterlevel::Low;
  // Together with the blood this would change the outcome if it were weighed: low blood alone
  // brings an arrest in the table above. The result must stay at no arrest and zero witnesses.
  witness();
  registry->Investigate();
  EXPECT_EQ(screen->shown.size(), 1u);
  EXPECT_FALSE(registry->investigationResults.playerArrested);
  EXPECT_EQ(registry->investigationResults.numberOfWitnesses, 0);
  EXPECT_EQ(lines(), first);
}

TEST_F(PoliceAtSchool, class_attendance_raising_the_hubs_flag_first_still_lets_the_police_in) {
  // The hub's flag alone must not be taken as proof that the visit has happened, otherwise the
  // police would be locked out before they came.
  hub->SetPoliceInvestigating(true);
  // A stale name with no witness behind it. Since no student is marked here, the list must be
  // empty afterwards, not merely longer.
  registry->witnessNames = {"Left from before"};
  registry->Investigate();
  EXPECT_EQ(screen->shown.size(), 1u);
  EXPECT_TRUE(registry->witnessNames.empty()) << "the witnesses are counted afresh";
}

TEST_F(PoliceAtSchool, nobody_investigates_once_the_player_has_left_school) {
  hub->SetLeftSchool(true);
  // Must return before it changes anything: no steps are handed over, the hub's flag stays down
  // and the visit is not marked as done.
  registry->Investigate();
  EXPECT_TRUE(screen->shown.empty());
  EXPECT_FALSE(hub->IsPoliceInvestigating());
  EXPECT_FALSE(registry->HasInvestigated());
}

TEST_F(PoliceAtSchool, the_end_of_the_investigation_arrests_or_sends_the_player_home) {
  registry->Investigate();
  // No evidence was placed, so the day is closed once and the game-over screen, though it exists,
  // stays hidden.
  registry->InvestigationEnd();
  EXPECT_EQ(day->notExposed, 1);
  ASSERT_NE(hub->GameoverScreen(), nullptr);
  EXPECT_FALSE(hub->GameoverScreen()->IsShown());

  // The fixture's world has already had its one investigation, so the arrest needs a second world.
  // Both are alive at once, and each engine holds its own services, which keeps the two day
  // counters apart.
  PoliceVisit caught;
  ASSERT_TRUE(caught.start());
  caught.controller->bloodSplatterlevel = ThirdPersonCam::BloodSplatterlevel::Low;
  caught.registry->Investigate();
  caught.registry->InvestigationEnd();
  EXPECT_EQ(caught.day->notExposed, 0);
  ASSERT_NE(caught.hub->GameoverScreen(), nullptr);
  EXPECT_TRUE(caught.hub->GameoverScreen()->IsShown());
}

// Covers the wording by number of dead: none, one by name, several in a list, and a general
// sentence without names for six.
TEST(PoliceCorpseText, counts_corpses_only_and_names_up_to_five) {
  struct Case {
    const char* what;
    std::function<void(PoliceVisit&)> place;
    std::string text;
  };
  const Case cases[] = {
      {"no bodies", [](PoliceVisit&) {}, "The officers search the grounds, but no bodies are found."},
      {"one corpse", [](PoliceVisit& v) { v.body("Ines"); }, "The body of Ines has been found."},
      {"one corpse and one unconscious student",
       [](PoliceVisit& v) {
         v.body("Uma", State::Tranquilized);
         v.body("Ines");
       },
       "The body of Ines has been found."},
      {"three corpses, the hidden one named first",
       [](PoliceVisit& v) {
         v.body("Ines");
         // Left out of both the count and the names, so four registered bodies give a sentence
         // with three.
         v.body("Uma", State::Tranquilized);
         // Added third but named first: the hidden list is read ahead of the bodies in the scene,
         // which keep their own order after it.
         v.hidden("Bea", State::Burned);
         v.body("Cyd", State::Poisoned);
       },
       "The bodies of Bea, Ines, and Cyd have been found."},
      {"six corpses",
       [](PoliceVisit& v) {
         // Six is one above the limit for naming, so none of these names may appear in the text.
         for (const char* n : {"A", "B", "C", "D", "E", "F"}) v.body(n);
       },
       "The officers find so many bodies that the school is closed off."},
      {"bodies in the sewer only",
       [](PoliceVisit& v) {
         auto* sewer = v.w.make("Sewer")->addComponent<Sewer>();
         // Bodies in the sewer do not count as found, so the text is the same as with no bodies at
         // all.
         sewer->hiddenBodies.emplace_back("Ines", State::Dead);
         v.registry->sewerScript = sewer->self<Sewer>();
       },
       "The officers search the grounds, but no bodies are found."},
      {"a body waiting in the incinerator",
       [](PoliceVisit& v) {
         auto* incinerator = v.w.make("Incinerator")->addComponent<Incinerator>();
         // Unlike the sewer, the incinerator's waiting bodies are reported, by name and with the
         // wording for a single corpse.
         incinerator->hiddenCorpses.emplace_back("Ines", State::Dead);
         v.registry->incineratorScript = incinerator->self<Incinerator>();
       },
       "The body of Ines has been found."},
  };
  for (const Case& c : cases) {
    PoliceVisit v;
    ASSERT_TRUE(v.start()) << c.what;
    c.place(v);
    v.registry->Investigate();
    EXPECT_EQ(v.registry->GetInvestigationStepText(Step::CorpseDiscovery), c.text) << c.what;
  }
}

TEST_F(PoliceAtSchool, a_framed_student_is_named_in_the_conclusion_and_the_arrest) {
  // The owner's name is all it takes to frame someone; the student counts as alive because the
  // name is not on the hub's dead list.
  registry->framedCharacterOwnerName = "Wenna Ostrav";
  registry->Investigate();
  EXPECT_TRUE(registry->IsFramedCharacterArrested());
  EXPECT_TRUE(registry->investigationResults.isFramedNPCAlive);
  EXPECT_EQ(registry->GetInvestigationStepLine(Step::PoliceConclusion), (InvestigationStepLine{"PoliceEnoughEvidence", {"Wenna Ostrav"}}));
  // The key is the one used for the player's arrest; the name in the first argument tells who is
  // taken, and the second stays empty.
  EXPECT_EQ(registry->GetInvestigationStepLine(Step::Arrest), (InvestigationStepLine{"PolicePlayerArrested", {"Wenna Ostrav", ""}}));
  // The player was not the one arrested, so the end takes the same way as a visit without an
  // arrest.
  registry->InvestigationEnd();
  EXPECT_EQ(day->notExposed, 1) << "the day closes as usual";
}

TEST_F(PoliceAtSchool, the_police_make_the_player_drop_a_pulled_body_and_put_the_phone_away) {
  struct Hands : PlayerActions {
    int drops = 0;
    void dropPulledBody() override { drops++; }
  };
  struct RaisedPhone : Phone {
    int putAways = 0;
    // Reports the phone as raised at every call, so the investigation has a reason to put it away.
    bool isOut() override { return true; }
    void putAway() override { putAways++; }
  };
  auto actions = std::make_shared<Hands>();
  auto phone = std::make_shared<RaisedPhone>();
  // Replaces the services after the school day has started, so the investigation must look them up
  // when it runs for these counters to move.
  GameServices::of(w.engine).actions = actions;
  GameServices::of(w.engine).phone = phone;
  // Marks the player as pulling a body without a real one in the scene; the drop is seen through
  // the counter alone.
  hands->isPullingACorpse = true;
  registry->Investigate();
  EXPECT_EQ(actions->drops, 1);
  EXPECT_EQ(phone->putAways, 1);
}

namespace {

TEST(PoliceAtTheSewer, an_open_sewer_changes_nothing_in_the_findings_and_its_bodies_are_only_kept_for_the_dead_list) {
  std::vector<std::string> closed, open;
  // Runs the same scene twice, with the sewer closed and then open, in separate worlds so that
  // isSewerOpen is the single difference.
  for (bool isOpen : {false, true}) {
    PoliceVisit v;
    ASSERT_TRUE(v.start());
    auto* sewer = v.w.make("Sewer")->addComponent<Sewer>();
    sewer->hiddenBodies.emplace_back("Ines", State::Dead);
    sewer->isSewerOpen = isOpen;
    v.registry->sewerScript = sewer->self<Sewer>();
    v.registry->Investigate();
    EXPECT_FALSE(v.registry->investigationResults.corpseFound);
    // An open sewer has its one body noted by the registry, a closed one has none; corpseFound
    // stays false both times.
    EXPECT_EQ(v.registry->сorpsesInSewer.size(), isOpen ? 1u : 0u);
    (isOpen ? open : closed) = v.lines();
  }
  // Compares steps and keys of both runs, so the noted body must leave no trace in what the screen
  // is given.
  EXPECT_EQ(open, closed);
}

}  // namespace
