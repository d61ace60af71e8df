/*
 * Switches a leaf emitter on and off by camera distance. onEnable fetches the components and sets
 * initialized, without which update does nothing.
 */
#include "core/LeavesParticleSysScript.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LodGroup.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"

void LeavesParticleSysScript::onEnable() {
  targetFPS = hv::QualitySettings::of(engine()).targetFrameRate();
  lodGroup = hv::refOf(getComponent<hv::LodGroup>());
  ps = hv::refOf(getComponent<hv::ParticleSystem>());
  // Lacking either component, the whole object is switched off and initialized is not set.
  if (!lodGroup.alive() || !ps.alive()) {
    gameObject().setActive(false);
    return;
  }
  initialized = true;
}

int LeavesParticleSysScript::CurrentLod() const {
  const hv::Camera* cam = mainCam.live();
  const hv::LodGroup* group = lodGroup.live();
  if (!cam || !group || group->lods.empty()) return 0;
  // With size 10 and a first transition height of 0.2 the reach is 2, so a camera 3 away gives
  // level 1, which stops the leaves at the default stopEmittingAtLOD.
  const float reach = group->size * group->lods.front().screenRelativeTransitionHeight;
  return (cam->transform().position() - transform().position()).length() > reach ? 1 : 0;
}

void LeavesParticleSysScript::update() {
  if (!initialized) return;
  // A target of 0 or below has no frame count to divide by: check every frame.
  if (targetFPS > 0 && engine().time().frameCount % static_cast<std::uint64_t>(targetFPS) != 0) return;
  hv::ParticleSystem* p = ps.live();
  if (!p || !mainCam.alive()) return;
  if (CurrentLod() < stopEmittingAtLOD) {
    if (!p->isEmitting()) p->play();
  } else if (p->isEmitting()) {
    p->stop();
  }
}
