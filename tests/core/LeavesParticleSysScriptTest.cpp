#include <gtest/gtest.h>

#include "core/LeavesParticleSysScript.h"
#include "platform/render/Camera.h"
#include "platform/render/LodGroup.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "tests/support/TestWorld.h"

namespace {

// Leaves at the origin whose first level reaches 10 m, a camera far beyond it, and the
// application aiming at 30 frames a second.
struct Leaves {
  hvtest::TestWorld w{"leaves"};
  hv::Camera* cam = nullptr;
  hv::ParticleSystem* ps = nullptr;
  LeavesParticleSysScript* script = nullptr;

  Leaves() {
    hv::QualitySettings::of(w.engine).setTargetFrameRate(30);
    cam = w.make("Camera")->addComponent<hv::Camera>();
    cam->transform().setPosition({0, 0, 50});
    hv::GameObject* g = w.make("Leaves");
    hv::Engine::AwakeBatch batch(w.engine);
    ps = g->addComponent<hv::ParticleSystem>();
    auto* lod = g->addComponent<hv::LodGroup>();
    lod->size = 20.0f;
    lod->setLods({hv::Lod{0.5f, {}}});
    script = g->addComponent<LeavesParticleSysScript>();
    script->mainCam = hv::refOf(cam);
  }
  // Frames until the leaves stop, the camera being far.
  int framesUntilStopped(int limit) {
    for (int i = 1; i <= limit; ++i) {
      w.step();
      if (!ps->isEmitting()) return i;
    }
    return -1;
  }
};

}  // namespace

TEST(LeavesParticleSysScript, stop_far_from_the_camera_on_the_checked_frames_only) {
  struct Case {
    int target;
    int stoppedWithin;  // at most this many frames
    int notBefore;      // and not before this many
  } cases[] = {{-1, 1, 1}, {0, 1, 1}, {30, 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Leaves l;
    EXPECT_TRUE(l.script->initialized);
    // Taken from the application's target as it is enabled.
    EXPECT_EQ(l.script->targetFPS, 30);
    l.script->targetFPS = c.target;
    ASSERT_TRUE(l.ps->isEmitting());
    const int n = l.framesUntilStopped(100);
    EXPECT_GE(n, c.notBefore);
    EXPECT_LE(n, c.stoppedWithin);
  }
}

TEST(LeavesParticleSysScript, play_again_once_the_camera_comes_near) {
  Leaves l;
  l.script->targetFPS = -1;
  l.w.step();
  ASSERT_FALSE(l.ps->isEmitting());
  l.cam->transform().setPosition({0, 0, 9});
  l.w.step();
  EXPECT_TRUE(l.ps->isEmitting());
  EXPECT_EQ(l.script->CurrentLod(), 0);
}

TEST(LeavesParticleSysScript, without_a_particle_system_the_object_switches_itself_off) {
  hvtest::TestWorld w{"leaves-missing"};
  hv::GameObject* g = w.make("Leaves");
  g->addComponent<hv::LodGroup>();
  auto* script = g->addComponent<LeavesParticleSysScript>();
  EXPECT_FALSE(script->initialized);
  EXPECT_FALSE(g->activeSelf());
}
