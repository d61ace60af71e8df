#pragma once
// The walkable surface of the level and the crowd that walks on it. The mesh is built from every
// active StaticGeometrySource when a scene has loaded (or on rebuild()), tiled so that door
// obstacles can cut into it and heal again at run time. Agents are simulated in postUpdate, after
// the components' updates and routines have chosen their destinations, and their objects are
// moved before the late updates (animation and cameras read the new poses).
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/Math.h"
#include "platform/core/System.h"

namespace hv {

class NavMeshAgent;
class NavMeshObstacle;

// How the walkable surface is measured; the defaults suit people about 2 m tall.
struct NavMeshBuildSettings {
  float agentRadius = 0.25f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float maxSlopeDegrees = 45.0f;
  float cellSize = 0.125f;    // horizontal voxel size
  float cellHeight = 0.1f;    // vertical voxel size
  int tileSize = 48;          // cells along a tile's side
  int buildThreads = 0;       // threads that voxelise tiles; 0: one per core, at most 8
  int maxAgents = 256;
  float maxAgentRadius = 1.0f;
};

struct NavMeshBuildStats {
  int tiles = 0;      // tile columns over the level
  int layers = 0;     // stacked walkable layers (floors) over all tiles
  int polygons = 0;
  int triangles = 0;  // input triangles
  double milliseconds = 0;
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  // from the start point to the (possibly partial) end
  float length() const;
};

struct NavMeshHit {
  bool hit = false;    // for raycast: true when the mesh's edge stopped the ray
  Vec3 position{};
  Vec3 normal{};       // the edge's normal on a raycast hit
  float distance = 0;
};

class NavigationSystem : public System {
 public:
  explicit NavigationSystem(Engine& e);
  ~NavigationSystem() override;

  NavMeshBuildSettings& settings() { return settings_; }

  // Collects the active static geometry and builds the mesh; false (and no mesh) when there is
  // no walkable surface. Agents and obstacles already enabled are placed on the new mesh.
  bool rebuild();
  // Builds from triangles given directly (tools and benchmarks).
  bool build(const TriangleSoup& soup);
  void clear();
  bool hasMesh() const;
  const NavMeshBuildStats& stats() const;

  // The nearest point of the mesh within maxDistance of `point`.
  std::optional<Vec3> samplePosition(const Vec3& point, float maxDistance) const;
  // Walks along the mesh surface from `from` towards `to`; hit is true when an edge of the
  // mesh (a wall, a closed door) stops the walk before `to`, and when `from` is off the mesh.
  NavMeshHit raycast(const Vec3& from, const Vec3& to) const;
  // The straight-line corners of the shortest walk; Partial when `to` cannot be reached and the
  // path ends at the closest reachable point.
  NavPath calculatePath(const Vec3& from, const Vec3& to) const;
  bool isReachable(const Vec3& from, const Vec3& to) const;

  // Obstacle changes are queued and cut into the mesh during the next postUpdate; this applies
  // them at once (tests, and code that must query right after opening a door).
  void flushObstacles();

  void postUpdate() override;
  void sceneLoaded(Scene& s) override;

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  struct World;

  void attachAgent(NavMeshAgent& a);
  void detachAgent(NavMeshAgent& a);
  void attachObstacle(NavMeshObstacle& o);
  void detachObstacle(NavMeshObstacle& o);

  // Agent operations that need the crowd.
  bool placeAgent(NavMeshAgent& a, const Vec3& at);
  void unplaceAgent(NavMeshAgent& a);
  bool requestDestination(NavMeshAgent& a);
  void pushAgentParams(NavMeshAgent& a);
  void setAgentVelocity(NavMeshAgent& a, const Vec3& v);
  void resetAgentPath(NavMeshAgent& a);
  float agentRemainingDistance(const NavMeshAgent& a) const;
  bool agentPathPartial(const NavMeshAgent& a) const;

  // Builds the mesh a scene load left for later, if there is one.
  void buildDeferred() const;
  void syncObstacles();
  void replanAll();
  void stepCrowd(float dt);

  NavMeshBuildSettings settings_;
  NavMeshBuildStats stats_;
  std::unique_ptr<World> world_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<NavMeshObstacle*> obstacles_;
  unsigned meshVersion_ = 1;  // bumped whenever the mesh or its blocked areas change
  // A scene that loaded with no agent and no obstacle on it: its geometry as it was then, and
  // the settings it was to be built with, until something first needs the mesh.
  struct Deferred {
    TriangleSoup soup;
    NavMeshBuildSettings settings;
  };
  mutable std::unique_ptr<Deferred> deferred_;
};

}  // namespace hv
