// The senpai sees the player's crime, played as a player does it: at 8:03 the knife in hand,
// the player in front of a weak student out on the grounds, the senpai 4 m off facing them and
// nobody else looking, the interaction key held until the stab, which he sees. The camera turns to his head,
// and 3.5 s later the tip ends the day with its restart.
#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/FreeLookCameraLink.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/ThirdPersonCam.h"
#include "ui/TipScript.h"

namespace {

using namespace scenariokit;

// The coroutine picks a victim and an empty spot, switches off the sight of the listed NPCs, arms
// and places the player, and gives the senpai his sight back only once the stab has begun. The two
// helpers are plain searches over the hub's NPC list, and either may come back empty. Each
// expect() names the step awaited next. Camera, tip and button results go into fields, so a wrong
// value there is recorded and the run still reaches pass().
constexpr int kKnifeId = 0;
constexpr int kSceneHour = 8, kSceneMinute = 3;
constexpr float kInFront = 0.85f;
constexpr float kSenpaiOff = 4.0f;
// clearSpot adds 2 m to this: an NPC 13 m from a spot rules it out, one at 14 m does not.
constexpr float kNobodyWithin = 12.0f;
const std::vector<hv::Vec3> kSpots = {{-28, 0, 95}, {48, 0, 95}, {-28, 0, 55}, {48, 0, 55}, {8, 0, 95}};
const hv::Vec3 kStaffRoom{19.5f, 0, 23.0f};
constexpr double kTimeLimit = 120;

// Takes the first match in list order, not the nearest, so the victim depends on how listofnpcs is
// ordered. Null when nobody qualifies.
Interactable* weakStudent(GameScript& hub) {
  for (auto& r : hub.listofnpcs)
    if (Interactable* n = r.live(); n && n->npc && !n->isDead && !n->isATeacher && !n->isSenpai &&
                                    n->npc->npcID != InteractionScript::kUnattackableNpcA && n->npc->npcID != InteractionScript::kUnattackableNpcB &&
                                    !hub.IsThisNPCTheRival(n->npc->npcName) && n->npc->selfDefense == NPCScript::SelfDefense::Weak &&
                                    n->npc->personality != NPCScript::Personality::Snitch &&
                                    n->npc->personality != NPCScript::Personality::Responsible)
      return n;
  return nullptr;
}

// The spots are tried in order and the first free one wins. The victim and the senpai are left out
// because play() moves them to the spot itself, and teachers because the living ones are sent to
// the staff room before the scene.
std::optional<hv::Vec3> clearSpot(GameScript& hub, const Interactable* a, const Interactable* b) {
  for (const hv::Vec3& spot : kSpots) {
    bool clear = true;
    for (auto& r : hub.listofnpcs)
      if (Interactable* n = r.live(); n && n != a && n != b && !n->isATeacher &&
                                      hv::Vec3::distance(n->transform().position(), spot) < kNobodyWithin + 2.0f)
        clear = false;
    if (clear) return spot;
  }
  return std::nullopt;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameScript* hub = GameScript::Singleton(e);
  hv::RoutineHandle note = s->startRoutine(closeRivalNote(s));
  co_await note;
  // An awaited routine comes back whether it worked or not; failure shows only in the scenario's
  // outcome.
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->expect(fmt::format("the clock at {}:{:02d}", kSceneHour, kSceneMinute));
  // worldTime is compared as hours times 100 plus minutes, so 8:03 is 803. A clock already past
  // that passes at once.
  auto atTheTime = [&e] { return clock(e) && clock(e)->worldTime >= kSceneHour * 100 + kSceneMinute; };
  co_await hv::WaitUntil(atTheTime);

  Interactable* senpai = hub->GetSenpai();
  Interactable* victim = weakStudent(*hub);
  // Stays empty when either NPC is missing, so the one test below covers all three failures.
  std::optional<hv::Vec3> spot = senpai && victim ? clearSpot(*hub, victim, senpai) : std::nullopt;
  if (!spot) {
    s->fail("no senpai, no weak student or no clear spot on the grounds");
    co_return;
  }
  // Held as refs because the waits below span many frames, in which either NPC may go away.
  hv::Ref<Interactable> him = senpai->self<Interactable>(), prey = victim->self<Interactable>();
  // Fixture: only the senpai looks, so what ends the day is what he saw.
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live()) n->disableVision = true;
  {
    auto tools = ListOfTools::load(e);
    const ToolRef knife = tools ? tools->byId(kKnifeId) : ToolRef{};
    hv::RoutineHandle take = s->startRoutine(takeToolInHand(s, knife ? knife->toolName : std::string("knife")));
    co_await take;
  }
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  // Living teachers fill rows of three, 1 m apart: slot 0 stands at (18.5, 22), slot 4 at 4 % 3 -
  // 1 = 0 and 4 / 3 - 1 = 0, the room's centre.
  int slot = 0;
  for (auto& r : hub->teacherslist)
    if (Interactable* t = r.live(); t && !t->isDead) {
      const hv::Vec3 at = kStaffRoom + hv::Vec3{static_cast<float>(slot % 3) - 1.0f, 0, static_cast<float>(slot / 3) - 1.0f};
      ++slot;
      if (!standNpc(*t, at, {0, 0, 1})) {
        s->fail("a teacher could not be put in the staff room");
        co_return;
      }
    }
  const hv::Vec3 way{0, 0, 1}, side{1, 0, 0};
  if (!prey.live() || !him.live() || !standNpc(*prey.live(), *spot, way) ||
      !standNpc(*him.live(), *spot + side * kSenpaiOff, side * -1.0f)) {
    s->fail("the scene's spot is off the walkable ground");
    co_return;
  }
  // Read back after placing, so the player is set 0.85 m from where the victim really stands.
  const hv::Vec3 victimAt = prey->transform().position();
  placePlayer(e, victimAt + way * kInFront, way * -1.0f);
  s->setField("senpai", fmt::format("\"{}\"", him->npc->npcName));
  s->setField("victim", fmt::format("\"{}\"", prey->npc->npcName));

