// Attending class in the real school: the player's own desk sits the player down, the class
// screen runs in real seconds, the clock jumps to the next period and never back, and evidence
// lying about sends the after-classes screen instead.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DeskScript.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/Incinerator.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInteractable.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/ConclusionPanel.h"

namespace {

// Keeps the texts of every show() call as one entry, so a test can tell from the size whether the
// after-classes screen came up at all, and from the entry what it said.
struct RecordingAfterClasses : AfterClassesWindow {
  std::vector<std::vector<std::string>> shown;
  void show(const std::vector<std::string>& texts) override { shown.push_back(texts); }
};

// Each test gets a fresh world from this fixture. The raw pointers are only looked up in SetUp,
// not owned here, so they are of use no longer than the scene that holds their objects.
struct ClassWorld : ::testing::Test {
  hvtest::TestWorld w{"class"};
  GameScript* hub = nullptr;
  InGameTime* clock = nullptr;
  InteractionScript* hands = nullptr;
  ThirdPersonCam* controller = nullptr;
  PoliceInvestigationScript* registry = nullptr;
  std::shared_ptr<hvtest::RecordingPolice> police;
  std::shared_ptr<RecordingAfterClasses> afterClasses;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    GameServices& s = GameServices::of(w.engine);
    // The returned pointers are kept so that the tests can read back what the game sent to these
    // two services. The recording starts after the school day has begun, so the start of the day
    // itself is not in it.
    police = hvtest::record<hvtest::RecordingPolice>(s.police);
    afterClasses = hvtest::record<RecordingAfterClasses>(s.afterClasses);
    clock = hub->gameTimeScript.live();
    hands = hub->interactionScript.live();
    controller = hub->playerscript.live();
    registry = PoliceInvestigationScript::Singleton(w.engine);
    // A null here fails SetUp, and gtest then skips the test body, so the tests use these pointers
    // without checking them again.
    ASSERT_TRUE(clock && hands && controller && registry);
  }

  // Takes the time as hours times a hundred plus minutes: 925 gives hour 9 and minute 25. The
  // values from now() are compared in the same form, so a difference across the hour is not a
  // number of minutes.
  void setClock(int hhmm) { clock->SetTime(hhmm / 100, hhmm % 100); }
  int now() const { return clock->worldTime; }
  ConclusionPanel* panel() { return hub->conclusion.live(); }
  // Gives an empty string when the panel or its text is gone, so a missing panel shows up as a
  // failed comparison and not as a crash.
  std::string results() { return panel() && panel()->resultsText.live() ? panel()->resultsText->text() : std::string(); }
  // Turns seconds into whole frames at sixty a second, rounded to the nearest: 8.8 gives 528
  // frames. The count fits only as long as kDt is a sixtieth of a second.
  void realSeconds(double s) { w.engine.stepFrames(static_cast<int>(s * 60.0 + 0.5), hvtest::TestWorld::kDt); }

  hv::GameObject* playerDesk() { return w.engine.findWithTag("PlayerDesk"); }

  // The usual road run to its end: the class screen lasts nine real seconds. The game stands
  // still meanwhile, so the clock shows the time the class set.
  void attendAndFinish() {
    w.engine.setTimeScale(0.0f);
    hub->OnAttendingToClass();
    realSeconds(9.5);
    // Game time has to run again before the caller goes on, or the cool-down stepped through
    // afterwards would stand still.
    w.engine.setTimeScale(1.0f);
  }

  // Name and state are filled in before AddCorpse, so the registry is handed a finished record.
  CorpsePropertiesScript* body(const std::string& name, CorpsePropertiesScript::BodyState state) {
    auto* b = w.make("Body " + name)->addComponent<CorpsePropertiesScript>();
    b->victimName = name;
    b->bodyState = state;
    registry->AddCorpse(*b);
    return b;
  }
};

}  // namespace

TEST_F(ClassWorld, holding_the_interaction_key_at_the_own_desk_sits_the_player_down_for_class) {
  hv::GameObject* desk = playerDesk();
  ASSERT_NE(desk, nullptr) << "the played character has no desk in the school";
  ASSERT_NE(desk->getComponent<DeskScript>(), nullptr);
  // Every class desk is one the hands could use; only the owner's carries the player's tag.
  int reachable = 0;
  for (DeskScript* d : w.engine.findObjectsOfType<DeskScript>()) reachable += GameServices::of(w.engine).actions->isDesk(*d);
  // isDesk adds one for each desk that passes. The check shows that the hands know the other desks
  // too, so it is the tag that marks out the player's own.
  EXPECT_GT(reachable, 10);
  setClock(900);
  // Puts the player 0.6 units from the desk, against its forward direction, and the next five
  // frames let the move take effect before the key goes down.
  controller->transform().setPosition(desk->transform().position() - desk->transform().forward() * 0.6f);
  w.step(5);
  hv::InputDevices& dev = w.engine.system<hv::InputSystem>()->devices();
  dev.setKey(hv::Key::Q, true);
  // 75 frames are a hold of 1.25 seconds. The key is released only after that, since a hold starts
  // the class.
  w.step(75);
  dev.setKey(hv::Key::Q, false);
  w.step();
  EXPECT_TRUE(hands->attendingClasses) << "holding the key at the own desk started no class";
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->IsShown());
  EXPECT_FALSE(hands->CanInteract);
  EXPECT_TRUE(controller->halted);
  realSeconds(1.5);
  // The time scale is left at normal here, so the clock may tick on after the jump from 9:00 to
  // 9:25. That is why 926 passes as well.
  EXPECT_GE(now(), 925) << "the class did not jump the clock";
  EXPECT_LE(now(), 926);
  // Together with the 1.5 seconds above this goes past the nine seconds of the class screen, so
  // everything the class locked must be free again.
  realSeconds(8);
  EXPECT_FALSE(hands->attendingClasses);
  EXPECT_FALSE(panel()->IsShown());
  EXPECT_TRUE(hands->CanInteract);
  EXPECT_FALSE(controller->halted);
  EXPECT_FALSE(hands->isSitting);
}

