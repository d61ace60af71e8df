// The puppet sent after the rival: a student under the curse, armed with the player's knife,
// walks up to the rival in the front yard, stabs her and dies of the curse a few seconds later,
// leaving the bloody knife on the ground for the police.
#include <fmt/format.h>

#include <memory>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/data/Resources.h"
#include "player/ListOfTools.h"
#include "player/ToolInteractable.h"

namespace {

using namespace scenariokit;

constexpr float kRivalAhead = 3.0f;
constexpr float kPuppetBeside = 4.0f;
constexpr double kHuntLimitSeconds = 40.0;

// Passes every award on to the game's own port and notes which were asked for.
struct NotedAchievements : Achievements {
  std::shared_ptr<Achievements> inner;
  std::vector<int> awarded;
  void onGettingArrested() override { inner->onGettingArrested(); }
  void addAchievement(int id) override {
    awarded.push_back(id);
    inner->addAchievement(id);
  }
};

// A boy of the roster other than the rival, to come back under the curse.
std::shared_ptr<const NPCScript> puppetDefinition(const GameScript& hub) {
  for (const auto& s : hub.studentInformation)
    if (s.NPC && s.NPC->gender == NPCScript::Gender::Male && !hub.IsThisNPCTheRival(s.NPC->npcName)) return s.NPC;
  return nullptr;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);
  GameScript* hub = GameScript::Singleton(e);
  s->expect("the rival in the school");
  auto rivalThere = [hub] { return hub && hub->GetRivalInteractable(); };
  co_await hv::WaitUntil(rivalThere);
  Interactable* rival = hub->GetRivalInteractable();
  auto def = puppetDefinition(*hub);
  auto tools = ListOfTools::load(e);
  ToolRef knife = tools ? tools->byName("Knife") : ToolRef{};
  if (!def || !knife) {
    s->fail("no boy to curse, or no knife among the tools");
    co_return;
  }

  hv::GameObject* me = player(e);
  const hv::Vec3 ahead = hv::Vec3{me->transform().forward().x, 0, me->transform().forward().z}.normalized();
  const hv::Vec3 left{-ahead.z, 0, ahead.x};
  const hv::Vec3 rivalAt = me->transform().position() + ahead * kRivalAhead;
  // Fixture: the rival waits in view of the camera and the puppet comes back beside her, as the
  // loaded save would have it; the weapon goes into its hand as the conversation's Do-the-job
  // button hands it over, until that button drives this run.
  s->expect("the rival and the puppet placed in the front yard");
  if (!standNpc(*rival, rivalAt, left)) {
    s->fail("the rival's spot is off the walkable ground");
    co_return;
  }
  rival->isDistracted = true;
  Interactable* puppet = hub->SpawnASpecificCharacter(def, rivalAt + left * kPuppetBeside, false, true, true);
  if (!puppet) {
    s->fail("the puppet was not spawned");
    co_return;
  }
  co_await hv::NextFrame{};
  auto noted = std::make_shared<NotedAchievements>();
  GameServices& services = GameServices::of(e);
  noted->inner = services.achievements;
  services.achievements = noted;
  if (hv::GameObject* model = puppet->animatedModel.live())
    if (hv::Transform* hand = model->transform().find(hv::humanoid::kRightHandPath)) {
      auto& res = e.resources();
      const std::string inHand = knife->toolModel + ToolScript::kInHandSuffix;
      hv::GameObject* copy = res.instantiate(res.hasTemplate(inHand) ? inHand : knife->toolModel, hand);
      if (copy) puppet->heldToolModel = copy->ref();
    }
  puppet->heldTool = knife;
  hv::Ref<Interactable> puppetRef = puppet->self<Interactable>(), rivalRef = rival->self<Interactable>();
  puppet->EliminateTarget(*rival);

  s->expect("the puppet to kill the rival and die of the curse");
  const double started = e.time().time;
  auto over = [&e, puppetRef, started] { return !puppetRef.alive() || e.time().time - started > kHuntLimitSeconds; };
  co_await hv::WaitUntil(over);
  co_await hv::NextFrame{};
  services.achievements = noted->inner;

  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
  int bloodyLying = 0;
  if (registry)
    for (auto& t : registry->toolsOnTerritory)
      if (ToolInteractable* lying = t.live(); lying && lying->isBloody) ++bloodyLying;
  const bool victimDead = !rivalRef.alive() && rivalRef.get() && rivalRef.get()->isDead;
  const bool hunterDead = !puppetRef.alive() && puppetRef.get() && puppetRef.get()->isDead;
  const bool flag = registry && registry->controlledPuppetCharacterEliminated;
  int award = 0;
  for (int id : noted->awarded) award += id == Interactable::kPuppetEliminatedAchievement;
  s->setField("victim_dead", victimDead ? "1" : "0");
  s->setField("hunter_dead", hunterDead ? "1" : "0");
  s->setField("bloody_tools_lying", std::to_string(bloodyLying));
  s->setField("puppet_eliminated", flag ? "1" : "0");
  s->setField("achievement_20", std::to_string(award));
  if (victimDead && hunterDead && bloodyLying == 1 && flag && award == 1) s->pass();
  else s->fail(fmt::format("victim dead {}, hunter dead {}, {} bloody tools lying", victimDead, hunterDead, bloodyLying));
}

}  // namespace

HV_REGISTER_SCENARIO(puppetEliminatesRival, "puppet-eliminates-rival",
                     "a puppet armed with the knife kills the rival, dies of the curse and leaves the bloody knife", 120,
                     [](hv::Scenario& s) { return play(&s); });
