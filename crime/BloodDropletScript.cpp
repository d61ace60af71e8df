/*
 * Turns falling drops into pools on the floor. Bleed waits and calls Drip, which casts a ray
 * downward and passes a hit to LandBloodDrop; that grows the pool it struck or has LayBloodPond
 * place and register a new one.
 */
#include "crime/BloodDropletScript.h"

#include "crime/BloodScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

hv::GameObject* LayBloodPond(hv::Engine& engine, const std::string& pondTemplate, const hv::Vec3& where) {
  hv::GameObject* pond =
      engine.resources().hasTemplate(pondTemplate) ? engine.resources().instantiate(pondTemplate) : nullptr;
  if (!pond) {
    hv::Log::error("no blood pool could be laid: the template '{}' did not load", pondTemplate);
    return nullptr;
  }
  pond->transform().setPosition(where);
  if (auto* registry = PoliceInvestigationScript::Singleton(engine)) registry->AddBloodPond(*pond);
  return pond;
}

void LandBloodDrop(hv::Engine& engine, const std::string& pondTemplate, const hv::RaycastHit& hit, const hv::Vec3& lift) {
  hv::GameObject& struck = hit.collider->gameObject();
  const int layer = struck.layer();
  if (layer == BloodScript::kLayer) {
    // Only a pool grows; anything else on the pools' layer keeps the drop.
    if (auto* pool = struck.getComponent<BloodScript>()) pool->ScaleBloodPond();
    return;
  }
  // With the lift Drip passes by default, a hit at height 0 puts the pool at 0.03.
  if (layer == hv::Layers::kGround || layer == hv::Layers::kStructure) LayBloodPond(engine, pondTemplate, hit.point + lift);
}

void BloodDropletScript::awake() { startRoutine(Bleed()); }

void BloodDropletScript::Drip() {
  hv::RaycastHit hit;
  // Trigger colliders count as hits, and a surface more than 2 units below the source gets no
  // drop.
  if (!hv::Physics::raycast(transform().position(), hv::Vec3{0, -1, 0}, &hit, kRayLength, layers,
                            hv::QueryTriggerInteraction::Collide))
    return;
  LandBloodDrop(engine(), bloodPondObject, hit, slightUp);
}

hv::Routine BloodDropletScript::Bleed() {
  dropletsNumber = kDroplets;
  for (int i = 0; i < dropletsNumber; ++i) {
    // The wait comes first: with 15 drops the first falls after about 2 seconds and the last after
    // about 30.
    co_await hv::WaitSeconds(kDripSeconds);
    Drip();
  }
}
