/*
 * Turns what lies around an NPC into reactions. BuildVisionVolume() hangs the eyes and the sight
 * capsule under the NPC and wires this component; start() then makes the detection arrow where it
 * can and begins NPCVision(), which repeats NPCVisionLoop(). A pass gathers colliders with
 * Overlap(), picks them by tag, tests the line to them with LineTestFrom() and may end in
 * StartReaction() or HandToArrow(). The overlap helpers share one buffer, so a new overlap
 * overwrites the results of the last.
 */
#include "npc/NPCColliderScript.h"

#include <algorithm>

#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Resources.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "ui/DetectionArrow.h"

std::shared_ptr<hv::Material> NPCColliderScript::DeveloperViewMaterial() {
  auto mat = hv::Material::create("Unlit", {0.2f, 0.8f, 1.0f, 0.18f}, "SightVolume");
  mat->setOverrideTag("RenderType", "Transparent");
  return mat;
}

// The fields set at the end are what start() reads, so they must be filled before it runs. The NPC
// keeps the component in sightCollider, which its own methods at the end use.
NPCColliderScript* NPCColliderScript::BuildVisionVolume(Interactable& npc) {
  hv::Engine& e = npc.engine();
  hv::Transform& t = npc.transform();
  hv::GameObject* eyes = e.createObject(npc.eyesPositionTransformName, &t);
  eyes->transform().setLocalPosition({0, kEyesHeight, 0});

  hv::GameObject* volume = e.createObject("SightVolume", &t);
  volume->setLayer(hv::Layers::kNPCSight);
  volume->transform().setLocalScale({2 * kVolumeRadius, 1, kVolumeDepth});
  // Placed in world space from the NPC's position and facing: from (0, 0, 0) facing (0, 0, 1) the
  // centre lands at (0, 0, 7.5).
  volume->transform().setPosition(npc.npos + npc.nrot * (kVolumeDepth * 0.5f));
  // Only the heading counts, so the volume stays level. A facing straight up or down leaves no
  // heading, and the turn is skipped.
  const hv::Vec3 flat{npc.nrot.x, 0, npc.nrot.z};
  if (flat.sqrLength() > hv::kEpsilon) volume->transform().setRotation(hv::Quat::lookRotation(flat));
  auto* capsule = volume->addComponent<hv::CapsuleCollider>();
  capsule->isTrigger = true;
  auto* renderer = volume->addComponent<hv::MeshRenderer>();
  renderer->mesh = hv::Mesh::primitive(hv::PrimitiveType::Capsule);
  if (npc.mat) renderer->setSharedMaterial(npc.mat);
  // Hidden until ToggleVisibility() flips it; the overlaps do not depend on the renderer.
  renderer->setEnabled(false);

  auto* sight = volume->addComponent<NPCColliderScript>();
  sight->interactable = npc.self<Interactable>();
  sight->interactionScript = npc.interactionScript;
  sight->cam = npc.cam;
  sight->eyesTransform = eyes->ref();
  sight->detectionArrowPrefab = npc.detectionArrowPrefab;
  sight->detectionArrowParent = npc.detectionArrowParent;
  npc.shape = volume->ref();
  npc.sightCollider = sight->self<NPCColliderScript>();
  return sight;
}

// Without a living NPC or a known prefab no arrow is made. HandToArrow() then drops the milder
// sights, while StartReaction() still works.
void NPCColliderScript::start() {
  Interactable* npc = interactable.live();
  hv::Resources& res = engine().resources();
  if (npc && !detectionArrowPrefab.empty() && res.hasTemplate(detectionArrowPrefab)) {
    hv::GameObject* parent = detectionArrowParent.live();
    if (hv::GameObject* arrow = res.instantiate(detectionArrowPrefab, parent ? &parent->transform() : nullptr)) {
      arrow->setName((npc->npc ? npc->npc->npcName : npc->gameObject().name()) + "'s DA");
      if (auto* da = arrow->getComponent<DetectionArrow>()) {
        da->cam = cam;
        da->interactable = npc->gameObject().ref();
        detectionArrow = da->self<DetectionArrow>();
      }
    }
  }
  meshRenderer = hv::refOf(getComponent<hv::MeshRenderer>());
  policeInvestigationScript = hv::refOf(PoliceInvestigationScript::Singleton(engine()));
  startRoutine(NPCVision());
}