TEST_F(ClassWorld, each_class_jumps_the_clock_to_the_next_period_and_never_back) {
  // The first two rows sit on either side of a bell: 9:24 goes to 9:25, but 9:25 itself goes on to
  // 10:35. At 13:30 no later period is left and the clock must stay where it is.
  struct Row {
    int at, after;
    bool canAttendAfterCooldown;
  } rows[] = {{924, 925, true}, {925, 1035, true}, {1035, 1200, false}, {1330, 1330, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.at);
    // The 10:35 row leaves this false for good. Without the reset, the check after the 13:30 class
    // would pass on that old value.
    hands->canAttendClasses = true;
    setClock(r.at);
    attendAndFinish();
    EXPECT_EQ(now(), r.after);
    EXPECT_FALSE(hands->canAttendClasses);
    // The 35 s cool-down of game time after the 9:25 and 10:35 classes; none after the last.
    w.engine.stepFrames(36 * 60, hvtest::TestWorld::kDt);
    // The clock runs on during the cool-down; the next row sets its own time.
    EXPECT_EQ(hands->canAttendClasses, r.canAttendAfterCooldown);
  }
}

TEST_F(ClassWorld, the_cool_down_runs_thirty_five_seconds_of_game_time) {
  setClock(900);
  hub->OnAttendingToClass();
  // The class ends 9 s after it began, and the cool-down starts then.
  w.engine.stepFrames(9 * 60 + 34 * 60, hvtest::TestWorld::kDt);
  // 43 seconds have gone by, 34 of them cool-down, so the player must still be barred. Two more
  // seconds pass the end at 44, which pins the length from both sides.
  EXPECT_FALSE(hands->canAttendClasses);
  w.engine.stepFrames(2 * 60, hvtest::TestWorld::kDt);
  EXPECT_TRUE(hands->canAttendClasses);
}

TEST_F(ClassWorld, the_results_text_names_a_single_victim_and_not_several) {
  hub->listOfStudentsWhoDiedThisDay = {"Idrina Havercroft"};
  setClock(800);
  hub->OnAttendingToClass();
  realSeconds(2);
  EXPECT_EQ(results(), hub->LocString("LessonsStarted1Kill", {"Idrina Havercroft"}));
  // The comparison above would also hold if LocString dropped its argument on both sides. This one
  // proves that the name really reaches the text.
  EXPECT_NE(results().find("Idrina Havercroft"), std::string::npos);
  // Two and eight seconds carry the first class past its end, so the next call starts a new class
  // and not one on top of it.
  realSeconds(8);
  hub->listOfStudentsWhoDiedThisDay.push_back("Maelis Orrin");
  hands->canAttendClasses = true;
  hub->OnAttendingToClass();
  realSeconds(2);
  EXPECT_EQ(results(), hub->LocString("Did not attend"));
  realSeconds(8);
  hub->listOfStudentsWhoDiedThisDay.clear();
  hub->OnAttendingToClass();
  realSeconds(2);
  EXPECT_EQ(results(), hub->LocString("Everyone studied"));
}

TEST_F(ClassWorld, the_class_screen_lasts_nine_real_seconds_whatever_the_time_scale) {
  for (int start : {900, 1000}) {
    SCOPED_TRACE(start);
    setClock(start);
    // With game time stopped, a screen timed by the game clock would never close. The checks at
    // 8.8 and 9.2 seconds therefore show that it counts real time.
    w.engine.setTimeScale(0.0f);
    hub->OnAttendingToClass();
    realSeconds(8.8);
    EXPECT_TRUE(hands->attendingClasses);
    realSeconds(0.4);
    EXPECT_FALSE(hands->attendingClasses);
    w.engine.setTimeScale(1.0f);
  }
}

