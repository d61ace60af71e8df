// A killing with one witness, played as a player does it: at 8:03 the knife in hand, the player
// in front of a weak student out on the grounds, one witness 4 m off facing them and nobody
// else near (the teachers in the staff room), the interaction key held until the stab. What the
// witness does next ends the day: a Snitch runs to a teacher and tells, a Responsible student or
// a teacher chases the player down and arrests it. One variant also presses the tip's button and
// meets the day begun again.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "ui/ReputationBarScript.h"
#include "ui/TipScript.h"

namespace {

using namespace scenariokit;
using Personality = NPCScript::Personality;

enum class Witness { Snitch, Responsible, Teacher };
// Where the run stops: at the ending, after the restart, or half a second into the witness's
// shock (so the window shows it with its line).
enum class Until { Ending, Restart, Shock };

constexpr int kKnifeId = 0;
constexpr int kSceneHour = 8, kSceneMinute = 3;
// Where the stab from the front puts the player.
constexpr float kInFront = 0.85f;
constexpr float kWitnessOff = 4.0f;
constexpr float kNobodyWithin = 12.0f;
// Out on the grounds behind the school, away from the morning's way in from the gate.
const std::vector<hv::Vec3> kSpots = {{-28, 0, 95}, {48, 0, 95}, {-28, 0, 55}, {48, 0, 55}, {8, 0, 95}};
// The middle of the staff room, kept clear for the teachers.
const hv::Vec3 kStaffRoom{19.5f, 0, 23.0f};
// From the stab to a telling or an arrest: the run to the staff room, a chase.
constexpr double kTimeLimit = 240;

bool tipShowing(const TipScript* tip) { return tip && tip->isOnScreen && tip->gameObject().activeInHierarchy(); }

bool isKind(const Interactable& n, Witness kind) {
  if (!n.npc || n.isDead) return false;
  switch (kind) {
    case Witness::Snitch: return !n.isATeacher && n.npc->personality == Personality::Snitch;
    case Witness::Responsible: return !n.isATeacher && n.npc->personality == Personality::Responsible;
    case Witness::Teacher: return n.isATeacher;
  }
  return false;
}

struct Cast {
  hv::Ref<Interactable> victim, witness;
  hv::Vec3 spot;
};

std::optional<Cast> castTheScene(hv::Engine& e, Witness kind) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return std::nullopt;
  Interactable* victim = nullptr;
  Interactable* witness = nullptr;
  for (auto& r : hub->listofnpcs) {
    Interactable* n = r.live();
    if (!n || !n->npc || n->isDead) continue;
    if (!witness && isKind(*n, kind)) witness = n;
  }
  for (auto& r : hub->listofnpcs) {
    Interactable* n = r.live();
    if (!n || n == witness || !n->npc || n->isDead || n->isATeacher) continue;
    if (n->npc->selfDefense == NPCScript::SelfDefense::Weak && n->npc->personality != Personality::Snitch &&
        n->npc->personality != Personality::Responsible) {
      victim = n;
      break;
    }
  }
  if (!victim || !witness) return std::nullopt;
  for (const hv::Vec3& spot : kSpots) {
    bool clear = true;
    for (auto& r : hub->listofnpcs)
      if (Interactable* n = r.live(); n && n != victim && n != witness && !n->isATeacher &&
                                      hv::Vec3::distance(n->transform().position(), spot) < kNobodyWithin + 2.0f)
        clear = false;
    if (clear) return Cast{victim->self<Interactable>(), witness->self<Interactable>(), spot};
  }
  return std::nullopt;
}

// The key of the tip's text among the endings' texts.
std::string tipKey(GameScript& hub, const std::string& shown, const std::string& witness) {
  for (const char* key : {"Arrested", "WereArrested"})
    if (shown == hub.LocString(key)) return key;
  if (shown == hub.LocString("OnTold", {witness})) return "OnTold";
  return "other";
}

int reputationOf(hv::Engine& e) {
  auto* bar = e.findObjectOfType<ReputationBarScript>(true);
  return bar ? static_cast<int>(bar->Reputation()) : 0;
}