hv::Routine NPCColliderScript::NPCVision() {
  // Each NPC starts at its own moment, so the passes of a crowd spread over the period.
  co_await hv::WaitSeconds(engine().random().range(0.0f, kPassSeconds));
  for (;;) {
    Interactable* npc = interactable.live();
    // This ends the routine for good. Shock and disableVision are tested in NPCVisionLoop()
    // instead, so they skip passes and sight resumes once they clear.
    if (!npc || npc->isDead || npc->isBeingKilled) co_return;
    NPCVisionLoop();
    co_await waitFourthSecond;
  }
}

// ---- what the player is doing ------------------------------------------------------------------

NPCColliderScript::PlayerState NPCColliderScript::Player() const {
  // With no interaction script every flag stays false, so the player counts as doing nothing.
  PlayerState p;
  InteractionScript* h = interactionScript.live();
  if (!h) return p;
  p.caught = h->isKillingAPerson || h->isPullingACorpse || h->isDoingSomethingIllegal;
  p.armed = h->isHoldingAWeapon;
  p.visiblyArmed = h->isHoldingAVisiblyHarmfulWeapon;
  p.trespassing = h->isTrespassing;
  // Blood and sanity are kept by the camera script; without it both read as false.
  if (ThirdPersonCam* c = h->player.live()) {
    p.bloody = c->bloodSplatterlevel != ThirdPersonCam::BloodSplatterlevel::Zero;
    p.insane = c->IsInsane();
  }
  return p;
}

// A weapon that is not visibly harmful is no crime by itself: with only `armed` set this returns
// false, and so does IsPlayerSuspicious().
bool NPCColliderScript::IsPlayerCommittingCrime() const {
  PlayerState p = Player();
  return p.caught || p.visiblyArmed || p.bloody || p.insane;
}

bool NPCColliderScript::IsPlayerSuspicious() const { return IsPlayerCommittingCrime() || Player().trespassing; }

hv::Transform* NPCColliderScript::PlayerTransform() const {
  InteractionScript* h = interactionScript.live();
  return h ? &h->transform() : nullptr;
}

PoliceInvestigationScript* NPCColliderScript::Registry() {
  // The lookup is repeated whenever the kept handle is dead, so a registry that appears after
  // start() is still found.
  if (!policeInvestigationScript.alive()) policeInvestigationScript = hv::refOf(PoliceInvestigationScript::Singleton(engine()));
  return policeInvestigationScript.live();
}

// A scene without a registry (the home's guest, the prisoner) has neither bodies nor blood.
bool NPCColliderScript::AreThereCorpsesOnGround() {
  PoliceInvestigationScript* r = Registry();
  return r && !r->corpsesOnTerritory.empty();
}

bool NPCColliderScript::IsThereBloodOnGround() {
  PoliceInvestigationScript* r = Registry();
  return r && !r->bloodPondsOnTerritory.empty();
}

// ---- overlaps and line tests -------------------------------------------------------------------

int NPCColliderScript::Overlap(float radius) {
  // Cleared first so that no pointer from an earlier overlap, perhaps to a destroyed collider, is
  // left behind.
  std::fill(npcsVisibleObjectsBuffer.begin(), npcsVisibleObjectsBuffer.end(), nullptr);
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!world) return 0;
  const hv::Vec3 centre = transform().position();
  const int capacity = static_cast<int>(npcsVisibleObjectsBuffer.size());
  int n = world->overlapSphereNonAlloc(centre, radius, npcsVisibleObjectsBuffer.data(), capacity, layerMaskDetectFilter,
                                       hv::QueryTriggerInteraction::Collide);
  // A full buffer cannot tell an exact fit from an overflow, so both repeat the query. With 40
  // hits the buffer grows to 40 + 25 = 65 slots, and later overlaps of up to 64 hits need no
  // second query.
  if (n >= capacity) {
    // A crowded spot (many pools, many bones) must not push the player out of the results.
    std::vector<hv::Collider*> all = world->overlapSphere(centre, radius, layerMaskDetectFilter, hv::QueryTriggerInteraction::Collide);
    npcsVisibleObjectsBuffer.assign(all.size() + kBufferSize, nullptr);
    std::copy(all.begin(), all.end(), npcsVisibleObjectsBuffer.begin());
    n = static_cast<int>(all.size());
  }
  return n;
}

