/*
 * Builds one-object pieces of a scene in a TestWorld and notes what physics tells them. Each add
 * function makes a named object, sets position and layer, attaches the collider and returns a
 * pointer to it, through which a test reaches the object to add a body or a recorder. Recorders
 * append to a string vector that the test owns, and countOf then searches it for exact entries.
 */
#pragma once
// Small scenes for the physics tests: boxes, spheres and a recorder of callbacks.
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace hvtest {

inline hv::BoxCollider* addBox(TestWorld& w, const std::string& name, const hv::Vec3& pos, const hv::Vec3& size, int layer = 0,
                               bool trigger = false) {
  hv::GameObject* g = w.make(name);
  g->transform().setPosition(pos);
  g->setLayer(layer);
  auto* b = g->addComponent<hv::BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  return b;
}

inline hv::SphereCollider* addSphere(TestWorld& w, const std::string& name, const hv::Vec3& pos, float radius, int layer = 0,
                                     bool trigger = false) {
  hv::GameObject* g = w.make(name);
  g->transform().setPosition(pos);
  g->setLayer(layer);
  auto* s = g->addComponent<hv::SphereCollider>();
  s->radius = radius;
  s->isTrigger = trigger;
  return s;
}

// Dereferences the system unchecked, so use it just for worlds that have a PhysicsWorld.
inline hv::PhysicsWorld& physics(TestWorld& w) { return *w.engine.system<hv::PhysicsWorld>(); }

// Writes every trigger and collision callback its object receives as "enter:Other" and so on.
struct Recorder : hv::Component {
  // Borrowed, not owned: declare the vector before the TestWorld so that it is destroyed after it.
  // While this is null no text is written, but collisions are still collected.
  std::vector<std::string>* log = nullptr;
  std::vector<hv::Collision> collisions;
  void put(const std::string& what, hv::Collider& other) {
    if (log) log->push_back(gameObject().name() + " " + what + ":" + other.gameObject().name());
  }
  void onTriggerEnter(hv::Collider& o) override { put("enter", o); }
  void onTriggerStay(hv::Collider& o) override { put("stay", o); }
  void onTriggerExit(hv::Collider& o) override { put("exit", o); }
  void onCollisionEnter(const hv::Collision& c) override {
    collisions.push_back(c);
    if (log) log->push_back(gameObject().name() + " collision:" + c.gameObject->name());
  }
};

inline int countOf(const std::vector<std::string>& log, const std::string& entry) {
  int n = 0;
  for (auto& s : log) n += s == entry;
  return n;
}

}  // namespace hvtest
