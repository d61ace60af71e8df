#pragma once
// What an NPC asks of its navigation-mesh agent. The engine's agent component implements it;
// StraightLineAgent stands in where no navigation mesh is built.
#include "platform/core/Math.h"

class NpcNavigation {
 public:
  virtual ~NpcNavigation() = default;
  virtual bool agentEnabled() const = 0;
  virtual void setAgentEnabled(bool on) = 0;
  virtual void setDestination(const hv::Vec3& target) = 0;
  virtual hv::Vec3 destination() const = 0;
  virtual bool hasPath() const = 0;
  virtual void resetPath() = 0;
  virtual bool isStopped() const = 0;
  virtual void setStopped(bool stopped) = 0;
  virtual hv::Vec3 velocity() const = 0;
  virtual void setVelocity(const hv::Vec3& v) = 0;
  virtual float speed() const = 0;
  virtual void setSpeed(float s) = 0;
};
