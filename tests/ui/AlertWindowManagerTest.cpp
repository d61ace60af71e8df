/*
 * Checks how hints are handed to the pop-up windows, how long they stay and what they say. Most
 * tests raise hints through the AlertWindowManager and then read the windows' text, timer, alpha
 * and enabled state, with alertWindowInteger telling which window comes next. The countdown runs
 * on game time, so tests change the time scale to hold or hurry it. The scene tests check that the
 * manager found after a load belongs to the new scene, since the one left behind is destroyed with
 * its windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HintWorld.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/core/Scene.h"

namespace {

using Hint = AlertWindow::HintText;
using Sound = AlertWindow::HeardSound;
using hvtest::HintWorld;

// The index names the window the next hint takes, so the four hints go to windows 0, 1, 2 and 0
// again, and the index ends at 1.
TEST(AlertWindowManager, four_hints_in_one_frame_rotate_over_three_windows_and_the_fourth_restarts_the_oldest) {
  HintWorld w;
  ASSERT_EQ(w.hints->alertWindows.size(), 3u);
  w.hints->ShowWindow(Hint::PoliceCalled);
  // Ages window 0 by a second; without that its full timer further down would not prove that the
  // fourth hint restarted it.
  w.seconds(1.0);
  w.hints->ShowWindow(Hint::SomeoneCanSee);
  w.hints->ShowWindow(Hint::ItemHidden);
  w.hints->ShowWindow(Hint::LeftFingerprints);

  EXPECT_EQ(w.window(0).shownText(), w.hintText("LeftFingerprints"));
  EXPECT_FLOAT_EQ(w.window(0).timer, AlertWindow::kShowSeconds);
  EXPECT_EQ(w.window(1).shownText(), w.hintText("SomeoneCanSee"));
  EXPECT_EQ(w.window(2).shownText(), w.hintText("ItemHidden"));
  EXPECT_EQ(w.hints->alertWindowInteger, 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.window(i).enabled()) << i;

  // Moving the rotation on by hand skips window 1 for the next hint.
  w.hints->NextAlertWindow();
  w.hints->ShowWindow(Hint::DoorClosed);
  EXPECT_EQ(w.window(2).shownText(), w.hintText("DoorClosed"));
  EXPECT_EQ(w.window(1).shownText(), w.hintText("SomeoneCanSee"));
  // By hand the index went from 1 to 2, the hint took window 2, and the step after it wraps round
  // to 0.
  EXPECT_EQ(w.hints->alertWindowInteger, 0);
}

TEST(AlertWindow, a_hint_lives_three_seconds_of_game_time_and_fades_only_in_its_last_second) {
  HintWorld w;
  w.hints->ShowWindow(Hint::QuestCompleted);
  AlertWindow& win = w.window(0);
  EXPECT_FLOAT_EQ(w.alpha(0), 0.0f);
  EXPECT_EQ(win.anim->playingClip(), "AlertWindow_Show");
  // The presenting clip brings the window in; the countdown leaves the alpha to it until the
  // last second.
  w.seconds(0.5);
  EXPECT_NEAR(win.timer, 2.5f, 1e-3);
  EXPECT_FLOAT_EQ(w.alpha(0), 1.0f);
  // A value neither the clip nor the fade would leave: if the countdown wrote the alpha between
  // 2.5 and 2.0 seconds left, 0.8 would be gone.
  win.windowCanvasGroup->alpha = 0.8f;
  w.seconds(0.5);
  EXPECT_FLOAT_EQ(w.alpha(0), 0.8f);

  // The pause menu or a tip window holds time at 0: the hint stands still.
  w.engine.setTimeScale(0);
  w.seconds(10);
  EXPECT_NEAR(win.timer, 2.0f, 1e-3);
  EXPECT_TRUE(win.enabled());
  w.engine.setTimeScale(1);

  // 2.0 less 1.5 leaves half a second, and within the last second the alpha equals the seconds
  // left.
  w.seconds(1.5);
  EXPECT_NEAR(win.timer, 0.5f, 1e-3);
  EXPECT_NEAR(w.alpha(0), 0.5f, 1e-3);
  EXPECT_TRUE(win.enabled());
  w.seconds(0.55);
  EXPECT_FALSE(win.enabled());
  EXPECT_NEAR(w.alpha(0), 0.0f, 1e-6);
  // The last frame may step past the end of the countdown; the alpha must stop at 0 and not follow
  // the timer below it.
  EXPECT_GE(w.alpha(0), 0.0f);
  EXPECT_EQ(win.shownText(), w.hintText("QuestCompleted"));

  // Skip time runs four times as fast.
  w.hints->ShowWindow(Hint::Ad);
  // The first hint left the index at 1, so these four take windows 1, 2, 0 and 1: the third is the
  // one that wakes the window under test.
  w.hints->ShowWindow(Hint::Ad);
  w.hints->ShowWindow(Hint::Ad);
  w.hints->ShowWindow(Hint::Ad);
  w.engine.setTimeScale(4);
  // 0.76 seconds at four times the speed are 3.04 seconds of game time, just past the three a hint
  // lives.
  w.seconds(0.76);
  EXPECT_FALSE(win.enabled());
}

TEST(AlertWindow, a_hint_raised_while_time_stands_still_keeps_its_full_three_seconds) {
  HintWorld w;
  w.engine.setTimeScale(0);
  w.hints->ShowWindow(Hint::ClassTime);
  w.seconds(5);
  EXPECT_FLOAT_EQ(w.window(0).timer, AlertWindow::kShowSeconds);
  w.engine.setTimeScale(1);
  // 2.9 and then 3.1 seconds after time resumes enclose the end; any countdown during the
  // standstill would close the window before the first check.
  w.seconds(2.9);
  EXPECT_TRUE(w.window(0).enabled());
  w.seconds(0.2);
  EXPECT_FALSE(w.window(0).enabled());
}

TEST(AlertWindowManager, every_hint_number_shows_its_own_text_and_the_reserved_ones_show_nothing) {
  HintWorld w;
  hvtest::LogCounter warnings(hv::LogLevel::Warning);
  std::vector<std::string> seen;
  for (int n = -1; n <= AlertWindow::kLastHintNumber + 1; ++n) {
    for (int i = 0; i < 3; ++i) {
      // Clears what the previous number left, so that an old text or a window still open cannot
      // pass for this hint's.
      w.window(i).DisableSelf();
      w.window(i).text->setText("");
    }
    // Read before the call, because showing a hint moves the index on to the next window.
    int before = w.hints->alertWindowInteger;
    w.hints->ShowWindow(static_cast<HintText>(n));
    AlertWindow& used = w.window(before);
    bool reserved = n == 13 || n == 14 || n == 19 || n < 0 || n > 25;
    if (reserved) {
      EXPECT_EQ(w.hints->alertWindowInteger, before) << "hint " << n << " used a window";
      for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.window(i).enabled()) << "hint " << n;
      continue;
    }
    EXPECT_TRUE(used.enabled()) << n;
    EXPECT_FALSE(used.shownText().empty()) << n;
    seen.push_back(used.shownText());
  }
  // Two reserved numbers and the two out of range were warned about; no text fell back to its key.
  EXPECT_EQ(warnings.count, 5);
  // Numbers 0 to 25 are 26, less the reserved 13, 14 and 19. Those three together with -1 and 26
  // make the five warnings.
  EXPECT_EQ(seen.size(), 23u);
  EXPECT_EQ(seen[2], "Elevator is busy");
  std::vector<std::string> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "two hints share a text";
}

struct HeardCase {
  Sound sound;
  std::string expected;  // empty: no pop-up
};

TEST(AlertWindowManager, heard_sounds_name_the_npc_and_a_scream_puts_the_name_into_its_sentence) {
  HintWorld w;
  const std::vector<HeardCase> cases = {
      {Sound::StrangeSound, "Mina Ostrova " + w.hintText("HeardASound")},
      {Sound::Giggle, "Mina Ostrova " + w.hintText("HeardAGiggle")},
      {Sound::Laugh, "Mina Ostrova " + w.hintText("HeardACrazyLaugh")},
      {Sound::Scream, "Mina Ostrova heard a scream!"},
      {Sound::MetalDetector, ""},
      {Sound::ThrownItem, ""},
  };
  for (const HeardCase& c : cases) {
    // Each case starts from an empty window 0, so a sound without a pop-up shows as an empty text
    // and an index still at 0.
    w.window(0).text->setText("");
    w.hints->alertWindowInteger = 0;
    w.hints->ShowWindowOnHeardSound("Mina Ostrova", c.sound);
    EXPECT_EQ(w.window(0).shownText(), c.expected) << static_cast<int>(c.sound);
    EXPECT_EQ(w.hints->alertWindowInteger, c.expected.empty() ? 0 : 1) << static_cast<int>(c.sound);
  }
}

TEST(AlertWindowManager, an_npc_that_noticed_a_body_or_blood_is_named_in_front_of_the_text) {
  HintWorld w;
  w.hints->ShowWindow(std::string("Kaito Renn"), true);
  w.hints->ShowWindow(std::string("Kaito Renn"), false);
  EXPECT_EQ(w.window(0).shownText(), "Kaito Renn " + w.hintText("FoundCorpse"));
  EXPECT_EQ(w.window(1).shownText(), "Kaito Renn " + w.hintText("FoundBlood"));
}

TEST(AlertWindow, scene_events_refresh_the_timer_and_put_the_window_to_rest) {
  HintWorld w;
  w.hints->ShowWindow(Hint::SaveLoaded);
  w.seconds(2.0);
  // The window's methods are reached by name here, so renaming one breaks the scene events at run
  // time and not when compiling.
  w.window(0).gameObject().sendMessage("RefreshTimer");
  EXPECT_FLOAT_EQ(w.window(0).timer, AlertWindow::kShowSeconds);
  EXPECT_EQ(w.window(0).shownText(), w.hintText("SaveLoaded"));
  w.window(0).gameObject().sendMessage("DisableSelf");
  EXPECT_FALSE(w.window(0).enabled());
  // An idle window hears the refresh too and shows its last text again.
  EXPECT_TRUE(w.window(0).gameObject().sendMessage("RefreshTimer"));
  EXPECT_TRUE(w.window(0).enabled());
  EXPECT_EQ(w.window(0).shownText(), w.hintText("SaveLoaded"));
}

// Two scenes with their own hint service, as the school and the menu have.
void buildHintScene(hv::Engine& e, hv::Scene&) {
  hv::GameObject* canvas = e.createObject("Canvas");
  canvas->addComponent<hv::Canvas>();
  e.resources().instantiate("UI/HintWindows", &canvas->transform());
}
// Both scenes are built alike, so only the identity of the manager tells them apart.
void buildHintSchool(hv::Engine& e, hv::Scene& s) { buildHintScene(e, s); }
void buildHintMenu(hv::Engine& e, hv::Scene& s) { buildHintScene(e, s); }
HV_REGISTER_SCENE("HintsTestSchool", buildHintSchool);
HV_REGISTER_SCENE("HintsTestMenu", buildHintMenu);

TEST(AlertWindowManager, the_menu_finds_its_own_service_for_the_error_of_a_failed_load) {
  hvtest::UiWorld w("hints-menu");
  ASSERT_TRUE(w.engine.loadScene("HintsTestSchool"));
  AlertWindowManager* school = AlertWindowManager::Singleton(w.engine);
  ASSERT_NE(school, nullptr);
  // The reference can be asked whether the manager still lives after the load; the plain pointer
  // may then only be compared.
  hv::Ref<AlertWindowManager> schoolRef = hv::refOf(school);
  school->ShowWindow(AlertWindow::HintText::PoliceCalled);

  // The failed load returns to the menu; once the menu is built the error is raised there.
  w.engine.setTimeScale(0);
  auto load = w.engine.loadSceneAsync("HintsTestMenu");
  ASSERT_TRUE(load);
  while (!load->isDone()) w.step();
  w.engine.setTimeScale(1);
  EXPECT_FALSE(schoolRef.alive());
  AlertWindowManager* menu = AlertWindowManager::Singleton(w.engine);
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu, school);
  menu->ShowWindow(HintText::Error);
  AlertWindow& win = *menu->alertWindows[0].get();
  EXPECT_EQ(win.shownText(), w.engine.localization().get("AlertWindow", "Error"));
  // Sixty steps take one second off the three; 125 more make 185, a little past the 180 that end
  // the hint.
  w.step(60);
  EXPECT_TRUE(win.enabled());
  EXPECT_NEAR(win.timer, 2.0f, 1e-3);
  w.step(125);
  EXPECT_FALSE(win.enabled());
}

TEST(AlertWindowManager, a_scene_built_without_a_service_answers_none_until_one_is_placed_for_the_core) {
  hvtest::UiWorld w("hints-none");
  hv::GameObject* canvas = &w.canvas("Canvas")->gameObject();
  // Looking the manager up does not create one. EnsureInScene does, under the canvas already
  // there, and a second call returns the same manager instead of adding another.
  EXPECT_EQ(AlertWindowManager::Singleton(w.engine), nullptr);
  AlertWindowManager* placed = AlertWindowManager::EnsureInScene(w.engine);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->transform().parent(), &canvas->transform());
  EXPECT_EQ(AlertWindowManager::Singleton(w.engine), placed);
  EXPECT_EQ(AlertWindowManager::EnsureInScene(w.engine), placed);
  placed->ShowWindow(HintText::Error);
  EXPECT_EQ(placed->alertWindows[0]->shownText(), w.engine.localization().get("AlertWindow", "Error"));
}

}  // namespace

namespace {

// An NPC as the hub spawns it: its definition carries the name the hints show.
Interactable* npcNamed(hv::Engine& e, const std::string& name) {
  auto def = std::make_shared<NPCScript>();
  def->npcName = name;
  // The object's name differs from the definition's, so a hint that took its name from the object
  // would show the prefix and fail the comparison.
  auto* npc = e.createObject("Student_" + name)->addComponent<Interactable>();
  npc->npc = def;
  return npc;
}

TEST(AlertWindowManager, npcs_are_named_by_their_definition_in_found_and_heard_hints) {
  HintWorld w;
  Interactable* mina = npcNamed(w.engine, "Mina Ostrova");
  w.hints->ShowWindow(*mina, false);
  w.hints->ShowWindowOnHeardSound(*mina, Sound::Scream);
  w.hints->ShowWindowOnHeardSound(*mina, Sound::ThrownItem);
  EXPECT_EQ(w.window(0).shownText(), "Mina Ostrova " + w.hintText("FoundBlood"));
  EXPECT_EQ(w.window(1).shownText(), "Mina Ostrova heard a scream!");
  // The thrown item raised no hint, so only two windows were used.
  EXPECT_EQ(w.hints->alertWindowInteger, 2);
}

TEST(AlertWindowManager, a_failed_load_that_returns_to_the_menu_shows_the_error_there) {
  hvtest::UiWorld w("hints-core");
  ASSERT_TRUE(w.engine.loadScene("MainMenuAlt"));
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(w.engine);
  ASSERT_NE(handler, nullptr);
  w.step();
  // A service cached in the scene being left must not swallow the error.
  AlertWindowManager* before = AlertWindowManager::EnsureInScene(w.engine);
  ASSERT_NE(before, nullptr);
  hv::Ref<AlertWindowManager> beforeRef = hv::refOf(before);
  // The test never sets the scale back itself: the hint can run out in the 200 steps at the end
  // only if the way to the menu restores it.
  w.engine.setTimeScale(0);

  ASSERT_TRUE(handler->LoadMenuScene(true));
  AlertWindowManager* menu = nullptr;
  for (int i = 0; i < 120 && !menu; ++i) {
    w.step();
    AlertWindowManager* m = AlertWindowManager::Singleton(w.engine);
    // Waits for a manager other than the old one whose first window is already open, since the new
    // manager may exist some frames before the error is raised.
    if (m && !beforeRef.is(m) && m->alertWindows[0]->enabled()) menu = m;
  }
  ASSERT_NE(menu, nullptr) << "no error hint in the menu";
  EXPECT_FALSE(beforeRef.alive());
  EXPECT_EQ(menu->alertWindows[0]->shownText(), w.engine.localization().get("AlertWindow", "Error"));
  // The menu runs at normal speed again, so the hint goes away by itself.
  w.step(200);
  EXPECT_FALSE(menu->alertWindows[0]->enabled());
}

}  // namespace
