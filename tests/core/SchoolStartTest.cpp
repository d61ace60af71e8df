/*
 * Drives the game from its menu scene into a school day and checks who is there, which flags they
 * carry and how the day ends when the senpai sees a crime. The fixture loads the menu and takes
 * the handler from it; a test then writes the day's settings into that handler and calls start,
 * which steps the world until the hub has entered the school. From there the checks read the hub's
 * lists and references. The settings have to be in place before start, because the spawning they
 * steer happens while it runs. The last test skips the fixture and goes through the registered
 * startup hook instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "platform/nav/NavigationSystem.h"
#include "core/StudentMapIconScript.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/FreeLookCameraLink.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/camera/CameraBrain.h"
#include "ui/TipScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Backend.h"
#include "support/TestWorld.h"

namespace {

// SetUp stops at the menu on purpose: the handler is live by then but no day has begun, so each
// test can still change what the day is built from. The hub stays null until start has found it.
struct SchoolWorld : ::testing::Test {
  hvtest::TestWorld w{"school"};
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  void SetUp() override {
    ASSERT_TRUE(w.engine.loadScene("MainMenuAlt"));
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
  }
  void start(const std::string& character) {
    ASSERT_TRUE(handler->StartNewGame(character));
    // Entering the school takes several frames, so the world is stepped up to 100 times. A hub
    // counts only once its sceneEntries is above zero, and the loop ends on the first frame where
    // that holds.
    for (int i = 0; i < 100 && !hub; ++i) {
      w.step();
      auto* h = GameScript::Singleton(w.engine);
      if (h && h->sceneEntries > 0) hub = h;
    }
    ASSERT_NE(hub, nullptr);
  }
  bool spawned(const std::string& name, const std::vector<hv::Ref<Interactable>>& list) {
    // The live check comes first because the name is read through the reference; an entry whose
    // object is gone counts as not spawned.
    return std::any_of(list.begin(), list.end(), [&](auto& r) { return r.live() && r->npc->npcName == name; });
  }
};

TEST_F(SchoolWorld, the_day_spawns_staff_story_characters_and_students_by_the_rules) {
  // The dead list mixes the cases the rules tell apart: a staff member who comes anyway, a teacher
  // and students who do not. It is filled before start so that the spawning sees it.
  handler->deadstudentsList = {"Hollis Varnadine", "Gorwin Achterberg", "Cassia Wendt", "Mirel Castwell"};
  handler->currentRival = "Wenna Ostrav";
  start("Yselde Dornquist");
  // The staff member who is not a teacher comes every day, dead or not; a dead teacher does not.
  EXPECT_TRUE(spawned("Hollis Varnadine", hub->listofnpcs));
  EXPECT_FALSE(spawned("Hollis Varnadine", hub->teacherslist));
  EXPECT_FALSE(spawned("Gorwin Achterberg", hub->listofnpcs));
  EXPECT_TRUE(spawned("Balstrom Olvenka", hub->teacherslist));
  // The player's own character and the dead stay away.
  EXPECT_FALSE(spawned("Yselde Dornquist", hub->listofnpcs));
  EXPECT_FALSE(spawned("Mirel Castwell", hub->listofnpcs));
  EXPECT_FALSE(spawned("Cassia Wendt", hub->listofnpcs));
  EXPECT_TRUE(spawned("Idrina Havercroft", hub->listOfNpcsExcludingTeachers));
  // The blind student is neither a candidate rival nor a living female student.
  EXPECT_TRUE(spawned("Maelis Orrin", hub->listofnpcs));
  EXPECT_FALSE(spawned("Maelis Orrin", hub->listOfNpcsExcludingTeachers));
  EXPECT_FALSE(spawned("Maelis Orrin", hub->aliveFemaleStudents));
  EXPECT_TRUE(spawned("Tamsin Leor", hub->aliveFemaleStudents));
  // This has to be an ASSERT, since the next line reads the name through the reference.
  ASSERT_TRUE(hub->rival.live());
  EXPECT_EQ(hub->rival->npc->npcName, "Wenna Ostrav");
  for (auto& r : hub->listofnpcs) {
    ASSERT_TRUE(r.live());
    EXPECT_EQ(r->gameObject().name(), r->npc->npcName);
    EXPECT_EQ(r->gameObject().tag(), "NPC");
    EXPECT_EQ(r->gameObject().layer(), GameScript::kNPCLayer);
    // Compares the flag with membership of teacherslist for each NPC, so it fails both for a
    // teacher without the flag and for a flagged NPC outside the list.
    EXPECT_EQ(r->isATeacher, spawned(r->npc->npcName, hub->teacherslist));
    ASSERT_TRUE(r->soundSource.live());
    EXPECT_EQ(r->soundSource->spatialBlend, 1.0f);
    EXPECT_EQ(r->soundSource->maxDistance, 8.0f);
  }
  // Students know the teachers they may run to.
  auto* student = w.engine.find("Tamsin Leor")->getComponent<Interactable>();
  EXPECT_EQ(student->teachers.size(), hub->teacherslist.size());
}

TEST_F(SchoolWorld, relationships_carried_by_the_handler_are_applied) {
  // The stored numbers become relationships as follows: 1 gives Positive, 2 gives Negative, and 7,
  // which matches neither, ends as Neutral.
  handler->relationshipDatas = {{"Bodric Tamsk", 1}, {"Ilvar Nemby", 2}, {"Pell Sturrock", 7}};
  start("Lirette Quenby");
  EXPECT_EQ(w.engine.find("Bodric Tamsk")->getComponent<Interactable>()->relationship, Interactable::Relationship::Positive);
  EXPECT_EQ(w.engine.find("Ilvar Nemby")->getComponent<Interactable>()->relationship, Interactable::Relationship::Negative);
  EXPECT_EQ(w.engine.find("Pell Sturrock")->getComponent<Interactable>()->relationship, Interactable::Relationship::Neutral);
}

// The senpai is marked on Yandere days only, and then exactly one NPC is him: the hub, the
// interaction and the player controller all point at him, the phone's map shows him and the
// player can walk to where he is.
TEST_F(SchoolWorld, on_a_yandere_day_exactly_one_npc_is_the_senpai_and_the_player_can_walk_to_him) {
  handler->gameMode = GameScript::GameMode::Yandere;
  handler->dayCount = 2;
  start("Lirette Quenby");
  w.step(120);
  std::vector<Interactable*> marked;
  for (auto& r : hub->listofnpcs)
    if (r.live() && r->isSenpai) marked.push_back(r.live());
  // The count is asserted before front() is called, because front() on an empty vector is
  // undefined.
  ASSERT_EQ(marked.size(), 1u);
  Interactable* senpai = marked.front();
  EXPECT_EQ(senpai->npc->npcName, GameScript::kSenpaiName);
  EXPECT_EQ(hub->senpai.live(), senpai);
  EXPECT_EQ(hub->GetSenpai(), senpai);
  ASSERT_TRUE(hub->interactionScript.live() && hub->playerscript.live());
  EXPECT_EQ(hub->interactionScript->currentSenpai.get(), senpai);
  EXPECT_EQ(hub->playerscript->senpaiTransform.get(), &senpai->gameObject());
  EXPECT_TRUE(senpai->gameObject().activeInHierarchy());
  EXPECT_TRUE(senpai->animatedModel.live());
  EXPECT_TRUE(std::any_of(hub->studentMapIcons.begin(), hub->studentMapIcons.end(),
                          [&](auto& icon) { return icon.live() && icon->npc == senpai->npc; }));
  auto* nav = w.engine.system<hv::NavigationSystem>();
  ASSERT_NE(nav, nullptr);
  // Neither character needs to stand exactly on the navigation data, so both positions are sampled
  // first. A sample can come back empty, which is why both are asserted before they are
  // dereferenced.
  auto from = nav->samplePosition(hub->player->transform().position(), 2.0f);
  auto to = nav->samplePosition(senpai->transform().position(), 2.0f);
  ASSERT_TRUE(from && to);
  EXPECT_TRUE(nav->isReachable(*from, *to));
}

TEST_F(SchoolWorld, on_a_yangire_day_nobody_is_the_senpai) {
  handler->gameMode = GameScript::GameMode::Yangire;
  handler->dayCount = 2;
  start("Lirette Quenby");
  w.step(30);
  // The name after << is evaluated only when the check fails, and it can fail only for a live NPC,
  // so a dead reference is not followed here.
  for (auto& r : hub->listofnpcs) EXPECT_FALSE(r.live() && r->isSenpai) << r->npc->npcName;
  EXPECT_FALSE(hub->senpai.live());
  ASSERT_TRUE(hub->playerscript.live());
  EXPECT_FALSE(hub->playerscript->senpaiTransform.live());
}

// Keeps the ids in the order they are granted, so a test can check both which achievement came and
// that it came once.
struct SenpaiGrants : Achievements {
  std::vector<int> ids;
  void addAchievement(int id) override { ids.push_back(id); }
};

// The senpai seeing a crime ends the day once: the camera turns to his head, the tip with the
// restart comes 3.5 s later, and a second crime changes nothing.
TEST_F(SchoolWorld, the_senpai_seeing_a_crime_turns_the_camera_to_him_and_ends_the_day_once) {
  handler->gameMode = GameScript::GameMode::Yandere;
  handler->dayCount = 2;
  start("Lirette Quenby");
  w.step(30);
  GameServices& s = GameServices::of(w.engine);
  // The recorders go in before the crime is reported, because the achievement, the ad and the
  // cutscene switch all come during that call.
  auto grants = hvtest::record<SenpaiGrants>(s.achievements);
  int rewardedAds = 0;
  auto ads = hvtest::record<hvtest::WatchedAds>(s.ads);
  ads->onRewardedAd = [&] { rewardedAds++; };
  std::vector<bool> cutscene;
  auto menu = hvtest::record<hvtest::WatchedPauseMenu>(s.pauseMenu);
  menu->onCutsceneMode = [&](bool v) { cutscene.push_back(v); };
  Interactable* senpai = hub->GetSenpai();
  ASSERT_NE(senpai, nullptr);
  ThirdPersonCam* controller = hub->playerscript.live();
  ASSERT_NE(controller, nullptr);
  auto* orbit = dynamic_cast<FreeLookCameraLink*>(controller->cameraa.get());
  ASSERT_TRUE(orbit && orbit->camera());
  TipScript* tip = hub->tipScript.live();
  ASSERT_NE(tip, nullptr);

  // No step lies between this call and the checks up to the camera blend, so all of those effects
  // have to happen inside the call itself and not on a later frame.
  s.witnesses->onSenpaiDetection();
  EXPECT_TRUE(hub->heartbroken);
  EXPECT_EQ(grants->ids, std::vector<int>{GameScript::kSenpaiSawCrimeAchievement});
  EXPECT_EQ(cutscene, std::vector<bool>{true});
  EXPECT_TRUE(controller->halted);
  EXPECT_EQ(rewardedAds, 1);
  // The head is looked up below the animated model by its bone path, and the camera must hold that
  // very transform, not the senpai's root.
  hv::Transform* head = senpai->animatedModel->transform().find(hv::humanoid::kHeadPath);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(orbit->camera()->lookAt(), head);
  auto* brain = hub->cam->getComponent<hv::CameraBrain>();
  ASSERT_NE(brain, nullptr);
  EXPECT_EQ(brain->defaultBlendTime, GameScript::kSenpaiCameraBlend);

  // The tip is due 3.5 s after the first crime. At 3.3 s it must still be hidden, and the second
  // crime is reported at that moment. The 24 steps after it lead to 3.7 s, where the tip must
  // show; had the second report restarted the wait, it would come only at 6.8 s.
  w.step(198);  // 3.3 s
  EXPECT_FALSE(tip->isOnScreen);
  s.witnesses->onSenpaiDetection();
  w.step(24);
  ASSERT_TRUE(tip->isOnScreen);
  EXPECT_EQ(tip->shownText(), hub->LocString("SenpaiSawPlayerCrime", {hub->playerName}));
  EXPECT_EQ(tip->buttonTask, TipScript::ButtonTask::RestartGame);
  // The second crime, seen while the first played, started nothing of its own.
  w.step(240);
  // The 240 steps before this add 4 s and reach 7.7 s, past the 6.8 s at which a second run would
  // have shown its own results. The counts must still be those of the first crime.
  EXPECT_EQ(grants->ids.size(), 1u);
  EXPECT_EQ(rewardedAds, 1);
  EXPECT_EQ(cutscene.size(), 1u);
}

TEST(Startup, headless_start_enters_a_school_day_and_the_clock_runs) {
  hvtest::TestWorld w("startup");
  auto& hook = hv::StartupRegistry::hook();
  ASSERT_TRUE(hook);
  hook(w.engine);
  // Runs 630 frames of a sixtieth of a second, 10.5 s in all, which has to cover both the way into
  // the school and some running of the clock.
  w.engine.stepFrames(60 * 10 + 30, 1.0 / 60.0);
  EXPECT_EQ(w.engine.activeScene().name(), "Game 1");
  GameScript* hub = GameScript::Singleton(w.engine);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->enteredBy, "StartNewGame");
  EXPECT_EQ(hub->sceneEntries, 1);
  ASSERT_TRUE(hub->gameTimeScript.live());
  EXPECT_GE(hub->gameTimeScript->worldTime, 809);
  std::string status;
  // Joins the status fields into one line, so the checks below search for a fragment and do not
  // depend on the order of the fields. A failure prints the whole line.
  for (auto& f : hv::StatusRegistry::fields()) status += f(w.engine) + " ";
  EXPECT_NE(status.find("clock=08"), std::string::npos) << status;
  EXPECT_NE(status.find("npcs_in_school=24"), std::string::npos) << status;
  EXPECT_NE(status.find("npcs_dead=0"), std::string::npos) << status;
}

}  // namespace
