// The pause menu as a school scene holds it: placed by the scene wiring under the canvas with the
// tip and game-over windows, the hub, the player rig and its hands, and driven by the real keys.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HintWorld.h"
#include "content/wiring/PauseMenuWiring.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "platform/data/Resources.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/input/InputSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/PlayerHands.h"
#include "player/PlayerRig.h"
#include "player/ThirdPersonCam.h"
#include "ui/PauseMenu.h"

namespace {

using Task = TipScript::ButtonTask;

// Puts a phone and a console that only record calls into the game services, builds the hub, the
// player rig and the hands, and lets PauseMenuWiring place the menu among them. The helpers work
// from outside, with key presses and clicks by path, and page() reduces the menu to one word. The
// clock serves as the sign of whether the HUD is shown.
struct PauseWorld : hvtest::HintWorld {
  // The phone as far as the menu asks of it: raised or not, skipping time or not.
  struct TestPhone : Phone {
    bool out = false, skipping = false;
    int toggles = 0, skipEnded = 0;
    bool isOut() override { return out; }
    // Flips out as well as counting, so the menu finds the phone raised when it asks afterwards.
    void togglePhone() override {
      toggles++;
      out = !out;
    }
    bool isSkippingTime() override { return skipping; }
    // Leaves the engine's time scale alone, so a return to normal speed in a test cannot come from
    // this phone.
    void closeSkipTime() override {
      skipping = false;
      skipEnded++;
    }
  };
  struct TestConsole : DeveloperConsole {
    int toggles = 0;
    void toggle() override { toggles++; }
  };
  std::shared_ptr<TestPhone> phone = std::make_shared<TestPhone>();
  std::shared_ptr<TestConsole> console = std::make_shared<TestConsole>();
  GameScript* hub = nullptr;
  ThirdPersonCam* controller = nullptr;
  InteractionScript* hands = nullptr;
  hv::CameraBrain* brain = nullptr;
  hv::FreeLookCamera* orbit = nullptr;
  PauseMenu* menu = nullptr;
  hv::GameObject* clock = nullptr;

  // The base class has already made the canvas, the tip and the game-over screen. The services,
  // the HUD objects, the hub and the hands must exist before the wiring places the menu, as it is
  // placed only once. canLaugh is set before the two frames run, so the menu's first frame already
  // sees it.
  explicit PauseWorld(bool handheld = false, bool canLaugh = true) : HintWorld("pause") {
    if (handheld) engine.environment().deviceClass = hv::DeviceClass::Handheld;
    GameServices& s = GameServices::of(engine);
    s.phone = phone;
    s.console = console;
    clock = make("Clock", &mainCanvas->transform());
    make("PeriodLabel", &mainCanvas->transform());
    hub = make("GameCore")->addComponent<GameScript>();
    hub->tipScript = hv::refOf(tip);
    PlayerRig rig = PlayerRig::assemble(engine, {0, 0, 0});
    controller = rig.controller;
    brain = rig.brain;
    orbit = rig.orbit;
    hands = InstallPlayerHands(*rig.player);
    menu = PauseMenuWiring::place(engine);
    menu->canLaugh = canLaugh;
    step(2);
  }

  // The key is down for one frame and up for the next. Without the release frame a second press
  // would look like the same key still held, and pause() twice in a row would not open and close.
  void press(hv::Key k) {
    hv::InputDevices& d = engine.system<hv::InputSystem>()->devices();
    d.setKey(k, true);
    step();
    d.setKey(k, false);
    step();
  }
  void pause() { press(hv::Key::Escape); }
  // The path starts below ExitMenu. The result says whether the click landed on the button, not
  // whether the menu did what was asked; the frame after it lets the click take effect.
  bool click(const std::string& path) {
    bool landed = driver.click("Canvas/PauseMenu/ExitMenu/" + path);
    step();
    return landed;
  }

