/*
 * Answers whether an NPC can see a point or the player. An NPC with a live sight collider has its
 * answer taken from that collider; otherwise a line-of-sight test from the eyes decides, preceded
 * for the player by a search of a sphere ahead of the NPC.
 */
#include "npc/EyesSight.h"

#include "npc/Interactable.h"
#include "npc/LineOfSight.h"
#include "npc/NPCColliderScript.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

hv::Vec3 EyesSight::EyesOf(Interactable& npc) {
  // The eyes are a transform found by name; without one they are taken as kEyesHeight above the
  // NPC's position.
  if (hv::Transform* eyes = npc.transform().find(npc.eyesPositionTransformName)) return eyes->position();
  return npc.transform().position() + hv::Vec3{0, kEyesHeight, 0};
}

bool EyesSight::seesPoint(Interactable& npc, const hv::Vec3& point) {
  if (NPCColliderScript* sight = npc.sightCollider.live()) return sight->CheckIfTargetVectorVisible(point);
  return LineOfSight::Clear(engine_, EyesOf(npc), point);
}

bool EyesSight::seesPlayer(Interactable& npc) {
  if (NPCColliderScript* sight = npc.sightCollider.live()) return sight->CheckIfPlayerIsInSight();
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine_);
  if (!world) return false;
  const hv::Transform& t = npc.transform();
  const hv::Vec3 centre = t.position() + t.forward() * kVolumeAhead;
  const hv::LayerMask seen = hv::LayerMask::ofLayers({hv::Layers::kPlayer, hv::Layers::kBlood, hv::Layers::kCorpse});
  // The layers searched can hold more than the player, so the tag decides; the first tagged
  // collider settles the answer by its line of sight.
  for (hv::Collider* c : world->overlapSphere(centre, kDetectRadius, seen, hv::QueryTriggerInteraction::Collide))
    if (c && c->gameObject().compareTag(kPlayerTag)) return seesPoint(npc, c->gameObject().transform().position());
  return false;
}