TEST_F(ClassWorld, the_students_are_back_at_their_desks_after_class) {
  // Gives the students their desks first, because the loop below takes only those with a live
  // schoolDesk.
  hub->AssignDesksToNPCS();
  std::vector<Interactable*> seated;
  for (auto& ref : hub->listofnpcs)
    if (Interactable* n = ref.live(); n && n->schoolDesk.live() && !n->isGoingHome) {
      // Moves each student about 42 units away along the floor, so being near the desk later can
      // only come from the class bringing them back.
      n->transform().setPosition(n->schoolDesk->transform().position() + hv::Vec3{30, 0, 30});
      seated.push_back(n);
    }
  // With nobody in the list, the loop of checks at the end would pass without testing anything.
  ASSERT_GT(seated.size(), 5u);
  setClock(900);
  hub->OnAttendingToClass();
  realSeconds(1.6);
  for (Interactable* n : seated) {
    const hv::Vec3 d = n->transform().position() - n->schoolDesk->transform().position();
    // Height is left out of the distance, as only the place on the floor matters here.
    EXPECT_LT(hv::Vec3(d.x, 0, d.z).length(), 1.0f) << n->npc->npcName;
  }
}

TEST_F(ClassWorld, evidence_lying_about_freezes_everyone_and_shows_the_after_classes_screen) {
  using B = CorpsePropertiesScript::BodyState;
  // The second row settles the order of precedence: with both a body and blood about, the text
  // opens with the corpse line.
  struct Row {
    const char* name;
    bool corpse, blood, bloodyTool;
    const char* firstKey;
  } rows[] = {{"body", true, false, false, "DangerFoundOnClassAttendedCorpse"},
              {"body and blood", true, true, false, "DangerFoundOnClassAttendedCorpse"},
              {"bloody tool", false, false, true, "DangerFoundOnClassAttendedBloodyWeapon"},
              {"blood only", false, true, false, "DangerFoundOnClassAttendedBlood"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // All rows share one world, so each must start without the evidence, the recorded screens and
    // the investigation of the row before.
    registry->corpsesOnTerritory.clear();
    registry->bloodPondsOnTerritory.clear();
    registry->toolsOnTerritory.clear();
    afterClasses->shown.clear();
    hub->policeInvestigating = false;
    if (r.corpse) body("Idrina Havercroft", B::Dead);
    if (r.blood) registry->AddBloodPond(*w.make("Pool"));
    if (r.bloodyTool) {
      auto* tool = w.make("Knife")->addComponent<ToolInteractable>();
      tool->isBloody = true;
      registry->AddTool(*tool);
    }
    hub->OnAttendingToClass();
    w.step();
    ASSERT_EQ(afterClasses->shown.size(), 1u);
    // Only the first line depends on what was found; the other three are the same for each kind of
    // evidence.
    const std::vector<std::string> expected = {hub->LocString(r.firstKey), hub->LocString("DangerFoundOnClassAttended2"),
                                               hub->LocString("DangerFoundOnClassAttended3"),
                                               hub->LocString("DangerFoundOnClassAttended4")};
    EXPECT_EQ(afterClasses->shown[0], expected);
    EXPECT_TRUE(hub->IsPoliceInvestigating());
    EXPECT_FALSE(hands->attendingClasses) << "the class screen ran although evidence was found";
    for (auto& ref : hub->listofnpcs)
      if (Interactable* n = ref.live()) {
        EXPECT_TRUE(n->isDisabled) << n->npc->npcName;
      }
  }
}

TEST_F(ClassWorld, hidden_bodies_send_the_police_but_the_sewer_keeps_its_own) {
  using B = CorpsePropertiesScript::BodyState;
  auto* sewer = w.make("Sewer")->addComponent<Sewer>();
  sewer->hiddenBodies.push_back({"Maelis Orrin", B::Dead});
  // The sewer is the only place holding a body now, so an empty list of screens and a running
  // class mean that its content does not count as evidence.
  registry->sewerScript = hv::refOf(sewer);
  hub->OnAttendingToClass();
  w.step();
  EXPECT_TRUE(afterClasses->shown.empty());
  EXPECT_TRUE(hands->attendingClasses);
  // Lets that class run out before the incinerator is added, so the two cases do not overlap.
  realSeconds(9.5);

  auto* incinerator = w.make("Incinerator")->addComponent<Incinerator>();
  incinerator->hiddenCorpses.push_back({"Idrina Havercroft", B::Dead});
  registry->incineratorScript = hv::refOf(incinerator);
  hub->OnAttendingToClass();
  w.step();
  EXPECT_EQ(afterClasses->shown.size(), 1u);

  // Empties the incinerator and the record, so that the one screen expected next can come only
  // from hiddenCorpsesOnTerritory.
  incinerator->hiddenCorpses.clear();
  afterClasses->shown.clear();
  registry->hiddenCorpsesOnTerritory.push_back({"Idrina Havercroft", B::Dead});
  hub->OnAttendingToClass();
  w.step();
  EXPECT_EQ(afterClasses->shown.size(), 1u) << "a body in a locker or a limited spot was not found";
}

TEST_F(ClassWorld, a_class_attended_while_the_police_are_on_their_way_stops_their_countdown) {
  hub->CallPolice();
  ASSERT_EQ(police->timers.size(), 1u);
  registry->AddBloodPond(*w.make("Pool"));
  hub->OnAttendingToClass();
  // No frame is stepped before this check, so the countdown has to be stopped within
  // OnAttendingToClass itself.
  EXPECT_EQ(police->stops, 1);
}