  // The settings and saves pages are asked first, so "main" means that neither of them is open.
  // "none" would be a menu that is shown without a page.
  std::string page() const {
    if (!menu->IsShown()) return "closed";
    if (menu->settings->activeSelf()) return "settings";
    if (menu->saves->activeSelf()) return "saves";
    return menu->menu->activeSelf() ? "main" : "none";
  }
  std::string status() const { return menu->saveStatusText->text(); }
  // Looks the sentence up in the same string table and under the same key as the menu, so
  // rewording it breaks no test.
  std::string reason(PauseMenu::SaveRefusal r) { return engine.localization().get(PauseMenu::kStringTable, PauseMenu::RefusalKey(r)); }
};

TEST(PauseMenu, the_pause_key_steps_through_the_pages_and_gives_back_the_speed_the_game_had) {
  // The state named by from is reached through setUp, then the pause key is pressed once; the
  // other fields are what must hold after that press.
  struct Row {
    std::string from;
    std::function<void(PauseWorld&)> setUp;
    std::string page;
    float timeScale;
    bool brainOn, canInteract, hudShown;
  };
  const std::vector<Row> rows = {
      {"closed", [](PauseWorld&) {}, "main", 0, false, false, false},
      {"main page", [](PauseWorld& w) { w.pause(); }, "closed", 1, true, true, true},
      {"settings", [](PauseWorld& w) { w.pause(); w.click("Menu/SettingsButton"); }, "main", 0, false, false, false},
      {"saves", [](PauseWorld& w) { w.pause(); w.click("Menu/SavesButton"); }, "main", 0, false, false, false},
      {"closed under a tip", [](PauseWorld& w) { w.tip->OpenTipWindow("A tip", Task::HideTip); w.step(); }, "main", 0, false, false,
       false},
      // A tip keeps time stopped after the menu closes over it.
      {"main page over a tip",
       [](PauseWorld& w) {
         // The tip opens first and gets a frame to stop time, so the menu opens in a game that
         // already stands still. Closing it must then leave the time scale at 0 while the camera,
         // the hands and the HUD come back.
         w.tip->OpenTipWindow("A tip", Task::HideTip);
         w.step();
         w.pause();
       },
       "closed", 0, true, true, true},
      {"closed in skip time", [](PauseWorld& w) { w.phone->skipping = true; w.engine.setTimeScale(8); }, "main", 0, false, false, false},
      // Closing ends skip time at the normal speed.
      {"main page in skip time",
       [](PauseWorld& w) {
         w.phone->skipping = true;
         // Opening takes the speed from 8 to 0, and closing gives 1, not the 8 from before:
         // skipped time is ended, not resumed.
         w.engine.setTimeScale(8);
         w.pause();
       },
       "closed", 1, true, true, true},
      // A knock-out's slow motion comes back as it was.
      {"main page in slow motion",
       [](PauseWorld& w) {
         // The phone is not skipping here, so this speed counts as the game's own: the menu has to
         // remember it on opening and put it back, where a plain reset to 1 would cut the slow
         // motion short.
         w.engine.setTimeScale(InteractionScript::kKnockedOutTimeScale);
         w.pause();
       },
       "closed", InteractionScript::kKnockedOutTimeScale, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("Pause from " + r.from);
    PauseWorld w;
    r.setUp(w);
    w.pause();
    EXPECT_EQ(w.page(), r.page);
    EXPECT_FLOAT_EQ(w.engine.timeScale(), r.timeScale);
    EXPECT_EQ(w.brain->enabled(), r.brainOn);
    EXPECT_EQ(w.hands->CanInteract, r.canInteract);
    EXPECT_EQ(w.clock->activeSelf(), r.hudShown);
    // Exactly one end of skip time is expected although the key was pressed twice, so opening and
    // closing must not both end it.
    if (r.from == "main page in skip time") EXPECT_EQ(w.phone->skipEnded, 1);
  }
}

TEST(PauseMenu, opening_halts_the_player_and_closing_frees_it) {
  PauseWorld w;
  w.pause();
  EXPECT_TRUE(w.controller->halted);
  EXPECT_TRUE(w.menu->isInPauseMenu);
  // The same key closes the menu; a halt left on here would leave the player unable to move in a
  // running game.
  w.pause();
  EXPECT_FALSE(w.controller->halted);
  EXPECT_FALSE(w.menu->isInPauseMenu);
}

TEST(PauseMenu, a_save_button_saves_nothing_while_something_holds_the_screen_and_says_why) {
  using R = PauseMenu::SaveRefusal;
  struct Row {
    std::string state;
    std::function<void(PauseWorld&)> hold;
    R refusal;
  };
  const std::vector<Row> rows = {
      {"nothing", [](PauseWorld&) {}, R::None},
      {"the victim window", [](PauseWorld& w) { GameServices::of(w.engine).pauseMenu->victimWindowHolds(true); }, R::ScreenHeld},
      {"cutscene mode", [](PauseWorld& w) { GameServices::of(w.engine).pauseMenu->setCutsceneMode(true); }, R::ScreenHeld},
      {"a conversation", [](PauseWorld& w) { w.hands->isTalking = true; }, R::ScreenHeld},
      {"a special action", [](PauseWorld& w) { w.hands->isPerformingASpecialAction = true; }, R::ScreenHeld},
      {"a tip", [](PauseWorld& w) { w.tip->OpenTipWindow("A tip", Task::HideTip); }, R::Window},
      {"the game-over screen", [](PauseWorld& w) { w.gameOver->Init(); }, R::Window},
      {"a knock-out", [](PauseWorld& w) { w.hands->isKnocked = true; }, R::KnockedOut},
      {"a kill scene",
       [](PauseWorld& w) {
         // Both a kill and cutscene mode hold at once, and the expected reason is the kill. The
         // menu therefore has to ask about the kill before the more general held screen.
         w.hands->isKillingAPerson = true;
         GameServices::of(w.engine).pauseMenu->setCutsceneMode(true);
       },
       R::Killing},
      {"the police investigation",
       [](PauseWorld& w) {
         // The screen is opened with empty arguments: that it is there is enough to refuse a save.
         hv::GameObject* g = w.engine.resources().instantiate(PoliceInvestigationScreenScript::kTemplatePath);
         g->getComponent<PoliceInvestigationScreenScript>()->Init({}, {});
       },
       R::Investigation},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("while " + r.state + " holds the screen");
    PauseWorld w;
    w.pause();
    w.click("Menu/SavesButton");
    // The hold begins only once the saves page is open, so it can block the save but not the way
    // to the button.
    r.hold(w);
    w.step();
    // The button must take the click in the refused cases too, since the click is what brings up
    // the reason.
    EXPECT_TRUE(w.click("Saves/Slot1/SaveButton"));
    // A save takes its thumbnail over a second of game time.
    for (int i = 0; i < 200 && w.menu->IsSaving(); ++i) w.step();
    // A refused save passes the loop above without waiting, so this frame gives the status text
    // time to appear.
    w.step();
    if (r.refusal == R::None) {
      EXPECT_EQ(w.menu->lastSavedSlot, "Slot1");
      EXPECT_EQ(w.status(), "");
    } else {
      EXPECT_EQ(w.menu->lastSavedSlot, "");
      EXPECT_EQ(w.status(), w.reason(r.refusal));
      // Needed beside the comparison above: if the table had no such entry, two empty strings
      // would match and the player would get no reason.
      EXPECT_FALSE(w.status().empty());
    }
  }
}

TEST(PauseMenu, while_a_save_runs_its_buttons_the_pause_key_and_resume_are_ignored) {
  PauseWorld w;
  w.pause();
  w.click("Menu/SavesButton");
  // Set by hand so that the save lasts as long as the test wants; a real one would end by itself
  // after some frames.
  w.hub->isSaving = true;  // as the hub's save holds it while it captures the screen
  w.click("Saves/Slot2/SaveButton");
  w.pause();
  w.menu->CloseMenu();
  w.step(3);
  EXPECT_EQ(w.menu->lastSavedSlot, "");
  EXPECT_EQ(w.page(), "saves");
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 0);
  // A save in progress ignores the click without a word, unlike the refusals, which give a reason.
  EXPECT_EQ(w.status(), "");

  w.hub->isSaving = false;
  // The press made during the save was dropped, not kept for later: it now takes two new ones,
  // from saves to main and from main to closed.
  w.pause();
  EXPECT_EQ(w.page(), "main");
  w.pause();
  EXPECT_EQ(w.page(), "closed");
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 1);
}

