#pragma once
// A character that walks the navigation mesh: it plans a path to its destination, steers around
// other agents and moves (and turns) its object every frame. Switched off, it leaves the crowd
// and forgets its path.
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

class NavigationSystem;

enum class ObstacleAvoidance { None, Low, Medium, Good, High };

class NavMeshAgent : public Component {
 public:
  // What remainingDistance reads while the distance is not known yet.
  static constexpr float kUnknownDistance = std::numeric_limits<float>::infinity();
  // Closer than this to the end of its path an agent has arrived and drops the path.
  static constexpr float kArrivalTolerance = 0.05f;

  // False when the agent is off, not on the mesh, or no mesh point is near `target`.
  bool setDestination(const Vec3& target);
  // The point the agent is walking to (the destination snapped onto the mesh); its own position
  // when it never had one.
  Vec3 destination() const;
  // A destination was asked for and its path is still being searched.
  bool pathPending() const;
  // Held from the end of the search until resetPath, a warp, switching off, or reaching the end
  // of the path; an agent held at its stopping distance keeps its path.
  bool hasPath() const;
  // The destination cannot be reached (a closed door): the path ends at the nearest point that can.
  bool pathPartial() const;
  // Along the path to its end; kUnknownDistance while pending, 0 without a path.
  float remainingDistance() const;
  void resetPath();

  bool isStopped() const { return stopped_; }
  // A stopped agent keeps its path and brakes with its acceleration.
  void setIsStopped(bool s);

  bool warp(const Vec3& point);
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }
  // Where the simulation has the agent; differs from the transform while updatePosition is off.
  Vec3 nextPosition() const;

  Vec3 velocity() const { return velocity_; }
  // Overrides the current velocity; steering carries on from it in the next step.
  void setVelocity(const Vec3& v);
  Vec3 desiredVelocity() const { return desiredVelocity_; }

  float speed() const { return speed_; }
  void setSpeed(float v);
  float acceleration() const { return acceleration_; }
  void setAcceleration(float v);
  // Degrees per second the object turns towards the way it walks.
  float angularSpeed() const { return angularSpeed_; }
  void setAngularSpeed(float v) { angularSpeed_ = v < 0 ? 0 : v; }
  float stoppingDistance() const { return stoppingDistance_; }
  void setStoppingDistance(float d) { stoppingDistance_ = d < 0 ? 0 : d; }
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  // 0 is the most important, 99 the least; less important agents give way more.
  int priority() const { return priority_; }
  void setPriority(int p);
  ObstacleAvoidance obstacleAvoidance() const { return avoidance_; }
  void setObstacleAvoidance(ObstacleAvoidance q);

  bool updatePosition() const { return updatePosition_; }
  void setUpdatePosition(bool u) { updatePosition_ = u; }
  bool updateRotation() const { return updateRotation_; }
  void setUpdateRotation(bool u) { updateRotation_ = u; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system() const;
  void paramsChanged();

  float speed_ = 3.5f;
  float acceleration_ = 8.0f;
  float angularSpeed_ = 120.0f;
  float stoppingDistance_ = 0.0f;
  float radius_ = 0.25f;
  float height_ = 2.0f;
  int priority_ = 50;
  ObstacleAvoidance avoidance_ = ObstacleAvoidance::High;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  bool stopped_ = false;

  // Kept by the navigation system.
  int crowdIndex_ = -1;
  bool attached_ = false;
  bool wantsPath_ = false;    // a destination is held (pending, walking or stopped on the way)
  bool planned_ = false;      // the path to the current destination has been found
  bool arrived_ = false;      // within stopping distance of the end; brakes
  Vec3 destination_{};
  bool hasDestination_ = false;  // destination_ was ever set
  Vec3 position_{};           // simulated position
  Vec3 written_{};            // last position written to the transform
  Vec3 velocity_{};
  Vec3 desiredVelocity_{};
  // The mesh lookups of the last placement: from placedFrom_, snapped to placedSnap_, which the
  // crowd put on polygon placedRef_ at placedAt_; good while the mesh is placedMesh_.
  unsigned placedMesh_ = 0;
  Vec3 placedFrom_{};
  Vec3 placedSnap_{};
  unsigned placedRef_ = 0;
  Vec3 placedAt_{};
};

}  // namespace hv