hv::Routine play(hv::Scenario* s, Witness kind, Until until) {
  const bool restart = until == Until::Restart;
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameScript* hub = GameScript::Singleton(e);
  hv::Ref<GameScript> firstDay(hub);

  hv::RoutineHandle note = s->startRoutine(closeRivalNote(s));
  co_await note;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  InteractionScript* h = hands(e);
  s->expect(fmt::format("the clock at {}:{:02d}", kSceneHour, kSceneMinute));
  auto atTheTime = [&e] { return clock(e) && clock(e)->worldTime >= kSceneHour * 100 + kSceneMinute; };
  co_await hv::WaitUntil(atTheTime);

  std::optional<Cast> cast = castTheScene(e, kind);
  if (!cast) {
    s->fail("no weak student, no witness of the kind or no clear spot on the grounds");
    co_return;
  }
  // Fixture: only the witness looks; everyone else keeps to their day without eyes, so the
  // day ends on what this one witness does.
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live()) n->disableVision = true;

  {
    auto tools = ListOfTools::load(e);
    const ToolRef knife = tools ? tools->byId(kKnifeId) : ToolRef{};
    hv::RoutineHandle take = s->startRoutine(takeToolInHand(s, knife ? knife->toolName : std::string("knife")));
    co_await take;
  }
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  // Fixture: the teachers in the staff room, the victim facing the player, the witness 4 m to
  // the victim's side looking at the two.
  int slot = 0;
  for (auto& r : hub->teacherslist)
    if (Interactable* t = r.live(); t && t != cast->witness.live() && !t->isDead) {
      const hv::Vec3 at = kStaffRoom + hv::Vec3{static_cast<float>(slot % 3) - 1.0f, 0, static_cast<float>(slot / 3) - 1.0f};
      ++slot;
      if (!standNpc(*t, at, {0, 0, 1})) {
        s->fail("a teacher could not be put in the staff room");
        co_return;
      }
    }
  Interactable* victim = cast->victim.live();
  Interactable* witness = cast->witness.live();
  const hv::Vec3 way{0, 0, 1};
  const hv::Vec3 side{1, 0, 0};
  if (!standNpc(*victim, cast->spot, way) || !standNpc(*witness, cast->spot + side * kWitnessOff, side * -1.0f)) {
    s->fail("the scene's spot is off the walkable ground");
    co_return;
  }
  const hv::Vec3 victimAt = victim->transform().position();
  placePlayer(e, victimAt + way * kInFront, way * -1.0f);
  witness->disableVision = false;
  s->setField("witness", fmt::format("\"{}\"", witness->npc->npcName));

  s->expect("the stab to start while the interaction key is held in front of the victim");
  hv::Ref<Interactable> prey = cast->victim;
  std::function<bool()> stabbing = stabbingFromFront(e, prey, victimAt, way, kInFront);
  co_await hv::WaitUntil(stabbing);
  dev.setKey(hv::Key::Q, false);
  if (h->GetAttackingPosition(victim->transform()) != InteractionScript::AttackingDirection::FromFront) {
    s->fail("the stab came from behind");
    co_return;
  }

  if (until == Until::Shock) {
    s->expect("the witness shocked by the stab");
    auto shocked = [w = cast->witness] { return w.live() && w->isShocked; };
    co_await hv::WaitUntil(shocked);
    co_await hv::WaitSeconds(0.5);
    hv::Text* label = hub->passiveText.live();
    s->setField("shocked", cast->witness.live() && cast->witness->isShocked ? "1" : "0");
    s->setField("speech", label && !label->text().empty() ? "1" : "0");
    s->pass();
    co_return;
  }

  s->expect("an ending after the witness acted");
  hv::Ref<TipScript> tip(hub->tipScript.live());
  auto ended = [tip] { return tipShowing(tip.live()); };
  co_await hv::WaitUntil(ended);
  int witnesses = 0;
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && n->hasSeenPlayerCommittingAMurder) ++witnesses;
  s->setField("witnesses", std::to_string(witnesses));
  s->setField("reputation", std::to_string(reputationOf(e)));
  s->setField("tips", "1");
  s->setField("ending", "tip:" + tipKey(*hub, tip->shownText(), cast->witness.live() ? cast->witness->npc->npcName : ""));
  if (!restart) {
    // A few frames more, so the window is drawn as it stays.
    co_await hv::WaitRealSeconds(0.25);
    s->pass();
    co_return;
  }

  hv::Button* button = tip->tipButton.get();
  hv::RoutineHandle again = s->startRoutine(restartFromTip(s, hv::Ref<hv::GameObject>(button ? &button->gameObject() : nullptr), firstDay));
  co_await again;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  s->setField("day", std::to_string(handler ? handler->dayCount : -1));
  s->setField("reputation", std::to_string(reputationOf(e)));
  TipScript* fresh = GameScript::Singleton(e)->tipScript.live();
  s->setField("ending", tipShowing(fresh) ? "tip:" + fresh->shownText() : "none");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(witnessedKill, "witnessed-kill",
                     "at 8:03 stab a weak student from the front with one Snitch looking on: it runs to a teacher and tells",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, Witness::Snitch, Until::Ending); });
HV_REGISTER_SCENARIO(witnessedKillShock, "witnessed-kill-shock",
                     "the witnessed kill, stopped half a second into the Snitch's shock with its line over its head",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, Witness::Snitch, Until::Shock); });
HV_REGISTER_SCENARIO(witnessedKillRestart, "witnessed-kill-restart",
                     "the witnessed kill told to a teacher, then the tip's button pressed: the day begins again at 8:00",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, Witness::Snitch, Until::Restart); });
HV_REGISTER_SCENARIO(responsibleChase, "responsible-chase",
                     "at 8:03 stab a weak student from the front with one Responsible student looking on: it chases the "
                     "player down and arrests it",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, Witness::Responsible, Until::Ending); });
HV_REGISTER_SCENARIO(teacherChase, "teacher-chase",
                     "at 8:03 stab a weak student from the front with one teacher looking on: it chases the player down and "
                     "arrests it",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, Witness::Teacher, Until::Ending); });