TEST(PauseMenu, hidden_for_a_capture_the_menu_stays_open_but_shows_nothing_and_takes_no_click) {
  PauseWorld w;
  w.pause();
  w.menu->HideForCapture(true);
  w.step();
  EXPECT_TRUE(w.menu->IsShown());
  EXPECT_FALSE(w.driver.reaches("Canvas/PauseMenu/ExitMenu/Menu/ResumeButton"));
  w.menu->HideForCapture(false);
  w.step();
  // Clicking Resume shows more than that the menu is visible again: its buttons must also take
  // clicks and still work.
  EXPECT_TRUE(w.click("Menu/ResumeButton"));
  EXPECT_EQ(w.page(), "closed");
}

TEST(PauseMenu, a_second_save_click_before_the_first_save_ended_starts_nothing) {
  PauseWorld w;
  w.pause();
  w.click("Menu/SavesButton");
  w.menu->SaveDataToJSON("Slot1");
  // No frame runs between the two calls, so the second arrives while the first save is still under
  // way. Slot1 must be the one recorded at the end.
  w.menu->SaveDataToJSON("Slot2");
  EXPECT_TRUE(w.menu->IsSaving());
  // The limit of 200 frames keeps a save that never ends from hanging the test; the check after
  // the loop then reports it.
  for (int i = 0; i < 200 && w.menu->IsSaving(); ++i) w.step();
  EXPECT_FALSE(w.menu->IsSaving());
  EXPECT_EQ(w.menu->lastSavedSlot, "Slot1");
}