  s->expect("the stab to start while the interaction key is held in front of the victim");
  std::function<bool()> stabbing = stabbingFromFront(e, prey, victimAt, way, kInFront);
  co_await hv::WaitUntil(stabbing);
  // Nothing in this routine presses Q; the stabbing condition works the key, and it must be let go
  // here once the wait ends.
  dev.setKey(hv::Key::Q, false);
  // He opens his eyes on the stab itself: an armed player in his sight would end the day
  // before it.
  if (him.live()) him->disableVision = false;

  s->expect("the senpai to see the crime");
  hv::Ref<GameScript> hubRef(hub);
  auto seen = [hubRef] { return hubRef.live() && hubRef->heartbroken; };
  co_await hv::WaitUntil(seen);
  // Taken right after the wait, as the zero point for tip_after.
  const double seenAt = e.time().time;
  ThirdPersonCam* controller = hub->playerscript.live();
  auto* orbit = controller ? dynamic_cast<FreeLookCameraLink*>(controller->cameraa.get()) : nullptr;
  hv::GameObject* model = him.live() ? him->animatedModel.live() : nullptr;
  hv::Transform* head = model ? model->transform().find(hv::humanoid::kHeadPath) : nullptr;
  // Any missing link, from the controller to the head bone, counts as "elsewhere" and does not
  // stop the run.
  const bool onHead = orbit && orbit->camera() && head && orbit->camera()->lookAt() == head;
  s->setField("camera", onHead ? "senpai-head" : "elsewhere");

  s->expect("the tip 3.5 s after he saw it");
  hv::Ref<TipScript> tip(hub->tipScript.live());
  auto shown = [tip] { return tip.live() && tip->isOnScreen && tip->gameObject().activeInHierarchy(); };
  co_await hv::WaitUntil(shown);
  // Rounded to a tenth: 3.46 s becomes 34.6, then 35, and is written as 3.5.
  s->setField("tip_after", fmt::format("{:.1f}", std::round((e.time().time - seenAt) * 10) / 10));
  // Compared with the localized string filled with the same player name, so the check holds in
  // whichever language is in use.
  const bool senpaiTip = tip->shownText() == hub->LocString("SenpaiSawPlayerCrime", {hub->playerName});
  s->setField("tip", senpaiTip ? "SenpaiSawPlayerCrime" : "other");
  s->setField("button", tip->buttonTask == TipScript::ButtonTask::RestartGame ? "RestartGame" : "other");
  // A few frames more, so the window is drawn as it stays.
  co_await hv::WaitRealSeconds(0.25);
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(senpaiSeesCrime, "senpai-sees-crime",
                     "at 8:03 stab a weak student in front of the senpai: the camera turns to his head and, 3.5 s later, "
                     "the tip ends the day with a restart",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s); });