// Proves presence only: there is no line test, so the collider returned may be behind a wall.
hv::Collider* NPCColliderScript::IsSpecificColliderAround(const std::string& tag, float radius) {
  const int n = Overlap(radius);
  hv::Collider* found = nullptr;
  for (int i = 0; i < n; ++i)
    if (hv::Collider* c = npcsVisibleObjectsBuffer[static_cast<std::size_t>(i)]; c && c->gameObject().compareTag(tag)) found = c;
  return found;
}

hv::Collider* NPCColliderScript::DoesSeeAnyColliderWithTag(const std::string& tag, float radius) {
  const int n = Overlap(radius);
  for (int i = 0; i < n; ++i) {
    hv::Collider* c = npcsVisibleObjectsBuffer[static_cast<std::size_t>(i)];
    if (c && c->gameObject().compareTag(tag) && CheckIfTargetVisible(c->transform())) return c;
  }
  return nullptr;
}

// True when no structure is hit, and also when there is no physics world. With eyes at (0, 1.5, 0)
// and a target at (0, 0, 10) the ray starts at height 2.5, runs parallel to the eyes' line for
// about 10.3 m and ends near height 0.97, so a 1 m wall halfway, where the ray is about 1.75 high,
// does not block it.
bool NPCColliderScript::LineTestFrom(const hv::Vec3& eyes, const hv::Vec3& target) const {
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!world) return true;
  // Raised above the eyes, but aimed along the line the eyes see.
  const hv::Vec3 start = eyes + hv::Vec3{0, kLineTestRaise, 0};
  const hv::Vec3 dir = (target - eyes).normalized();
  const float length = hv::Vec3::distance(start, target);
  return !world->raycast(start, dir, nullptr, length, kLineTestMask, hv::QueryTriggerInteraction::Collide);
}

bool NPCColliderScript::CheckIfTargetVectorVisible(const hv::Vec3& point) const {
  hv::GameObject* eyes = eyesTransform.live();
  // If the eyes object is gone, the line starts at the volume's centre instead.
  const hv::Vec3 from = eyes ? eyes->transform().position() : transform().position();
  return LineTestFrom(from, point);
}

bool NPCColliderScript::CheckIfTargetVisible(const hv::Transform& target) const { return CheckIfTargetVectorVisible(target.position()); }

bool NPCColliderScript::CheckIfPlayerIsInSight() {
  hv::Collider* found = IsSpecificColliderAround(playerTag, detectRadius);
  if (!found) return false;
  hv::Transform* p = PlayerTransform();
  // The tagged collider settles the range, but the line test aims at the player's own transform
  // when there is one.
  return CheckIfTargetVisible(p ? *p : found->transform());
}

// Both distances are taken from the volume's centre, not between body and player, so the two may
// be up to about 16 m apart. The line to the player starts at npc->npos, not at the eyes object.
bool NPCColliderScript::CheckIfPlayerIsNearACorpse() {
  Interactable* npc = interactable.live();
  if (!npc || !IsSpecificColliderAround(corpseTag, kNearACorpseRadius) || !IsPlayerSuspicious()) return false;
  hv::Collider* found = IsSpecificColliderAround(playerTag, kNearACorpseRadius);
  if (!found) return false;
  hv::Transform* p = PlayerTransform();
  return LineTestFrom(npc->npos, (p ? *p : found->transform()).position());
}

// ---- the pass ----------------------------------------------------------------------------------