TEST(PauseMenu, the_phone_key_does_nothing_while_the_screen_is_held_and_the_console_key_nothing_without_developer_mode) {
  const std::vector<std::pair<std::string, std::function<void(PauseWorld&)>>> held = {
      {"the victim window", [](PauseWorld& w) { w.menu->isShowingVictimWindow = true; }},
      {"cutscene mode", [](PauseWorld& w) { w.menu->ToggleCutsceneMode(true); }},
      {"a conversation", [](PauseWorld& w) { w.hands->isTalking = true; }},
      {"a tip", [](PauseWorld& w) { w.tip->OpenTipWindow("A tip", Task::HideTip); }},
      {"a special action", [](PauseWorld& w) { w.hands->isPerformingASpecialAction = true; }},
  };
  for (const auto& [state, hold] : held) {
    SCOPED_TRACE(state);
    PauseWorld w;
    // The pause menu stays closed in these rows, so what stops the phone key is the held state and
    // not an open menu.
    hold(w);
    w.step();
    w.press(hv::Key::E);
    EXPECT_EQ(w.phone->toggles, 0);
  }
  PauseWorld free;
  // The counterpart to the rows above: with nothing holding the screen the same key does raise the
  // phone, so their zeros are not due to a key that is not bound.
  free.press(hv::Key::E);
  EXPECT_EQ(free.phone->toggles, 1);
  EXPECT_FALSE(free.clock->activeSelf());  // the raised phone takes the HUD's place
  // Developer mode was not turned on in this world, so the console must not be toggled.
  free.press(hv::Key::Slash);
  EXPECT_EQ(free.console->toggles, 0);
}

TEST(PauseMenu, on_a_phone_the_giggle_button_shows_only_for_a_character_who_can_laugh) {
  for (bool canLaugh : {false, true}) {
    SCOPED_TRACE(canLaugh ? "can laugh" : "cannot laugh");
    PauseWorld w(true, canLaugh);
    EXPECT_EQ(w.menu->giggleButton->activeSelf(), canLaugh);
    EXPECT_TRUE(w.menu->crouchButton->activeSelf());
    EXPECT_TRUE(w.menu->joyst1->activeSelf());
    EXPECT_FALSE(w.menu->phoneIconDesktop->activeSelf());
    w.pause();
    // An open menu hides the button even for a character who can laugh; closing must then go back
    // to canLaugh and not simply show it.
    EXPECT_FALSE(w.menu->giggleButton->activeSelf());
    w.pause();
    EXPECT_EQ(w.menu->giggleButton->activeSelf(), canLaugh);
    // A conversation hides the controls and gives them back afterwards.
    w.hands->isTalking = true;
    w.menu->DisableControlsVisibilityGameUI(true);
    EXPECT_FALSE(w.menu->giggleButton->activeSelf());
    // The conversation ends before the controls are given back, so nothing holds the screen any
    // more when they return.
    w.hands->isTalking = false;
    w.menu->DisableControlsVisibilityGameUI(false);
    // Giving the controls back must not switch them all on: the joystick returns for both
    // characters, the giggle button only where canLaugh is true.
    EXPECT_EQ(w.menu->giggleButton->activeSelf(), canLaugh);
    EXPECT_TRUE(w.menu->joyst1->activeSelf());
  }
}

