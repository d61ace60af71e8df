// The investigation screen: its clips gate the presses, each step stages the set and puts back
// what the step before placed, and the end hands the decision on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/level/FixedPlaces.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Text.h"
#include "player/PlayerRigLinks.h"
#include "player/ThirdPersonCam.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"

namespace {

namespace S = content::places::Game1::PoliceSet;
using Screen = PoliceInvestigationScreenScript;
using Step = InvestigationStepType;

// Keeps the ids in the order they are given, so a test can also see that nothing was unlocked or
// that an id came twice.
struct RecordingAchievements : Achievements {
  std::vector<int> unlocked;
  void addAchievement(int id) override { unlocked.push_back(id); }
};

// Lets a test decide whether the player has reported the crime, without playing through a
// conversation.
struct ReportingConversation : Conversation {
  bool reported = false;
  bool hasReportedACrimeSuccessfully() override { return reported; }
};

// Gives each step a text of its own built from its number, so the text on the screen tells which
// step is being shown.
std::string nameOf(Step s) { return "step " + std::to_string(static_cast<int>(s)); }

// A world with nothing but the screen, made from its template. A test calls Init, waits with
// waitReady() until the running clip is over, and goes on with pressA(); ends collects what the
// screen hands over when it is finished. If the template cannot be made, screen is null, so tests
// check it before using it.
struct ScreenWorld {
  hvtest::TestWorld w{"investigation-screen"};
  Screen* screen = nullptr;
  std::vector<bool> ends;  // the decisions handed on, one per end
  ScreenWorld() {
    hv::GameObject* g = w.engine.resources().instantiate(Screen::kTemplatePath);
    screen = g ? g->getComponent<Screen>() : nullptr;
  }
  InvestigationStaging staging(InvestigationResults r = {}) {
    InvestigationStaging s;
    s.results = r;
    s.stepText = nameOf;
    // The callback holds a pointer to this ScreenWorld, so the world must not be copied or moved
    // once a staging has been made from it.
    s.investigationEnd = [this](bool arrested) { ends.push_back(arrested); };
    return s;
  }
  hv::InputDevices& devices() { return w.engine.system<hv::InputSystem>()->devices(); }
  // One frame down and one frame up. The release matters, because a button that stays down does
  // not count as a new press and the next call would do nothing.
  void pressA() {
    devices().setGamepadConnected(0, true);
    devices().setGamepadButton(0, hv::GamepadButton::South, true);
    w.step();
    devices().setGamepadButton(0, hv::GamepadButton::South, false);
    w.step();
  }
  // Steps until the current clip is over and a press may go on (at most ten seconds).
  bool waitReady() {
    for (int i = 0; i < 600; ++i) {
      // Asked before stepping, so a screen that is already ready costs no frame.
      if (screen->readyForNextStep) return true;
      w.step();
    }
    return false;
  }
  // Gives an empty text if the text object is missing, so that a comparison fails with a message
  // and the test does not crash.
  std::string text() const { return screen->investigationText.get() ? screen->investigationText->text() : ""; }
  const std::string& playing() const { return screen->screenBackground->playingClip(); }
};

// Each press but the last fades to the next step, and the last one starts the end clip: four steps
// take four presses, three fades and one end.
TEST(InvestigationScreen, FourStepsNeedThreeFadesAndTheEndClip) {
  ScreenWorld s;
  ASSERT_NE(s.screen, nullptr);
  const std::vector<Step> steps = {Step::Arrival, Step::CorpseDiscovery, Step::WeaponDiscovery, Step::PoliceConclusion};
  s.screen->Init(steps, s.staging());
  EXPECT_EQ(s.playing(), Screen::kStartClip);
  std::vector<std::string> clips, texts;
  ASSERT_TRUE(s.waitReady());
  // The first step's text is there after the start clip without any press, which is why four texts
  // come from three fades.
  texts.push_back(s.text());
  for (int press = 0; press < 4; ++press) {
    s.pressA();
    clips.push_back(s.playing());
    // After the fourth press the end clip is running and no further step follows, so waiting for
    // readiness would run out and fail the test.
    if (press < 3) {
      ASSERT_TRUE(s.waitReady());
      texts.push_back(s.text());
    }
  }
  EXPECT_EQ(clips, (std::vector<std::string>{Screen::kFadeClip, Screen::kFadeClip, Screen::kFadeClip, Screen::kEndClip}));
  EXPECT_EQ(texts, (std::vector<std::string>{nameOf(steps[0]), nameOf(steps[1]), nameOf(steps[2]), nameOf(steps[3])}));
  for (int i = 0; i < 200 && s.ends.empty(); ++i) s.w.step();
  // The staging holds default results without an arrest, so the decision handed on is false.
  EXPECT_EQ(s.ends, std::vector<bool>{false});
  // Pressing on after the end clip has started changes nothing and ends nothing twice.
  s.pressA();
  // As many frames as the first end was given to arrive, so a second one would have had time to
  // show up.
  s.w.step(200);
  EXPECT_EQ(s.ends.size(), 1u);
}

TEST(InvestigationScreen, PressesDuringAClipAreIgnoredAndOneFrameAdvancesOnce) {
  ScreenWorld s;
  ASSERT_NE(s.screen, nullptr);
  s.screen->Init({Step::Arrival, Step::CorpseDiscovery, Step::PoliceConclusion}, s.staging());
  // During the start clip: nothing advances.
  s.w.step(5);
  // Makes sure the start clip is still running; were it over already, the presses below would be
  // allowed and would prove nothing.
  ASSERT_FALSE(s.screen->readyForNextStep);
  s.pressA();
  hv::PointerEventData tap;
  s.screen->onPointerDown(tap);
  EXPECT_EQ(s.playing(), Screen::kStartClip);
  ASSERT_TRUE(s.waitReady());
  // The number is 1 while the first step is shown, so it counts the steps shown so far and is no
  // index from 0.
  EXPECT_EQ(s.screen->dynamicStepNumber, 1);
  // A tap, the submit key, the interaction key and the south button in the same frame: one step.
  s.devices().setGamepadConnected(0, true);
  s.devices().setGamepadButton(0, hv::GamepadButton::South, true);
  s.devices().setKey(hv::Key::Enter, true);
  s.devices().setKey(hv::Key::Q, true);
  // The pointer press reaches the screen directly, while the button and the keys are read in the
  // step after it. The number must go from 1 to 2; if the two ways each moved on, it would reach
  // 3.
  s.screen->onPointerDown(tap);
  s.w.step();
  // Lets go of everything, so that the part about the held key starts with no other key down.
  s.devices().releaseAll();
  ASSERT_TRUE(s.waitReady());
  EXPECT_EQ(s.screen->dynamicStepNumber, 2);
  EXPECT_EQ(s.text(), nameOf(Step::CorpseDiscovery));
  // A key held down across the ready state does not go on again by itself.
  s.devices().setKey(hv::Key::Space, true);
  // Pressing Space while the screen is ready goes on to step 3. The key then stays down through
  // the fade and three ready frames; if it counted again, the end clip would start and
  // readyForNextStep would be false.
  s.w.step();
  ASSERT_TRUE(s.waitReady());
  s.w.step(3);
  EXPECT_TRUE(s.screen->readyForNextStep);
  EXPECT_EQ(s.screen->dynamicStepNumber, 3);
}

TEST(InvestigationScreen, EachKeyOfTheInputGoesOnAsAPointerPressDoes) {
  struct Case {
    const char* name;
    // Called with true to press and with false to release, so each row can also do its own
    // preparation, such as connecting a gamepad.
    std::function<void(hv::InputDevices&, bool)> hold;
  };
  const std::vector<Case> cases = {
      {"enter", [](hv::InputDevices& d, bool down) { d.setKey(hv::Key::Enter, down); }},
      {"space", [](hv::InputDevices& d, bool down) { d.setKey(hv::Key::Space, down); }},
      {"interaction", [](hv::InputDevices& d, bool down) { d.setKey(hv::Key::Q, down); }},
      {"gamepad A", [](hv::InputDevices& d, bool down) {
         // Uses gamepad 1 where the other tests use 0, so going on is not tied to the first
         // gamepad.
         d.setGamepadConnected(1, true);
         d.setGamepadButton(1, hv::GamepadButton::South, down);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenWorld s;
    ASSERT_NE(s.screen, nullptr);
    s.screen->Init({Step::Arrival, Step::PoliceConclusion}, s.staging());
    // Needed before the press, since presses during the start clip are ignored.
    ASSERT_TRUE(s.waitReady());
    c.hold(s.devices(), true);
    s.w.step();
    c.hold(s.devices(), false);
    EXPECT_FALSE(s.screen->readyForNextStep);
    EXPECT_EQ(s.playing(), Screen::kFadeClip);
  }
}

// Walks through eight steps in one play. Each row checks that its own objects stand on the set and
// that those of the step before are back at the origin, so the rows depend on their order and
// cannot be run alone.
TEST(InvestigationScreen, StagingPlacesEachStepsObjectsAndPutsBackTheLastOnes) {
  ScreenWorld s;
  ASSERT_NE(s.screen, nullptr);
  InvestigationResults r;
  r.corpseFound = true;
  r.weaponFound = true;
  r.framedCharacterWeaponFound = true;
  r.accusedByAPerson = r.accusedByMultiplePeople = true;
  // Seven witnesses for five places on the set, to show what happens to those who do not fit.
  r.numberOfWitnesses = 7;
  InvestigationStaging staging = s.staging(r);
  staging.securityLevel = 2;
  hv::GameObject* weapon = s.w.make("Knife");
  staging.foundWeapon = weapon->ref();
  std::vector<hv::GameObject*> witnesses;
  for (int i = 0; i < 7; ++i) {
    witnesses.push_back(s.w.make("Witness" + std::to_string(i)));
    // Puts the witnesses at x = 10 to 16, away from the origin, so that one who was never moved
    // can be told from one who was put back.
    witnesses.back()->transform().setPosition({10.0f + i, 0, 0});
    staging.witnessModels.push_back(witnesses.back()->ref());
  }
  hv::GameObject* placeholder = s.w.make("FoundWeaponPlaceholder");
  placeholder->transform().setPosition({-775.4f, 545.55f, 0.4f});
  // The weapon is hung under this object when it is shown, so the test sets its own and knows the
  // exact place to expect.
  s.screen->foundWeaponPlaceholder = placeholder->ref();
  // The steps must be in the same order as the rows below. The last argument assigns the prepared
  // staging to a temporary, so Init gets the weapon, the witnesses and the results, while the test
  // keeps its own staging for the checks.
  s.screen->Init({Step::Arrival, Step::CorpseDiscovery, Step::FramedCharacterWeaponDiscovery, Step::WeaponDiscovery,
                  Step::PlayerDetectedByCamera, Step::PlayerDetectedByMetalDetector, Step::WitnessAccusation, Step::PoliceConclusion},
                 s.staging(r) = staging);
  const VisualObjectsReferences& v = s.screen->visualObjectsReferences;
  // The checks below go through these references without asking again, so a missing one has to
  // stop the test here.
  ASSERT_TRUE(v.policemanOne.alive() && v.policemanTwo.alive() && v.policemanThree.alive());
  ASSERT_TRUE(v.crimeContour.alive() && v.framedCharBag.alive() && v.surveillanceCam.alive() && v.metalDetector.alive());
  auto at = [](const hv::Ref<hv::GameObject>& g) { return g->transform().position(); };
  auto near = [](hv::Vec3 a, hv::Vec3 b) { return (a - b).length() < 1e-3f; };
  auto state = [](const hv::Ref<hv::GameObject>& g) {
    hv::Animator* a = g->getComponentInChildren<hv::Animator>(true);
    // A missing animator gives a text that matches no state, so the check fails with a readable
    // message and not on a null pointer.
    return a ? a->currentState().name : std::string("no animator");
  };
  // The place where objects are put back, whatever position they had before they were shown.
  const hv::Vec3 origin{};
  struct Row {
    Step step;
    std::function<void()> check;
  };
  const std::vector<Row> rows = {
      {Step::Arrival,
       [&] {
         EXPECT_TRUE(near(at(v.policemanOne), S::kArrivalP1));
         EXPECT_TRUE(near(at(v.policemanThree), S::kArrivalP3));
         EXPECT_EQ(state(v.policemanTwo), Screen::kWalk);
         EXPECT_TRUE(near(at(v.crimeContour), origin));
       }},
      {Step::CorpseDiscovery,
       [&] {
         EXPECT_TRUE(near(at(v.crimeContour), S::kCrimeContour));
         EXPECT_TRUE(near(at(v.policemanOne), origin));
       }},
      {Step::FramedCharacterWeaponDiscovery,
       [&] {
         EXPECT_TRUE(near(at(v.framedCharBag), S::kFramedBag));
         EXPECT_TRUE(near(at(v.crimeContour), origin));
       }},
      {Step::WeaponDiscovery,
       [&] {
         EXPECT_EQ(weapon->transform().parent(), &placeholder->transform());
         EXPECT_TRUE(near(at(staging.foundWeapon), placeholder->transform().position()));
         EXPECT_TRUE(near(at(v.framedCharBag), origin));
       }},
      {Step::PlayerDetectedByCamera,
       [&] {
         EXPECT_TRUE(near(at(v.surveillanceCam), S::kCameraProp));
         // The weapon has to leave the placeholder as well as the set; still hanging under it, it
         // would go along with the placeholder's later moves.
         EXPECT_EQ(weapon->transform().parent(), nullptr);
         EXPECT_TRUE(near(weapon->transform().position(), origin));
       }},
      {Step::PlayerDetectedByMetalDetector,
       [&] {
         EXPECT_TRUE(near(at(v.metalDetector), S::kDetectorProp));
         EXPECT_TRUE(near(at(v.surveillanceCam), origin));
       }},
      {Step::WitnessAccusation,
       [&] {
         EXPECT_TRUE(near(at(v.policemanTwo), S::kAccusationP2));
         EXPECT_EQ(state(v.policemanThree), Screen::kIdle);
         for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(witnesses[i]->transform().position(), S::kWitnesses[i])) << i;
         // Only five stand on the set: the sixth and seventh stay where they were.
         EXPECT_TRUE(near(witnesses[5]->transform().position(), {15, 0, 0}));
         EXPECT_TRUE(near(witnesses[6]->transform().position(), {16, 0, 0}));
         EXPECT_TRUE(near(at(v.metalDetector), origin));
       }},
      {Step::PoliceConclusion,
       [&] {
         // Neither arrested nor framed, nor a puppet: the policemen walk off.
         EXPECT_TRUE(near(at(v.policemanThree), S::kOutgoP3));
         EXPECT_EQ(state(v.policemanOne), Screen::kWalk);
         // They are put back to the origin and not to their old places at x = 10 to 14.
         for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(witnesses[i]->transform().position(), origin)) << i;
       }},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(nameOf(rows[i].step));
    // The first step is staged by Init, so seven presses lead through eight rows.
    if (i > 0) s.pressA();
    ASSERT_TRUE(s.waitReady());
    EXPECT_EQ(s.text(), nameOf(rows[i].step));
    rows[i].check();
  }
}

TEST(InvestigationScreen, AStepItCannotShowWritesError) {
  ScreenWorld s;
  ASSERT_NE(s.screen, nullptr);
  // The staging is set without Init, as StepText needs no running clip to be asked.
  s.screen->staging = s.staging();
  // The staging's own text function would answer "step 16" here. Getting the error text shows that
  // such a number is turned away before that function's answer is used.
  EXPECT_EQ(s.screen->StepText(static_cast<Step>(16)), Screen::kErrorText);
  EXPECT_EQ(s.screen->StepText(static_cast<Step>(-1)), Screen::kErrorText);
  // An arrest with nobody to take.
  EXPECT_EQ(s.screen->StepText(Step::Arrest), Screen::kErrorText);
  // The step stays the same and the result alone changes, so the arrest text depends on
  // playerArrested.
  s.screen->staging.results.playerArrested = true;
  EXPECT_EQ(s.screen->StepText(Step::Arrest), nameOf(Step::Arrest));
}

TEST(InvestigationScreen, AchievementTwentyOneNeedsAReportACorpseAndNoArrest) {
  struct Case {
    bool reported, corpse, arrested, unlocked;
  };
  // The first row meets all three conditions, and each of the others breaks exactly one of them.
  const Case cases[] = {{true, true, false, true},
                        {false, true, false, false},
                        {true, false, false, false},
                        {true, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reported " << c.reported << " corpse " << c.corpse << " arrested " << c.arrested);
    ScreenWorld s;
    ASSERT_NE(s.screen, nullptr);
    GameServices& services = GameServices::of(s.w.engine);
    // Both recorders must be in place before Init, because the check comes straight after it,
    // without a frame in between: the achievement is given in Init and not at the end clip.
    auto achievements = hvtest::record<RecordingAchievements>(services.achievements);
    auto talk = hvtest::record<ReportingConversation>(services.conversation);
    talk->reported = c.reported;
    InvestigationResults r;
    r.corpseFound = c.corpse;
    r.playerArrested = c.arrested;
    s.screen->Init({Step::Arrival}, s.staging(r));
    EXPECT_EQ(achievements->unlocked, c.unlocked ? std::vector<int>{Screen::kAchievementReportedCrime} : std::vector<int>{});
  }
}

TEST(InvestigationScreenInTheSchool, WithoutAnEndOfItsOwnTheScreenSendsThePlayerHomeForTheEvening) {
  hvtest::TestWorld w("investigation-evening");
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  Screen* screen = Screen::Singleton(w.engine);
  ASSERT_NE(screen, nullptr);
  // The investigationEnd callback is left out on purpose, which makes the screen take its own way
  // to the evening.
  InvestigationStaging staging;
  staging.stepText = nameOf;
  screen->Init({Step::Arrival, Step::PoliceConclusion}, staging);
  auto& d = w.engine.system<hv::InputSystem>()->devices();
  d.setGamepadConnected(0, true);
  // Two steps take two presses: the first fades to the conclusion, the second starts the end clip.
  for (int press = 0; press < 2; ++press) {
    for (int f = 0; f < 600 && !screen->readyForNextStep; ++f) w.step();
    ASSERT_TRUE(screen->readyForNextStep) << press;
    d.setGamepadButton(0, hv::GamepadButton::South, true);
    w.step();
    d.setGamepadButton(0, hv::GamepadButton::South, false);
    w.step();
  }
  EXPECT_EQ(screen->screenBackground->playingClip(), Screen::kEndClip);
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(w.engine);
  ASSERT_NE(handler, nullptr);
  // The change of place comes some time after the end clip has started, so the test gives it up to
  // 300 frames and stops as soon as it is there.
  for (int f = 0; f < 300 && handler->currentPlace != GameScript::CurrentPlace::HouseEvening; ++f) w.step();
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseEvening);
}

// The real school: the player's model is staged, the framed-free arrest ends in the game over,
// and the whole play is gone through with the gamepad alone.
TEST(InvestigationScreenInTheSchool, TheArrestedPlayerIsStagedAndTheGameEnds) {
  hvtest::TestWorld w("investigation-school");
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  Screen* screen = Screen::Singleton(w.engine);
  ASSERT_NE(screen, nullptr);
  ThirdPersonCam* player = ThirdPersonCam::Singleton(w.engine);
  ASSERT_TRUE(player && player->GetAnim());
  // The object behind the player's animator; its position is what the staging changes and what the
  // test records.
  hv::GameObject* model = player->GetAnim()->model();
  ASSERT_NE(model, nullptr);
  InvestigationResults r;
  r.playerClothingBloody = true;
  // The results are set by hand, with no evidence gathered in the school. Without playerArrested
  // the Arrest step would have no text of its own.
  r.enoughEvidenceToArrestPlayer = r.playerArrested = true;
  InvestigationStaging staging;
  staging.results = r;
  staging.stepText = nameOf;
  const std::vector<Step> steps = {Step::Arrival,         Step::CorpseDiscovery,  Step::WeaponDiscovery,
                                   Step::PlayerClothingBloody, Step::PoliceConclusion, Step::Arrest};
  screen->Init(steps, staging);
  auto& d = w.engine.system<hv::InputSystem>()->devices();
  d.setGamepadConnected(0, true);
  std::vector<hv::Vec3> modelAt;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (int f = 0; f < 600 && !screen->readyForNextStep; ++f) w.step();
    ASSERT_TRUE(screen->readyForNextStep) << i;
    // Taken while the step is ready and before the press that leaves it, so modelAt[i] belongs to
    // steps[i].
    modelAt.push_back(model->transform().position());
    d.setGamepadButton(0, hv::GamepadButton::South, true);
    w.step();
    d.setGamepadButton(0, hv::GamepadButton::South, false);
    w.step();
  }
  auto near = [](hv::Vec3 a, hv::Vec3 b) { return (a - b).length() < 1e-3f; };
  EXPECT_TRUE(near(modelAt[3], S::kAccusedSpot));
  // The model stays on the accused spot through the conclusion and is moved once more for the
  // arrest, from index 4 to 5.
  EXPECT_TRUE(near(modelAt[4], S::kAccusedSpot));
  EXPECT_TRUE(near(modelAt[5], S::kArrested));
  // The sixth press ends the play. With the player arrested it starts the game over clip, where
  // the tests without an arrest get the ordinary end clip.
  EXPECT_EQ(screen->screenBackground->playingClip(), Screen::kEndGameoverClip);
  for (int f = 0; f < 300 && !hub->DayHasEnded(); ++f) w.step();
  EXPECT_TRUE(hub->DayHasEnded());
  // The screen has to switch itself off at the end, or it would stay in front of whatever follows.
  EXPECT_FALSE(screen->gameObject().activeSelf());
}

}  // namespace
