/*
 * Passes an NPC's navigation calls on to an engine agent held by reference. Each call first checks
 * that the agent is still alive. Without one, commands do nothing and queries answer false or
 * zero, so callers need no check of their own.
 */
#pragma once
// The NPC's view of the engine's navigation-mesh agent on the same object.
#include "npc/NpcNavigation.h"
#include "platform/core/Component.h"
#include "platform/nav/NavMeshAgent.h"

class NavMeshAgentNavigation : public hv::Component, public NpcNavigation {
 public:
  hv::Ref<hv::NavMeshAgent> agent;

  // False both for a disabled agent and for one that is gone.
  bool agentEnabled() const override { return agent.live() && agent->enabled(); }
  void setAgentEnabled(bool on) override {
    if (auto* a = agent.live()) a->setEnabled(on);
  }
  void setDestination(const hv::Vec3& target) override {
    if (auto* a = agent.live()) a->setDestination(target);
  }
  hv::Vec3 destination() const override { return agent.live() ? agent->destination() : hv::Vec3{}; }
  // A path still being computed counts as a path, so a caller asking right after setDestination
  // does not mistake the wait for having no route.
  bool hasPath() const override { return agent.live() && (agent->hasPath() || agent->pathPending()); }
  void resetPath() override {
    if (auto* a = agent.live()) a->resetPath();
  }
  bool isStopped() const override { return agent.live() && agent->isStopped(); }
  void setStopped(bool stopped) override {
    if (auto* a = agent.live()) a->setIsStopped(stopped);
  }
  hv::Vec3 velocity() const override { return agent.live() ? agent->velocity() : hv::Vec3{}; }
  void setVelocity(const hv::Vec3& v) override {
    if (auto* a = agent.live()) a->setVelocity(v);
  }
  float speed() const override { return agent.live() ? agent->speed() : 0.0f; }
  void setSpeed(float s) override {
    if (auto* a = agent.live()) a->setSpeed(s);
  }
};
