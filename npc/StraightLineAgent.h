#pragma once
// An agent that walks straight at its destination at its speed, reaching full speed at once.
// Used where the scene has no navigation mesh (greybox scenes, tests).
#include "npc/NpcNavigation.h"
#include "platform/core/Component.h"

class StraightLineAgent : public hv::Component, public NpcNavigation {
 public:
  bool agentEnabled() const override { return enabled(); }
  void setAgentEnabled(bool on) override { setEnabled(on); }
  void setDestination(const hv::Vec3& target) override { destination_ = target; hasPath_ = true; }
  hv::Vec3 destination() const override { return destination_; }
  bool hasPath() const override { return hasPath_; }
  void resetPath() override { hasPath_ = false; }
  bool isStopped() const override { return stopped_; }
  void setStopped(bool stopped) override { stopped_ = stopped; }
  hv::Vec3 velocity() const override { return velocity_; }
  void setVelocity(const hv::Vec3& v) override { velocity_ = v; }
  float speed() const override { return speed_; }
  void setSpeed(float s) override { speed_ = s; }

  float stoppingDistance = 0;

  void update() override;

 private:
  hv::Vec3 destination_{};
  hv::Vec3 velocity_{};
  float speed_ = 1.5f;
  bool hasPath_ = false;
  bool stopped_ = false;
};