void NPCColliderScript::NPCVisionLoop() {
  Interactable* npc = interactable.live();
  if (!npc || npc->isShocked || npc->disableVision || npc->isDead || npc->isBeingKilled) return;
  const PlayerState p = Player();
  const bool witnessed = npc->hasSeenPlayerCommittingAMurder;

  // One overlap tells whether a body lies in range and which is the first one in view.
  bool bodyInRange = false;
  hv::Collider* body = nullptr;
  // An empty registry saves the overlap.
  if (AreThereCorpsesOnGround()) {
    const int n = Overlap(detectRadius);
    // Nothing in this loop may start another overlap, as that would overwrite the buffer being
    // read. `body` points to the collider, not to a slot, so it outlives the later overlaps.
    for (int i = 0; i < n; ++i) {
      hv::Collider* c = npcsVisibleObjectsBuffer[static_cast<std::size_t>(i)];
      if (!c || !c->gameObject().compareTag(corpseTag)) continue;
      bodyInRange = true;
      if (CheckIfTargetVisible(c->transform())) {
        body = c;
        break;
      }
    }
  }
  if (bodyInRange) {
    if (body) {
      if (CheckIfPlayerIsNearACorpse()) {
        // Order matters when several flags are set: a weapon wins over being caught in the act. A
        // trespasser with a hidden weapon gets here too, since trespassing makes the player
        // suspicious and `armed` then picks this case.
        if (p.armed && !npc->isDead && !witnessed) return StartReaction(SightReaction::OnPlayerArmedNearACorpse);
        if (p.caught && !npc->isBeingKilled && !witnessed) return StartReaction(SightReaction::OnCrimeWitness);
        if (p.bloody && !npc->isDead && !witnessed) return StartReaction(SightReaction::OnPlayerArmedNearACorpse);
        if (p.insane && !npc->isDead && !witnessed) return StartReaction(SightReaction::OnCrimeWitness);
      }
      if (!npc->hasSeenACorpse && !npc->isSpooked) StartReaction(SightReaction::OnCorpseNotice, &body->gameObject());
      // A body in view ends the pass even when it was noticed before, so blood and the milder
      // sights wait until it is out of view.
      return;
    }
    // Every body in range is hidden: blood, then the player.
    if (IsThereBloodOnGround())
      if (hv::Collider* pool = DoesSeeAnyColliderWithTag(bloodTag, kBloodRadius)) return BloodSighting(*pool);
    return PlayerInSightBooleanCheck();
  }

  if (IsPlayerSuspicious() && IsSpecificColliderAround(playerTag, detectRadius)) {
    if (IsThereBloodOnGround())
      if (hv::Collider* pool = DoesSeeAnyColliderWithTag(bloodTag, kBloodRadius)) return BloodSighting(*pool);
    return PlayerInSightBooleanCheck();
  }

  // Reached when no body and no suspicious player is in range: the pool alone is the finding, and
  // only for an NPC not yet spooked that has seen no body.
  if (IsThereBloodOnGround() && !npc->isSpooked && !npc->hasSeenACorpse)
    if (hv::Collider* pool = DoesSeeAnyColliderWithTag(bloodTag, kBloodRadius))
      StartReaction(SightReaction::OnBloodSeen, &pool->gameObject());
}

// Seeing a pool makes the NPC judge the player first. Only the line test is applied to the player
// here, not detectRadius. If nothing about the player applies, the pool itself is the finding.
void NPCColliderScript::BloodSighting(hv::Collider& pool) {
  Interactable* npc = interactable.live();
  if (!npc) return;
  const PlayerState p = Player();
  const bool witnessed = npc->hasSeenPlayerCommittingAMurder;
  hv::Transform* player = PlayerTransform();
  if (player && CheckIfTargetVisible(*player)) {
    if (p.caught && !witnessed && !npc->isBeingKilled) return StartReaction(SightReaction::OnCrimeWitness);
    // Unlike its neighbours, this case does not look at `witnessed`. Insanity with a hidden weapon
    // counts as much as a weapon in plain view.
    if (!npc->isSpooked && (p.visiblyArmed || (p.insane && p.armed))) return StartReaction(SightReaction::OnPlayerSeenBloodyAndArmed);
    if (p.bloody && !witnessed) return StartReaction(SightReaction::OnPlayerSeenBloodyAndArmed);
  }
  if (!npc->hasSeenACorpse && !npc->isSpooked) StartReaction(SightReaction::OnBloodSeen, &pool.gameObject());
}