TEST(PauseMenu, in_cutscene_mode_the_hud_and_camera_switches_change_nothing_until_it_is_left) {
  PauseWorld w;
  w.menu->ToggleCutsceneMode(true);
  EXPECT_FALSE(w.clock->activeSelf());
  EXPECT_FALSE(w.orbit->enabled());
  EXPECT_TRUE(w.controller->halted);
  // Other code may ask for the HUD or the camera during a cutscene; these calls must not bring
  // either back early.
  w.menu->ShowGUI(true);
  w.menu->ToggleCamera(true);
  // Entering the mode again must not be counted or take the hidden HUD as the state to return to:
  // one ToggleCutsceneMode(false) restores everything.
  w.menu->ToggleCutsceneMode(true);
  EXPECT_FALSE(w.clock->activeSelf());
  EXPECT_FALSE(w.orbit->enabled());
  w.menu->ToggleCutsceneMode(false);
  EXPECT_TRUE(w.clock->activeSelf());
  EXPECT_TRUE(w.orbit->enabled());
  EXPECT_FALSE(w.controller->halted);
}

TEST(PauseMenu, graphics_presets_choose_their_quality_levels_and_other_numbers_keep_the_level) {
  PauseWorld w;
  hv::QualitySettings& q = hv::QualitySettings::of(w.engine);
  // Pairs of preset and quality level. They differ from preset 1 on, which gives level 2, while
  // preset 2 gives level 5.
  const std::vector<std::pair<int, int>> presets = {{0, 0}, {1, 2}, {2, 5}};
  for (auto [preset, level] : presets) {
    w.menu->SetPreset(preset);
    EXPECT_EQ(q.level(), level) << "preset " << preset;
    // Goes the other way, from the engine's level to the dropdown, so level 5 has to show as entry
    // 2.
    w.menu->CheckChanges();
    EXPECT_EQ(w.menu->GraphicsDropdown->value(), preset);
  }
  // Starts from level 2, so a number outside the presets that was used as a level, or clamped to
  // the lowest or highest preset, would show as a change.
  w.menu->SetPreset(1);
  for (int other : {3, -1, 99}) {
    w.menu->SetPreset(other);
    EXPECT_EQ(q.level(), 2) << "preset " << other;
  }
}

TEST(PauseMenu, the_vertical_invert_setting_runs_against_the_orbits_own_inverted_axis) {
  PauseWorld w;
  // The vertical flag is passed on negated: with the setting off the axis is inverted, with it on
  // it is not. The horizontal flag is passed on as it is.
  w.menu->InvertY(false);
  EXPECT_TRUE(w.orbit->yAxis.invertInput);
  w.menu->InvertY(true);
  EXPECT_FALSE(w.orbit->yAxis.invertInput);
  // The service reports the player's setting, not the flag on the axis, which is false at this
  // point.
  EXPECT_TRUE(GameServices::of(w.engine).pauseMenu->invertY());
  w.menu->InvertX(true);
  EXPECT_TRUE(w.orbit->xAxis.invertInput);
}

TEST(PauseMenu, the_home_and_the_town_each_have_one_and_only_the_homes_saves_panel_makes_the_room_save) {
  for (const std::string scene : {"GirlRoom", "TownScene", "Game 1"}) {
    SCOPED_TRACE(scene);
    // Uses the plain UI world because the scene brings its own menu; a PauseWorld would add a
    // second one and spoil the count below.
    hvtest::UiWorld w("pause-scenes");
    ASSERT_TRUE(w.engine.loadScene(scene));
    w.step(2);
    PauseMenu* menu = PauseMenu::Singleton(w.engine);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->roomSave, scene == "GirlRoom");
    EXPECT_EQ(w.engine.findObjectsOfType<PauseMenu>(true).size(), 1u);
    hv::InputDevices& d = w.engine.system<hv::InputSystem>()->devices();
    // The same press as PauseWorld::press, written out here because this world lacks that helper:
    // one frame down, one frame up.
    d.setKey(hv::Key::Escape, true);
    w.step();
    d.setKey(hv::Key::Escape, false);
    w.step();
    ASSERT_TRUE(menu->IsShown());
    menu->SaveSlot("Slot3");
    for (int i = 0; i < 200 && menu->IsSaving(); ++i) w.step();
    w.step();
    // The slot must be recorded in all three scenes, so a save made with roomSave set reports its
    // slot just as the others do.
    EXPECT_EQ(menu->lastSavedSlot, "Slot3");
  }
}

}  // namespace
