// The curse book as a player meets it: from a save made at home in the evening with a prisoner
// in the basement, the player, down in the basement, walks to the book and picks it up with the
// interaction key, walks to the prisoner and opens the panel with the same key, chooses the
// book's button with the keys and presses it. Half a day passes: the status line's place and
// day are the next morning's.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InfoHandlerScript.h"
#include "core/KidnappedNPCsScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"

namespace {

using namespace scenariokit;

constexpr double kMostHoldSeconds = 3.0;
// The book's half day gives control back after 7 s; a moment more shows the morning.
constexpr double kAfterBookSeconds = 7.5;
constexpr float kReach = 0.6f;
constexpr float kStepIn = 1.2f;

// Holds the interaction key on what is in reach until `done` holds or the hold runs out.
hv::Routine holdInteraction(hv::Scenario* s, std::function<bool()> done) {
  hv::Engine& e = s->engine();
  devices(e).setKey(hv::Key::Q, true);
  const double until = e.time().unscaledTime + kMostHoldSeconds;
  auto over = [done, &e, until] { return done() || e.time().unscaledTime > until; };
  co_await hv::WaitUntil(over);
  devices(e).setKey(hv::Key::Q, false);
  co_await hv::NextFrame();
}

// Walks until `target` is what the interaction offers.
hv::Routine reach(hv::Scenario* s, hv::Ref<hv::GameObject> target) {
  InteractionScript* h = hands(s->engine());
  auto inReach = [h, target] { return h->ClosestInteractableTransform() == target.get(); };
  // The prompt shows at the edge of reach first; a player steps on until it stays.
  hv::Engine* e = &s->engine();
  auto close = [e, inReach, target] {
    hv::GameObject* me = player(*e);
    if (!me || !target.live() || !inReach()) return false;
    hv::Vec3 to = target->transform().position() - me->transform().position();
    to.y = 0;
    return to.length() <= kStepIn;
  };
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, target, kReach, close));
  co_await walk;
  if (!inReach()) {
    hv::GameObject* offered = h->ClosestInteractableTransform();
    hv::GameObject* me = player(s->engine());
    const hv::Vec3 a = me ? me->transform().position() : hv::Vec3{}, b = target.live() ? target->transform().position() : hv::Vec3{};
    s->fail(fmt::format("the walk to {} ended with {} in reach (player at {:.2f} {:.2f} {:.2f}, it at {:.2f} {:.2f} {:.2f})",
                        target.live() ? target->name() : "-", offered ? offered->name() : "nothing", a.x, a.y, a.z, b.x, b.y, b.z));
  }
}

hv::Routine bookAtHome(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  s->expect("the home loaded from the save");
  auto entered = [&e] {
    GameScript* hub = GameScript::Singleton(e);
    return e.activeScene().name() == InfoHandlerScript::kHomeScene && hub && hub->enteredBy == "LoadGirlRoomScene" && hands(e);
  };
  co_await hv::WaitUntil(entered);
  hv::Ref<GameScript> home(GameScript::Singleton(e));
  auto* k = e.findObjectOfType<KidnappedNPCsScript>(true);
  if (!k || !k->hasInstantiatedVictim) {
    s->fail("the basement holds no prisoner");
    co_return;
  }
  hv::Ref<KidnappedNPCsScript> prisoner = k->self<KidnappedNPCsScript>();
  // Fixture: the player is down in the basement, where the exit prompt's button leads.
  home->EnterBasement();
  co_await hv::WaitSeconds(1.0);

  hv::GameObject* book = e.find("Home/Basement/Maindokontororu");
  if (!book) {
    s->fail("the basement has no curse book");
    co_return;
  }
  s->expect("the player reaching the book");
  hv::RoutineHandle toBook = s->startRoutine(reach(s, book->ref()));
  co_await toBook;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->expect("holding the interaction key taking the book");
  const int bookId = k->maindokontororuItemScript ? k->maindokontororuItemScript->itemID : -1;
  auto held = [&e, bookId] {
    PlayerInventory* inv = PlayerInventory::Singleton(e);
    return inv && inv->HasItem(bookId);
  };
  hv::RoutineHandle take = s->startRoutine(holdInteraction(s, held));
  co_await take;
  if (!held()) {
    s->fail("holding the interaction key at the book did not take it");
    co_return;
  }

  s->expect("the player reaching the prisoner");
  hv::RoutineHandle toPrisoner = s->startRoutine(reach(s, prisoner->gameObject().ref()));
  co_await toPrisoner;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->expect("holding the interaction key opening the prisoner's panel");
  auto open = [prisoner] { return prisoner.live() && prisoner->IsPanelShown(); };
  hv::RoutineHandle use = s->startRoutine(holdInteraction(s, open));
  co_await use;
  if (!open()) {
    s->fail("holding the interaction key at the prisoner did not open the panel");
    co_return;
  }
  hv::RoutineHandle press = s->startRoutine(pressButtonWithKeys(s, prisoner->useBookButtonObject, hv::Key::Tab, "book's button"));
  co_await press;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  if (!home.live() || home->currentGamePlace != GameScript::CurrentPlace::HouseMorning) {
    s->fail("the book's button did not pass half a day");
    co_return;
  }
  s->expect("the half day giving the player back");
  co_await hv::WaitSeconds(kAfterBookSeconds);
  InteractionScript* h = hands(e);
  if (!home.live() || !h || !h->CanInteract) {
    s->fail("the player has no control after the half day");
    co_return;
  }
  hv::Text* level = prisoner.live() ? prisoner->curseLevelText.live() : nullptr;
  s->setField("curse", level ? level->text() : "-");
  s->setField("banner", home->bannerDayName + "/" + home->bannerDayNumber);
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(bookAtHomeScenario, "book-at-home",
                     "from a save made at home in the evening with a prisoner, the player picks up the curse book in the "
                     "basement and uses it on the prisoner from her panel: the next morning comes with its banner",
                     120, [](hv::Scenario& s) { return bookAtHome(&s); });