// Cases run from gravest to mildest. Most return once their flags match, even if the player is out
// of sight, so a hidden player is not tried against a milder case.
void NPCColliderScript::PlayerInSightBooleanCheck() {
  Interactable* npc = interactable.live();
  if (!npc) return;
  const PlayerState p = Player();
  const bool witnessed = npc->hasSeenPlayerCommittingAMurder;
  // Once the NPC has seen a body, any crime counts as witnessed: blood on the player alone is then
  // enough to react without the arrow.
  if ((p.caught || (npc->hasSeenACorpse && IsPlayerCommittingCrime())) && !witnessed && !npc->isBeingKilled) {
    if (CheckIfPlayerIsInSight()) StartReaction(SightReaction::OnCrimeWitness);
    return;
  }
  // Any two of armed, bloody and insane are enough.
  if (!npc->isSpooked && !witnessed && ((p.armed && p.bloody) || (p.insane && p.armed) || (p.insane && p.bloody))) {
    if (CheckIfPlayerIsInSight()) HandToArrow(SightReaction::OnPlayerSeenBloodyAndArmed);
    return;
  }
  if (!npc->isSpooked && p.visiblyArmed) {
    if (CheckIfPlayerIsInSight()) HandToArrow(SightReaction::OnPlayerArmed);
    return;
  }
  // Visibility is part of this condition, so a bloody player behind a wall falls through to the
  // cases below. detectRadius is not tested here.
  if (hv::Transform* player = PlayerTransform();
      player && !npc->hasSeenACorpse && p.bloody && !witnessed && CheckIfTargetVisible(*player)) {
    HandToArrow(SightReaction::OnPlayerSeenBloody);
    return;
  }
  if (npc->isSpooked) return;
  if (p.insane) {
    if (CheckIfPlayerIsInSight()) HandToArrow(SightReaction::OnPlayerBehavingStrange);
    return;
  }
  if (p.trespassing && CheckIfPlayerIsInSight()) HandToArrow(SightReaction::OnTrespassingWitness);
}

void NPCColliderScript::StartReaction(SightReaction r, hv::GameObject* finding) {
  if (Interactable* npc = interactable.live()) GameServices::of(engine()).witnesses->react(*npc, r, finding);
}

// The reaction may start later, when the arrow calls back. The callback therefore holds a Ref, not
// a pointer, and does nothing if the NPC is gone by then.
void NPCColliderScript::HandToArrow(SightReaction r) {
  Interactable* npc = interactable.live();
  DetectionArrow* arrow = detectionArrow.live();
  hv::Transform* player = PlayerTransform();
  if (!npc || !arrow || !player) return;
  hv::Ref<Interactable> who = npc->self<Interactable>();
  arrow->ActivateArrow(&npc->transform(), player, [who, r] {
    if (Interactable* n = who.live()) GameServices::of(n->engine()).witnesses->react(*n, r, nullptr);
  });
}

// ---- the developer view and the senpai ---------------------------------------------------------

void NPCColliderScript::ToggleVisibility() {
  if (hv::MeshRenderer* r = meshRenderer.live()) r->setEnabled(!r->enabled());
}

void NPCColliderScript::SetSenpaiArrow() {
  if (DetectionArrow* a = detectionArrow.live()) a->SetSenpaiArrow();
}

void Interactable::ToggleVisionMeshRenderer() {
  if (NPCColliderScript* sight = sightCollider.live()) sight->ToggleVisibility();
}

// The arrow exists only after the sight's start() has run, so this waits for it. The sight is
// looked up again after the wait because it may have changed meanwhile.
hv::Routine Interactable::SetSenpaiDetectionArrow() {
  auto arrowMade = [this] {
    NPCColliderScript* s = sightCollider.live();
    return s && s->detectionArrow.alive();
  };
  co_await hv::WaitUntil(arrowMade);
  if (NPCColliderScript* s = sightCollider.live()) s->SetSenpaiArrow();
}
