#include "crime/Droplet.h"

#include "crime/BloodDropletScript.h"
#include "crime/BloodScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"

void Droplet::update() {
  if (gameObject().destroyPending()) return;
  const float dt = engine().time().deltaTime;
  if (dt <= 0) return;
  // The frame's way down is swept, so a drop never passes through a thin floor or pool. The
  // sweep starts a little higher: a ray starting right at a thin pool's top misses it.
  const float step = kFallSpeed * dt;
  const hv::Vec3 from = transform().position();
  hv::RaycastHit hit;
  if (hv::Physics::raycast(from + hv::Vec3{0, kSweepLead, 0}, hv::Vec3{0, -1, 0}, &hit, step + kSweepLead, kBloodLandsOn,
                           hv::QueryTriggerInteraction::Collide)) {
    LandBloodDrop(engine(), bloodPondObject, hit, hv::Vec3{});
    engine().destroy(&gameObject());
    return;
  }
  transform().setPosition(from - hv::Vec3{0, step, 0});
  fallen_ += dt;
  if (fallen_ >= kLongestFall) engine().destroy(&gameObject());
}
