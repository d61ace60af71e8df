// At 10:00 the player pauses the school day with the pause key, opens the saves panel with the
// keyboard and saves into the first slot. While the save captures the screen, the pause key and
// the save button are pressed again and change nothing; once it is done the pause key steps back
// to the main page and closes the menu, and the day runs on at its own speed.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "ui/PauseMenu.h"

namespace {

using namespace scenariokit;

constexpr int kSaveHour = 10;
const char* const kSlot = "Slot1";

const char* placeName(GameScript::CurrentPlace p) {
  switch (p) {
    case GameScript::CurrentPlace::HouseMorning: return "HouseMorning";
    case GameScript::CurrentPlace::School: return "School";
    case GameScript::CurrentPlace::HouseEvening: return "HouseEvening";
  }
  return "?";
}

hv::Ref<hv::GameObject> pathIn(hv::GameObject* root, const char* path) {
  hv::Transform* t = root ? root->transform().find(path) : nullptr;
  return t ? t->gameObject().ref() : hv::Ref<hv::GameObject>();
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(kSaveHour, 0);
  s->expect("the clock to move on to 10:00");
  auto at = [&e] { return clock(e) && clock(e)->worldTime >= kSaveHour * 100; };
  co_await hv::WaitUntil(at);

  PauseMenu* found = PauseMenu::Singleton(e);
  if (!found) {
    s->fail("the school has no pause menu");
    co_return;
  }
  hv::Ref<PauseMenu> menu(found);
  hv::RoutineHandle pause = s->startRoutine(tapKey(s, hv::Key::Escape));
  co_await pause;
  if (!menu.live() || !menu->IsShown() || e.timeScale() != 0.0f) {
    s->fail("the pause key did not open the menu and stop time");
    co_return;
  }

  hv::GameObject* root = &menu->gameObject();
  hv::RoutineHandle toSaves = s->startRoutine(pressButtonWithKeys(s, pathIn(root, "ExitMenu/Menu/SavesButton"), hv::Key::DownArrow, "saves button"));
  co_await toSaves;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  if (!menu.live() || !menu->saves.get() || !menu->saves->activeSelf()) {
    s->fail("the saves button did not open the saves panel");
    co_return;
  }

  hv::Ref<hv::GameObject> saveButton = pathIn(root, fmt::format("ExitMenu/Saves/{}/SaveButton", kSlot).c_str());
  hv::RoutineHandle save = s->startRoutine(pressButtonWithKeys(s, saveButton, hv::Key::DownArrow, "first slot's save button"));
  co_await save;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  // While the save runs, the pause key and the same button again are both ignored.
  int pressedDuringSave = 0;
  if (menu.live() && menu->IsSaving()) {
    hv::RoutineHandle p = s->startRoutine(tapKey(s, hv::Key::Escape));
    co_await p;
    hv::RoutineHandle again = s->startRoutine(tapKey(s, hv::Key::Enter));
    co_await again;
    pressedDuringSave = 2;
    if (!menu.live() || !menu->saves->activeSelf()) {
      s->fail("the pause key left the saves panel while the save ran");
      co_return;
    }
  }
  s->setField("pressed_during_save", std::to_string(pressedDuringSave));
  s->expect("the save into the first slot to finish");
  auto saved = [menu] { return menu.live() && !menu->IsSaving() && !menu->lastSavedSlot.empty(); };
  co_await hv::WaitUntil(saved);

  for (int i = 0; i < 2; ++i) {
    hv::RoutineHandle p = s->startRoutine(tapKey(s, hv::Key::Escape));
    co_await p;
  }
  s->setField("saved", menu->lastSavedSlot);
  s->setField("menu", menu->IsShown() ? "open" : "closed");
  s->setField("timescale", fmt::format("{:g}", e.timeScale()));
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  s->setField("day", std::to_string(handler ? handler->dayCount : -1));
  if (GameScript* hub = GameScript::Singleton(e)) s->setField("place", placeName(hub->currentGamePlace));
  s->pass();
}

// The menu left open on one of its pages, for the window: the main page, or the page its button
// (by path under the main page) opens.
hv::Routine showPage(hv::Scenario* s, std::string button) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  PauseMenu* found = PauseMenu::Singleton(e);
  if (!found) {
    s->fail("the school has no pause menu");
    co_return;
  }
  hv::Ref<PauseMenu> menu(found);
  hv::RoutineHandle pause = s->startRoutine(tapKey(s, hv::Key::Escape));
  co_await pause;
  if (!button.empty()) {
    hv::RoutineHandle open =
        s->startRoutine(pressButtonWithKeys(s, pathIn(&menu->gameObject(), ("ExitMenu/Menu/" + button).c_str()), hv::Key::DownArrow, button));
    co_await open;
    if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  }
  if (!menu.live()) co_return;
  const char* page = menu->settings->activeSelf() ? "settings" : menu->saves->activeSelf() ? "saves" : menu->menu->activeSelf() ? "main" : "none";
  s->setField("page", page);
  s->setField("timescale", fmt::format("{:g}", e.timeScale()));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(pauseMainPage, "pause-main-page", "the pause key opens the menu on its main page and it stays open", 60,
                     [](hv::Scenario& s) { return showPage(&s, ""); });
HV_REGISTER_SCENARIO(pauseSettings, "pause-settings", "the pause menu's settings panel chosen with the keyboard and left open", 60,
                     [](hv::Scenario& s) { return showPage(&s, "SettingsButton"); });
HV_REGISTER_SCENARIO(pauseSaves, "pause-saves", "the pause menu's saves panel chosen with the keyboard and left open", 60,
                     [](hv::Scenario& s) { return showPage(&s, "SavesButton"); });

HV_REGISTER_SCENARIO(pauseSave, "pause-save",
                     "at 10:00 the pause key opens the menu; the keyboard opens the saves panel and saves the first slot; "
                     "the pause key steps back and closes the menu",
                     120, [](hv::Scenario& s) { return play(&s); });
