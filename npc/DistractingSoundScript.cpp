/*
 * Spreads a noise or an alarm from a point to nearby NPCs and counts their reactions. SceneNoise
 * turns a request into a call on the scene's service; the service collects listeners through
 * Hearers, which queries the physics world, and then calls each listener. That list is complete
 * before the first of them reacts, so one NPC's reaction cannot change who else hears the same
 * noise. Giggles take a separate path that picks a single nearest collider.
 */
#include "npc/DistractingSoundScript.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/SceneSingleton.h"
#include "npc/Interactable.h"
#include "npc/LineOfSight.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
Interactable* npcOf(hv::Collider& c) { return c.gameObject().getComponentInParent<Interactable>(); }

// Falls back to the NPC's own object when there is no live animated model.
float modelHeight(Interactable& npc) {
  hv::GameObject* model = npc.animatedModel.live();
  return (model ? model : &npc.gameObject())->transform().position().y;
}
}  // namespace

std::optional<DistractingSoundScript::HeardSound> DistractingSoundScript::KindOf(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, HeardSound>, 6> kKinds{{
      {"StrangeSound", HeardSound::StrangeSound},
      {"Giggle", HeardSound::Giggle},
      {"Laugh", HeardSound::Laugh},
      {"Scream", HeardSound::Scream},
      {"MetalDetector", HeardSound::MetalDetector},
      {"ThrownItem", HeardSound::ThrownItem},
  }};
  for (const auto& [n, k] : kKinds)
    if (n == name) return k;
  return std::nullopt;
}

bool DistractingSoundScript::IsFree(const Interactable& npc) { return !npc.isDistracted && !npc.isBeingKilled && !npc.isSpooked; }

std::vector<Interactable*> DistractingSoundScript::Hearers(const hv::Vec3& origin, float height, float radius, bool throughWalls,
                                                           const Interactable* except) {
  std::vector<Interactable*> found;
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!world) return found;
  for (hv::Collider* c : world->overlapSphere(origin, radius, hv::LayerMask::ofLayer(hv::Layers::kNPC),
                                              hv::QueryTriggerInteraction::Collide)) {
    Interactable* npc = c ? npcOf(*c) : nullptr;
    // An NPC with several colliders is one listener: it hears once, and any of its colliders in
    // a clear line lets it hear.
    if (!npc || npc == except || !IsFree(*npc) || std::find(found.begin(), found.end(), npc) != found.end()) continue;
    // Height is checked apart from the sphere, since a large radius can reach through a floor:
    // with the noise at 0, a model at 2.0 passes and one at 2.1 does not.
    if (std::abs(modelHeight(*npc) - height) > kHeightTolerance) continue;
    if (!throughWalls && !LineOfSight::Clear(engine(), origin, c->transform().position())) continue;
    found.push_back(npc);
  }
  return found;
}

void DistractingSoundScript::ProduceSound(float radius, HeardSound kind, const hv::Vec3& origin) {
  soundsProduced_++;
  // Recorded before listeners are sought, so a noise nobody hears still counts and becomes the
  // last sound.
  last_ = Noise{radius, kind, origin};
  if (kind != HeardSound::Giggle) {
    // A scream skips the line-of-sight test but still keeps to the height tolerance.
    for (Interactable* npc : Hearers(origin, origin.y, radius, kind == HeardSound::Scream, nullptr))
      reactions_ += npc->OnSoundHeard(origin, kind);
    return;
  }
  // A giggle is quiet: only the nearest within reach hears it, on any floor and through walls.
  // Something on the NPC layer that is no NPC can be the nearest and then nobody hears.
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!world) return;
  hv::Collider* nearest = nullptr;
  float nearestSqr = kGiggleReachSqr;
  for (hv::Collider* c : world->overlapSphere(origin, radius, hv::LayerMask::ofLayer(hv::Layers::kNPC),
                                              hv::QueryTriggerInteraction::Collide)) {
    if (!c) continue;
    Interactable* npc = npcOf(*c);
    // A busy NPC is passed over, so the next nearest can hear instead; a collider without an NPC
    // stays in the contest.
    if (npc && !IsFree(*npc)) continue;
    const float d = (c->transform().position() - origin).sqrLength();
    // The limit starts at 30 and shrinks to the best so far: colliders 5 m and then 4 m away give
    // 25 and 16, while one at 6 m gives 36 and cannot qualify. The query's radius applies as well,
    // so a small one cuts the reach further.
    if (d < nearestSqr) {
      nearestSqr = d;
      nearest = c;
    }
  }
  if (Interactable* npc = nearest ? npcOf(*nearest) : nullptr) reactions_ += npc->OnSoundHeard(origin, kind);
}

void DistractingSoundScript::ScareNPCSAround(Interactable& source) {
  for (Interactable* npc : Hearers(source.transform().position(), modelHeight(source), kAlarmRadius, false, &source)) {
    npc->OnAlertedBySurroundingNPC(source);
    // Each hearer counts as one reaction here, whereas the sound paths add what OnSoundHeard
    // returns.
    reactions_++;
  }
}

void DistractingSoundScript::AlertNPCSAroundOfCrime(Interactable& source) {
  // Copied once, so the listeners are given the same point even if a reaction moves the source.
  const hv::Vec3 at = source.transform().position();
  for (Interactable* npc : Hearers(at, modelHeight(source), kAlarmRadius, false, &source))
    reactions_ += npc->OnSoundHeard(at, HeardSound::StrangeSound);
}

void SceneNoise::make(const std::string& type, float radius, const hv::Vec3& at) {
  auto kind = DistractingSoundScript::KindOf(type);
  if (!kind) {
    hv::Log::warning("a noise of the unknown kind '{}' was made", type);
    return;
  }
  make(*kind, radius, at);
}

void SceneNoise::make(HeardSound kind, float radius, const hv::Vec3& at) {
  // The service is looked up on each call rather than kept, so a scene change leaves no stale
  // pointer here.
  if (auto* service = SceneSingletons::of<DistractingSoundScript>(engine_, true)) service->ProduceSound(radius, kind, at);
}

void SceneNoise::scareAround(Interactable& source) {
  if (auto* service = SceneSingletons::of<DistractingSoundScript>(engine_, true)) service->ScareNPCSAround(source);
}

void SceneNoise::alertNPCsAroundOfCrime(Interactable& source) {
  if (auto* service = SceneSingletons::of<DistractingSoundScript>(engine_, true)) service->AlertNPCSAroundOfCrime(source);
}
