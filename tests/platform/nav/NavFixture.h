#pragma once
// Small walkable worlds for the navigation tests: boxes that count as static level geometry.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Geometry.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavigationSystem.h"
#include "support/TestWorld.h"

namespace navtest {

// A box of level geometry, placed by its object's transform.
struct LevelBox : hv::Component, hv::StaticGeometrySource {
  hv::Vec3 size{1, 1, 1};
  bool walkedOn = true;
  bool contributesToNavigation() const override { return walkedOn; }
  void appendTriangles(hv::TriangleSoup& out) const override {
    out.addBox(transform().localToWorldMatrix(), hv::Vec3{}, size);
  }
};

struct NavWorld : hvtest::TestWorld {
  explicit NavWorld(const std::string& name) : hvtest::TestWorld(name) {}
  hv::NavigationSystem& nav() { return *engine.system<hv::NavigationSystem>(); }

  hv::GameObject* box(const std::string& name, const hv::Vec3& center, const hv::Vec3& size) {
    auto* g = make(name);
    g->transform().setPosition(center);
    g->addComponent<LevelBox>()->size = size;
    return g;
  }
  // 20 m x 20 m, its top at y = 0.
  void floor() { box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
  // A wall along x at z = 0 from x0 to x1.
  void wall(float x0, float x1) { box("Wall", {(x0 + x1) * 0.5f, 1.25f, 0}, {x1 - x0, 2.5f, 0.4f}); }

  hv::NavMeshAgent* agent(const std::string& name, const hv::Vec3& at) {
    auto* g = make(name);
    g->transform().setPosition(at);
    auto* a = g->addComponent<hv::NavMeshAgent>();
    a->setSpeed(2.0f);
    return a;
  }
  hv::NavMeshObstacle* door(const hv::Vec3& at, const hv::Vec3& size) {
    auto* g = make("Door");
    g->transform().setPosition(at);
    auto* o = g->addComponent<hv::NavMeshObstacle>();
    o->setSize(size);
    return o;
  }
  // Steps until the agent has arrived (no longer pending, and within stopping distance and
  // still) or the frames run out; the frames taken.
  int walk(hv::NavMeshAgent* a, int maxFrames) {
    for (int f = 1; f <= maxFrames; ++f) {
      step();
      if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance() + 0.05f && a->velocity().length() < 0.05f) return f;
    }
    return maxFrames;
  }
};

inline float flatDistance(const hv::Vec3& a, const hv::Vec3& b) {
  return hv::Vec2::distance({a.x, a.z}, {b.x, b.z});
}

}  // namespace navtest
