#include "platform/nav/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"

namespace hv {

namespace {

constexpr unsigned short kWalkFlag = 0x01;
constexpr unsigned short kBlockedFlag = 0x02;  // closed by a non-carving obstacle
// How far around a point a destination, a warp or a newly enabled agent looks for the mesh.
constexpr float kSnapExtents[3] = {1.0f, 2.0f, 1.0f};
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr int kMaxLayersPerTile = 32;
constexpr int kMaxObstacles = 2048;
// Agents brake for their destination using this share of their acceleration (the rest covers
// the frame's lag), and never crawl slower than the creep speed before arriving.
constexpr float kBrakingShare = 0.8f;
constexpr float kCreepSpeed = 0.2f;

const float* fp(const Vec3& v) { return &v.x; }
Vec3 vec(const float* f) { return {f[0], f[1], f[2]}; }
// Bit for bit, so that a cached lookup is only reused for exactly the same input.
bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(dtPolyRef) == sizeof(unsigned));

// Layers are small and live in memory, so they are kept as they are.
struct PlainCompressor : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

struct WalkableFlags : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kWalkFlag : 0;
  }
};

float yawRadians(const Quat& q) {
  Vec3 f = q * Vec3::forward();
  if (f.x * f.x + f.z * f.z < 1e-8f) return 0;
  return std::atan2(f.x, f.z);
}

}  // namespace

float NavPath::length() const {
  float l = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) l += Vec3::distance(corners[i - 1], corners[i]);
  return l;
}

struct NavigationSystem::World {
  PlainCompressor compressor;
  WalkableFlags meshProcess;
  dtTileCacheAlloc alloc;
  dtTileCache* tileCache = nullptr;
  dtNavMesh* navMesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  std::vector<dtObstacleRef> pendingRemovals;  // the request queue was full

  // What each crowd slot's local boundary (the walls an agent steers around) was last worked
  // out from. The crowd throws the boundary away whenever an agent is placed and works it out
  // again in its next update: a seated NPC is placed on the same spot every frame, and the
  // boundary would come out the same each time. It is a pure function of the polygon, the
  // point, the query range and the mesh, so while all four are unchanged it is kept.
  struct Boundary {
    bool known = false;      // the slot's boundary was worked out from what follows
    dtPolyRef ref = 0;
    float pos[3] = {};
    float range = 0;
    unsigned mesh = 0;       // meshVersion_ when it was worked out
    bool placed = false;     // placed since the last crowd update, at placedRef/placedPos
    dtPolyRef placedRef = 0;
    float placedPos[3] = {};
    unsigned placedMesh = 0;
  };
  std::vector<Boundary> boundaries;  // by crowd slot
  std::vector<int> stillSlots;       // crowd slots whose velocity samples are skipped this update
  // The lowest crowd slot not in use. Only addAgent and removeAgent below take and free slots,
  // and adding always takes the lowest free one, so this is kept as they are called instead
  // of asking every slot below an agent's own whether it is in use.
  int firstFree = 0;

  int addAgent(const Vec3& p, const dtCrowdAgentParams& params) {
    const int idx = crowd->addAgent(fp(p), &params);
    if (idx >= 0)
      while (firstFree < crowd->getAgentCount() && crowd->getAgent(firstFree)->active) ++firstFree;
    return idx;
  }
  void removeAgent(int idx) {
    crowd->removeAgent(idx);
    firstFree = std::min(firstFree, idx);
  }

  World() {
    filter.setIncludeFlags(kWalkFlag);
    filter.setExcludeFlags(kBlockedFlag);
  }
  ~World() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(navMesh);
    dtFreeTileCache(tileCache);
  }

  dtPolyRef nearest(const Vec3& p, const float* extents, Vec3* out) const {
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(query->findNearestPoly(fp(p), extents, &filter, &ref, pt)) || !ref) return 0;
    if (out) *out = vec(pt);
    return ref;
  }

  // Runs the tile cache until every queued obstacle change is in the mesh.
  bool settle() {
    bool changed = false;
    for (int guard = 0; guard < 4096; ++guard) {
      bool upToDate = false;
      tileCache->update(0, navMesh, &upToDate);
      if (upToDate) break;
      changed = true;
    }
    return changed;
  }
};

NavigationSystem::NavigationSystem(Engine& e) : System(e) {}
NavigationSystem::~NavigationSystem() = default;

bool NavigationSystem::hasMesh() const {
  buildDeferred();
  return world_ != nullptr;
}

const NavMeshBuildStats& NavigationSystem::stats() const {
  buildDeferred();
  return stats_;
}

namespace {

TriangleSoup navigationGeometry(Engine& e) {
  TriangleSoup soup;
  for (StaticGeometrySource* src : e.findObjectsOfType<StaticGeometrySource>(false))
    if (src->contributesToNavigation()) src->appendTriangles(soup);
  return soup;
}

}  // namespace

// Building the mesh is most of a scene's start-up work here, and a scene no one walks on (the
// menu's stage) never needs it. A scene that loads with no agent and no obstacle keeps its
// geometry and settings as they were, and the mesh is built from them the first time anything
// asks for it: an agent switching on, a query, flushObstacles, or a postUpdate with obstacles to
// cut in. Until then nothing reads the mesh, and the build is a function of the geometry and the
// settings alone (with no agent or obstacle to place), so the mesh comes out as it would have at
// the load. What the build has to say (a tile with too many floors) is said when it runs.
void NavigationSystem::sceneLoaded(Scene&) {
  TriangleSoup soup = navigationGeometry(engine());
  if (!agents_.empty() || !obstacles_.empty() || soup.indices.empty()) {
    build(soup);  // an empty level warns at once, as it always has
    return;
  }
  clear();
  deferred_ = std::make_unique<Deferred>(Deferred{std::move(soup), settings_});
}

void NavigationSystem::buildDeferred() const {
  if (!deferred_) return;
  std::unique_ptr<Deferred> d = std::move(deferred_);
  auto* self = const_cast<NavigationSystem*>(this);
  // Built with the settings of the load; settings changed since then are kept for next time.
  // Obstacles switched on since the load would have waited for the next postUpdate to be cut
  // in, and still do; agents are placed by whatever asked for the mesh, as they would have been.
  NavMeshBuildSettings now = self->settings_;
  std::vector<NavMeshObstacle*> waiting = std::move(self->obstacles_);
  self->obstacles_.clear();
  self->settings_ = d->settings;
  self->build(d->soup);
  self->settings_ = now;
  self->obstacles_ = std::move(waiting);
}

bool NavigationSystem::rebuild() { return build(navigationGeometry(engine())); }

void NavigationSystem::clear() {
  deferred_.reset();
  // Agents keep their destinations: a new mesh sends them on their way again.
  for (NavMeshAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->planned_ = false;
    a->arrived_ = false;
    a->velocity_ = {};
    a->desiredVelocity_ = {};
  }
  for (NavMeshObstacle* o : obstacles_) {
    o->applied_ = false;
    o->ref_ = 0;
  }
  world_.reset();
  stats_ = {};
  meshVersion_++;
}

bool NavigationSystem::build(const TriangleSoup& soup) {
  auto t0 = std::chrono::steady_clock::now();
  clear();
  const NavMeshBuildSettings& s = settings_;
  const int nverts = static_cast<int>(soup.vertices.size());
  const int ntris = static_cast<int>(soup.indices.size() / 3);
  stats_.triangles = ntris;
  if (ntris == 0) {
    Log::warning("navigation: no static geometry to build a mesh from");
    return false;
  }
  const float* verts = &soup.vertices[0].x;
  float bmin[3], bmax[3];
  rcCalcBounds(verts, nverts, bmin, bmax);

  const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  const int walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  const int border = walkableRadius + 3;
  const int tileCells = std::clamp(s.tileSize, 16, 255 - 2 * border);
  const float tileWorld = static_cast<float>(tileCells) * s.cellSize;
  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, s.cellSize, &gw, &gh);
  const int tw = (gw + tileCells - 1) / tileCells;
  const int th = (gh + tileCells - 1) / tileCells;
  stats_.tiles = tw * th;

  // Every triangle goes to the tiles its footprint (grown by the border) touches.
  std::vector<std::vector<int>> tileTris(static_cast<std::size_t>(tw * th));
  const float pad = static_cast<float>(border) * s.cellSize;
  for (int t = 0; t < ntris; ++t) {
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int k = 0; k < 3; ++k) {
      const Vec3& v = soup.vertices[static_cast<std::size_t>(soup.indices[static_cast<std::size_t>(t * 3 + k)])];
      lo[0] = std::min(lo[0], v.x); hi[0] = std::max(hi[0], v.x);
      lo[1] = std::min(lo[1], v.z); hi[1] = std::max(hi[1], v.z);
    }
    int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - pad - bmin[0]) / tileWorld)));
    int x1 = std::min(tw - 1, static_cast<int>(std::floor((hi[0] + pad - bmin[0]) / tileWorld)));
    int z0 = std::max(0, static_cast<int>(std::floor((lo[1] - pad - bmin[2]) / tileWorld)));
    int z1 = std::min(th - 1, static_cast<int>(std::floor((hi[1] + pad - bmin[2]) / tileWorld)));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) tileTris[static_cast<std::size_t>(x + z * tw)].push_back(t);
  }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  cfg.walkableHeight = walkableHeight;
  cfg.walkableClimb = walkableClimb;
  cfg.walkableRadius = walkableRadius;
  cfg.tileSize = tileCells;
  cfg.borderSize = border;
  cfg.width = tileCells + border * 2;
  cfg.height = tileCells + border * 2;

  auto world = std::make_unique<World>();
  struct Layer { unsigned char* data; int size; };
  // Tiles are independent, so they are voxelised on several threads; each keeps its own layers
  // and the lists are joined in tile order, so the mesh does not depend on the thread count.
  std::vector<std::vector<Layer>> tileLayers(static_cast<std::size_t>(tw * th));
  std::vector<int> crowded(static_cast<std::size_t>(tw * th), 0);
  auto buildTile = [&](int tx, int ty, rcContext& ctx, std::vector<int>& triIdx, std::vector<unsigned char>& areas) {
    const std::size_t ti = static_cast<std::size_t>(tx + ty * tw);
    const std::vector<int>& list = tileTris[ti];
    if (list.empty()) return;
    float tmin[3] = {bmin[0] + tx * tileWorld - pad, bmin[1], bmin[2] + ty * tileWorld - pad};
    float tmax[3] = {bmin[0] + (tx + 1) * tileWorld + pad, bmax[1], bmin[2] + (ty + 1) * tileWorld + pad};
    triIdx.clear();
    for (int t : list)
      for (int k = 0; k < 3; ++k) triIdx.push_back(soup.indices[static_cast<std::size_t>(t * 3 + k)]);
    const int nt = static_cast<int>(list.size());
    areas.assign(static_cast<std::size_t>(nt), 0);

    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
    bool ok = solid && chf && lset && rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, tmin, tmax, cfg.cs, cfg.ch);
    if (ok) {
      rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, triIdx.data(), nt, areas.data());
      ok = rcRasterizeTriangles(&ctx, verts, nverts, triIdx.data(), areas.data(), nt, *solid, cfg.walkableClimb);
    }
    if (ok) {
      rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
      rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
      rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
      ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
           rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
           rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
    }
    if (ok) {
      for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
        const rcHeightfieldLayer& l = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        dtVcopy(header.bmin, l.bmin);
        dtVcopy(header.bmax, l.bmax);
        header.width = static_cast<unsigned char>(l.width);
        header.height = static_cast<unsigned char>(l.height);
        header.minx = static_cast<unsigned char>(l.minx);
        header.maxx = static_cast<unsigned char>(l.maxx);
        header.miny = static_cast<unsigned char>(l.miny);
        header.maxy = static_cast<unsigned char>(l.maxy);
        header.hmin = static_cast<unsigned short>(l.hmin);
        header.hmax = static_cast<unsigned short>(l.hmax);
        Layer out{};
        if (dtStatusSucceed(dtBuildTileCacheLayer(&world->compressor, &header, l.heights, l.areas, l.cons, &out.data, &out.size)))
          tileLayers[ti].push_back(out);
      }
      if (lset->nlayers > kMaxLayersPerTile) crowded[ti] = lset->nlayers;
    }
    rcFreeHeightfieldLayerSet(lset);
    rcFreeCompactHeightfield(chf);
    rcFreeHeightField(solid);
  };
  {
    std::atomic<int> next{0};
    auto worker = [&] {
      rcContext ctx(false);
      std::vector<int> triIdx;
      std::vector<unsigned char> areas;
      for (int i = next++; i < tw * th; i = next++) buildTile(i % tw, i / tw, ctx, triIdx, areas);
    };
    const int wanted = s.buildThreads > 0 ? s.buildThreads : static_cast<int>(std::thread::hardware_concurrency());
    const int threads = std::clamp(wanted, 1, std::min(8, tw * th));
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
  }
  std::vector<Layer> layers;
  for (std::size_t i = 0; i < tileLayers.size(); ++i) {
    layers.insert(layers.end(), tileLayers[i].begin(), tileLayers[i].end());
    if (crowded[i]) Log::warning("navigation: tile {},{} has {} floors; the highest are left out", static_cast<int>(i) % tw, static_cast<int>(i) / tw, crowded[i]);
  }
  stats_.layers = static_cast<int>(layers.size());
  if (layers.empty()) {
    Log::warning("navigation: the level's geometry has no walkable surface");
    return false;
  }

  const int maxTiles = static_cast<int>(dtNextPow2(static_cast<unsigned int>(layers.size())));
  const int tileBits = static_cast<int>(dtIlog2(static_cast<unsigned int>(maxTiles)));
  const int polyBits = std::min(16, 22 - tileBits);
  if (polyBits < 10) {
    Log::error("navigation: {} mesh tiles are more than one mesh can address; raise the tile size", layers.size());
    for (Layer& l : layers) dtFree(l.data);
    return false;
  }

  dtTileCacheParams tcp{};
  dtVcopy(tcp.orig, bmin);
  tcp.cs = s.cellSize;
  tcp.ch = s.cellHeight;
  tcp.width = tileCells;
  tcp.height = tileCells;
  tcp.walkableHeight = s.agentHeight;
  tcp.walkableRadius = s.agentRadius;
  tcp.walkableClimb = s.agentClimb;
  tcp.maxSimplificationError = 1.3f;
  tcp.maxTiles = maxTiles;
  tcp.maxObstacles = kMaxObstacles;
  world->tileCache = dtAllocTileCache();
  dtNavMeshParams nmp{};
  dtVcopy(nmp.orig, bmin);
  nmp.tileWidth = tileWorld;
  nmp.tileHeight = tileWorld;
  nmp.maxTiles = maxTiles;
  nmp.maxPolys = 1 << polyBits;
  world->navMesh = dtAllocNavMesh();
  world->query = dtAllocNavMeshQuery();
  world->crowd = dtAllocCrowd();
  bool ok = world->tileCache && world->navMesh && world->query && world->crowd &&
            dtStatusSucceed(world->tileCache->init(&tcp, &world->alloc, &world->compressor, &world->meshProcess)) &&
            dtStatusSucceed(world->navMesh->init(&nmp));
  for (Layer& l : layers) {
    if (!ok || dtStatusFailed(world->tileCache->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) dtFree(l.data);
  }
  if (ok) {
    for (int ty = 0; ty < th; ++ty)
      for (int tx = 0; tx < tw; ++tx) world->tileCache->buildNavMeshTilesAt(tx, ty, world->navMesh);
    world->boundaries.resize(static_cast<std::size_t>(std::max(1, s.maxAgents)));
    ok = dtStatusSucceed(world->query->init(world->navMesh, 4096)) &&
         world->crowd->init(std::max(1, s.maxAgents), s.maxAgentRadius, world->navMesh);
  }
  if (!ok) {
    Log::error("navigation: the mesh could not be set up");
    return false;
  }
  *world->crowd->getEditableFilter(0) = world->filter;
  // Avoidance quality from rough to fine: more velocity samples, more rings.
  const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p = *world->crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = divs[i];
    p.adaptiveRings = rings[i];
    p.adaptiveDepth = depth[i];
    world->crowd->setObstacleAvoidanceParams(i, &p);
  }
  const dtNavMesh* nm = world->navMesh;
  for (int i = 0; i < nm->getMaxTiles(); ++i)
    if (const dtMeshTile* t = nm->getTile(i); t && t->header) stats_.polygons += t->header->polyCount;

  world_ = std::move(world);
  for (NavMeshObstacle* o : obstacles_) o->changed_ = true;
  syncObstacles();
  for (NavMeshAgent* a : agents_) placeAgent(*a, a->transform().position());
  stats_.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

// ---- queries -------------------------------------------------------------------------------

std::optional<Vec3> NavigationSystem::samplePosition(const Vec3& point, float maxDistance) const {
  buildDeferred();
  if (!world_ || maxDistance < 0) return std::nullopt;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  Vec3 p;
  if (!world_->nearest(point, ext, &p)) return std::nullopt;
  if (Vec3::distance(p, point) > maxDistance + 1e-4f) return std::nullopt;
  return p;
}

NavMeshHit NavigationSystem::raycast(const Vec3& from, const Vec3& to) const {
  buildDeferred();
  NavMeshHit h;
  if (!world_) return h;
  Vec3 start;
  dtPolyRef ref = world_->nearest(from, kSnapExtents, &start);
  if (!ref) {
    h.hit = true;
    h.position = from;
    return h;
  }
  float t = 0, normal[3] = {0, 0, 0};
  dtPolyRef path[kMaxPathPolys];
  int npath = 0;
  world_->query->raycast(ref, fp(start), fp(to), &world_->filter, &t, normal, path, &npath, kMaxPathPolys);
  if (t == FLT_MAX) {
    h.position = to;
    if (npath > 0) {
      float y = to.y;
      if (dtStatusSucceed(world_->query->getPolyHeight(path[npath - 1], fp(to), &y))) h.position.y = y;
    }
  } else {
    h.hit = true;
    h.position = Vec3::lerpUnclamped(start, to, t);
    h.normal = vec(normal);
    if (npath > 0) {
      float y = h.position.y;
      if (dtStatusSucceed(world_->query->getPolyHeight(path[npath - 1], fp(h.position), &y))) h.position.y = y;
    }
  }
  h.distance = Vec3::distance(start, h.position);
  return h;
}

NavPath NavigationSystem::calculatePath(const Vec3& from, const Vec3& to) const {
  buildDeferred();
  NavPath out;
  if (!world_) return out;
  Vec3 a, b;
  dtPolyRef ra = world_->nearest(from, kSnapExtents, &a);
  dtPolyRef rb = world_->nearest(to, kSnapExtents, &b);
  if (!ra || !rb) return out;
  dtPolyRef path[kMaxPathPolys];
  int npath = 0;
  dtStatus st = world_->query->findPath(ra, rb, fp(a), fp(b), &world_->filter, path, &npath, kMaxPathPolys);
  if (dtStatusFailed(st) || npath == 0) return out;
  Vec3 end = b;
  bool partial = path[npath - 1] != rb || dtStatusDetail(st, DT_PARTIAL_RESULT);
  if (path[npath - 1] != rb) {
    float c[3];
    if (dtStatusSucceed(world_->query->closestPointOnPoly(path[npath - 1], fp(b), c, nullptr))) end = vec(c);
  }
  float corners[kMaxCorners * 3];
  int ncorners = 0;
  world_->query->findStraightPath(fp(a), fp(end), path, npath, corners, nullptr, nullptr, &ncorners, kMaxCorners);
  for (int i = 0; i < ncorners; ++i) out.corners.push_back(vec(&corners[i * 3]));
  out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return out;
}

bool NavigationSystem::isReachable(const Vec3& from, const Vec3& to) const {
  return calculatePath(from, to).status == NavPathStatus::Complete;
}

// ---- obstacles -----------------------------------------------------------------------------

void NavigationSystem::attachObstacle(NavMeshObstacle& o) {
  if (o.attached_) return;
  o.attached_ = true;
  o.changed_ = true;
  obstacles_.push_back(&o);
}

void NavigationSystem::detachObstacle(NavMeshObstacle& o) {
  if (!o.attached_) return;
  o.attached_ = false;
  obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), &o), obstacles_.end());
  if (o.applied_ && world_) {
    if (o.ref_) world_->pendingRemovals.push_back(o.ref_);
    else world_->pendingRemovals.push_back(0);  // a closed-off area to reopen
  }
  o.applied_ = false;
  o.ref_ = 0;
}

void NavigationSystem::flushObstacles() {
  buildDeferred();
  syncObstacles();
}

void NavigationSystem::syncObstacles() {
  if (!world_) return;
  World& w = *world_;
  bool carved = false, blocksChanged = false;

  auto removals = std::move(w.pendingRemovals);
  w.pendingRemovals.clear();
  for (dtObstacleRef r : removals) {
    if (r == 0) { blocksChanged = true; continue; }
    dtStatus st = w.tileCache->removeObstacle(r);
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) w.pendingRemovals.push_back(r);
    else carved = true;
  }

  for (NavMeshObstacle* o : obstacles_) {
    Transform& tr = o->transform();
    // A door left as it is: nothing on its transform's way up has changed since it was last
    // found in place, so its position and turn come out as they did then, bit for bit, and it
    // is still in place (a new threshold clears stillAt_, its shape's settings mark it changed).
    if (o->applied_ && !o->changed_ && o->stillAt_ && !tr.changedSince(o->stillAt_)) continue;
    o->stillAt_ = 0;
    Vec3 pos = tr.transformPoint(o->center_);
    float yaw = yawRadians(tr.rotation());
    if (o->applied_) {
      bool moved = o->changed_ || Vec3::distance(pos, o->appliedPosition_) > o->moveThreshold_ ||
                   std::fabs(deltaAngle(o->appliedYaw_ * kRad2Deg, yaw * kRad2Deg)) > 2.0f;
      if (!moved) {
        o->stillAt_ = tr.clockReading();
        continue;
      }
      if (o->ref_) {
        dtStatus st = w.tileCache->removeObstacle(o->ref_);
        if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) continue;  // next frame
        carved = true;
      } else {
        blocksChanged = true;
      }
      o->applied_ = false;
      o->ref_ = 0;
    }
    Vec3 sc = tr.lossyScale();
    sc = {std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
    if (o->carve_) {
      // Grown by the agents' radius, as walls are, and reaching a step below the floor so the
      // walkable surface under it is always inside the shape.
      const float r = settings_.agentRadius, climb = settings_.agentClimb;
      dtObstacleRef ref = 0;
      dtStatus st;
      if (o->shape_ == NavMeshObstacle::Shape::Box) {
        Vec3 half = Vec3::scale(o->size_, sc) * 0.5f;
        float he[3] = {half.x + r, half.y + climb * 0.5f, half.z + r};
        float c[3] = {pos.x, pos.y - climb * 0.5f, pos.z};
        st = w.tileCache->addBoxObstacle(c, he, yaw, &ref);
      } else {
        float radius = o->radius_ * std::max(sc.x, sc.z) + r;
        float height = o->height_ * sc.y;
        float base[3] = {pos.x, pos.y - height * 0.5f - climb, pos.z};
        st = w.tileCache->addObstacle(base, radius, height + climb, &ref);
      }
      if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) continue;
      if (dtStatusFailed(st)) {
        if (!o->changed_) continue;
        Log::error("navigation: obstacle on '{}' could not be added (at most {} obstacles)", o->gameObject().name(), kMaxObstacles);
        o->changed_ = false;
        continue;
      }
      o->ref_ = ref;
      carved = true;
    } else {
      blocksChanged = true;
    }
    o->applied_ = true;
    o->changed_ = false;
    o->appliedPosition_ = pos;
    o->appliedYaw_ = yaw;
  }

  if (carved) w.settle();
  if (carved || blocksChanged) {
    meshVersion_++;
    // Rebuilt tiles come back with their flags fresh, so every closed-off area is laid again.
    dtNavMesh* nm = w.navMesh;
    const dtNavMesh* cnm = nm;
    for (int i = 0; i < cnm->getMaxTiles(); ++i) {
      const dtMeshTile* t = cnm->getTile(i);
      if (!t || !t->header) continue;
      dtPolyRef base = nm->getPolyRefBase(t);
      for (int p = 0; p < t->header->polyCount; ++p)
        if (t->polys[p].flags & kBlockedFlag) nm->setPolyFlags(base | static_cast<dtPolyRef>(p), t->polys[p].flags & ~kBlockedFlag);
    }
    dtQueryFilter all;
    for (NavMeshObstacle* o : obstacles_) {
      if (!o->applied_ || o->ref_) continue;
      Transform& tr = o->transform();
      Vec3 sc = tr.lossyScale();
      sc = {std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
      Vec3 half = o->shape_ == NavMeshObstacle::Shape::Box
                      ? Vec3::scale(o->size_, sc) * 0.5f
                      : Vec3{o->radius_ * std::max(sc.x, sc.z), o->height_ * sc.y * 0.5f, o->radius_ * std::max(sc.x, sc.z)};
      if (o->shape_ == NavMeshObstacle::Shape::Box) {  // the footprint of the turned box
        float c = std::fabs(std::cos(o->appliedYaw_)), s = std::fabs(std::sin(o->appliedYaw_));
        half = {c * half.x + s * half.z, half.y, s * half.x + c * half.z};
      }
      dtPolyRef polys[256];
      int n = 0;
      w.query->queryPolygons(fp(o->appliedPosition_), fp(half), &all, polys, &n, 256);
      for (int i = 0; i < n; ++i) {
        unsigned short f = 0;
        if (dtStatusSucceed(nm->getPolyFlags(polys[i], &f))) nm->setPolyFlags(polys[i], f | kBlockedFlag);
      }
    }
    replanAll();
  }
}

// ---- agents --------------------------------------------------------------------------------

void NavigationSystem::attachAgent(NavMeshAgent& a) {
  if (a.attached_) return;
  buildDeferred();
  a.attached_ = true;
  agents_.push_back(&a);
  a.position_ = a.transform().position();
  placeAgent(a, a.position_);
}

void NavigationSystem::detachAgent(NavMeshAgent& a) {
  if (!a.attached_) return;
  unplaceAgent(a);
  a.attached_ = false;
  a.wantsPath_ = false;
  a.arrived_ = false;
  a.velocity_ = {};
  a.desiredVelocity_ = {};
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

static dtCrowdAgentParams crowdParams(const NavMeshAgent& a, bool braking) {
  dtCrowdAgentParams p{};
  p.radius = a.radius();
  p.height = a.height();
  p.maxAcceleration = a.acceleration();
  p.maxSpeed = braking ? 0.0f : a.speed();
  p.collisionQueryRange = std::max(a.radius(), 0.05f) * 12.0f;
  p.pathOptimizationRange = std::max(a.radius(), 0.05f) * 30.0f;
  p.separationWeight = static_cast<float>(a.priority()) / 50.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
  // A braking agent needs no velocity samples; with a top speed of 0 they would all be zero.
  if (a.obstacleAvoidance() != ObstacleAvoidance::None && !braking) {
    p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.obstacleAvoidance()) - 1);
  }
  p.queryFilterType = 0;
  p.userData = const_cast<NavMeshAgent*>(&a);
  return p;
}

bool NavigationSystem::placeAgent(NavMeshAgent& a, const Vec3& at) {
  if (!world_ || !a.attached_) return false;
  World& w = *world_;
  // A seated NPC is put back on the same spot every frame; the mesh lookups for it are pure,
  // so they are looked up once per spot and mesh.
  const bool again = a.placedMesh_ == meshVersion_ && sameBits(a.placedFrom_, at);
  Vec3 p;
  if (again) p = a.placedSnap_;
  else if (!w.nearest(at, kSnapExtents, &p)) return false;  // stays where it was
  dtCrowdAgentParams params = crowdParams(a, a.stopped_ || a.arrived_);
  int idx = a.crowdIndex_;
  // Taking the agent out and adding it again would land it in the lowest free slot; while that
  // is its own slot, the agent is set up in place exactly as adding it does, which lets its
  // boundary be kept when it would come out the same.
  if (w.firstFree < idx) idx = -1;
  if (idx >= 0) {
    w.crowd->updateAgentParameters(idx, &params);
    float nearest[3];
    dtVcopy(nearest, fp(p));
    dtPolyRef ref = 0;
    if (again) {
      // The crowd's own lookup as adding the agent makes it (its extents, the agent's filter).
      ref = a.placedRef_;
      dtVcopy(nearest, fp(a.placedAt_));
    } else if (dtStatusFailed(w.crowd->getNavMeshQuery()->findNearestPoly(fp(p), w.crowd->getQueryHalfExtents(),
                                                                          w.crowd->getFilter(params.queryFilterType), &ref, nearest))) {
      dtVcopy(nearest, fp(p));
      ref = 0;
    }
    dtCrowdAgent* ag = w.crowd->getEditableAgent(idx);
    World::Boundary& b = w.boundaries[static_cast<std::size_t>(idx)];
    ag->corridor.reset(ref, nearest);
    bool same = b.known && ref && b.ref == ref && b.mesh == meshVersion_ && b.range == params.collisionQueryRange &&
                std::memcmp(b.pos, nearest, sizeof nearest) == 0;
    if (!same) {
      ag->boundary.reset();
      b.known = false;
    }
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, nearest);
    ag->desiredSpeed = 0;
    ag->state = ref ? DT_CROWDAGENT_STATE_WALKING : DT_CROWDAGENT_STATE_INVALID;
    ag->targetState = DT_CROWDAGENT_TARGET_NONE;
  } else {
    unplaceAgent(a);
    idx = w.addAgent(p, params);
    if (idx < 0) {
      Log::error("navigation: the crowd is full ({} agents); '{}' stays off the mesh", settings_.maxAgents, a.gameObject().name());
      return false;
    }
    w.boundaries[static_cast<std::size_t>(idx)].known = false;
  }
  {
    // The crowd's next update works the boundary out from here, if it is not already.
    World::Boundary& b = w.boundaries[static_cast<std::size_t>(idx)];
    const dtCrowdAgent* ag = w.crowd->getAgent(idx);
    b.placed = true;
    b.placedRef = ag->corridor.getFirstPoly();
    dtVcopy(b.placedPos, ag->npos);
    b.placedMesh = meshVersion_;
    // Every agent uses filter 0, so the crowd's lookup depends on the snapped point alone.
    a.placedMesh_ = meshVersion_;
    a.placedFrom_ = at;
    a.placedSnap_ = p;
    a.placedRef_ = b.placedRef;
    a.placedAt_ = vec(ag->npos);
  }
  a.crowdIndex_ = idx;
  a.position_ = p;
  if (a.updatePosition_) {
    a.transform().setPosition(p);
    a.written_ = p;
  }
  if (a.wantsPath_) requestDestination(a);
  return true;
}

void NavigationSystem::unplaceAgent(NavMeshAgent& a) {
  if (a.crowdIndex_ >= 0 && world_) {
    world_->removeAgent(a.crowdIndex_);
    World::Boundary& b = world_->boundaries[static_cast<std::size_t>(a.crowdIndex_)];
    b.known = false;
    b.placed = false;
  }
  a.crowdIndex_ = -1;
}

bool NavigationSystem::requestDestination(NavMeshAgent& a) {
  if (!world_ || a.crowdIndex_ < 0) return false;
  Vec3 p;
  dtPolyRef ref = world_->nearest(a.destination_, kSnapExtents, &p);
  if (!ref) return false;
  a.destination_ = p;
  a.planned_ = false;
  a.arrived_ = false;
  pushAgentParams(a);
  return world_->crowd->requestMoveTarget(a.crowdIndex_, ref, fp(p));
}

void NavigationSystem::pushAgentParams(NavMeshAgent& a) {
  if (!world_ || a.crowdIndex_ < 0) return;
  dtCrowdAgentParams p = crowdParams(a, a.stopped_ || a.arrived_);
  world_->crowd->updateAgentParameters(a.crowdIndex_, &p);
}

void NavigationSystem::setAgentVelocity(NavMeshAgent& a, const Vec3& v) {
  a.velocity_ = v;
  if (!world_ || a.crowdIndex_ < 0) return;
  dtCrowdAgent* ag = world_->crowd->getEditableAgent(a.crowdIndex_);
  dtVcopy(ag->vel, fp(v));
  dtVcopy(ag->nvel, fp(v));
}

void NavigationSystem::resetAgentPath(NavMeshAgent& a) {
  a.wantsPath_ = false;
  a.planned_ = false;
  a.arrived_ = false;
  if (!world_ || a.crowdIndex_ < 0) return;
  world_->crowd->resetMoveTarget(a.crowdIndex_);
  pushAgentParams(a);
}

float NavigationSystem::agentRemainingDistance(const NavMeshAgent& a) const {
  if (!a.wantsPath_) return 0;
  if (!world_ || a.crowdIndex_ < 0 || !a.planned_) return NavMeshAgent::kUnknownDistance;
  dtCrowdAgent* ag = world_->crowd->getEditableAgent(a.crowdIndex_);
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef polys[kMaxCorners];
  int n = ag->corridor.findCorners(corners, flags, polys, kMaxCorners, world_->query, &world_->filter);
  Vec3 at = vec(ag->npos);
  float d = 0;
  for (int i = 0; i < n; ++i) {
    Vec3 c = vec(&corners[i * 3]);
    d += Vec3::distance(at, c);
    at = c;
  }
  if (n == 0) d = Vec3::distance(at, vec(ag->corridor.getTarget()));
  return d;
}

bool NavigationSystem::agentPathPartial(const NavMeshAgent& a) const {
  return world_ && a.crowdIndex_ >= 0 && world_->crowd->getAgent(a.crowdIndex_)->partial;
}

void NavigationSystem::replanAll() {
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0 || !a->wantsPath_) continue;
    bool planned = a->planned_;
    Vec3 p;
    dtPolyRef ref = world_->nearest(a->destination_, kSnapExtents, &p);
    if (!ref) continue;
    world_->crowd->requestMoveTarget(a->crowdIndex_, ref, fp(p));
    a->planned_ = planned;  // a path it already had stays known while the new one is sought
  }
}

void NavigationSystem::postUpdate() {
  if (!obstacles_.empty()) buildDeferred();  // they are cut into the mesh now
  if (!world_) return;
  syncObstacles();
  stepCrowd(engine().time().deltaTime);
}

namespace {

// The distance along the path to its end when the end is among the few corners the crowd keeps
// ahead of the agent; negative when it lies farther on.
float knownDistanceToEnd(const dtCrowdAgent& ag) {
  if (ag.ncorners > 0 && !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1;
  Vec3 at = vec(ag.npos);
  if (ag.ncorners == 0) return Vec3::distance(at, vec(ag.corridor.getTarget()));
  float d = 0;
  for (int i = 0; i < ag.ncorners; ++i) {
    Vec3 c = vec(&ag.cornerVerts[i * 3]);
    d += Vec3::distance(at, c);
    at = c;
  }
  return d;
}

}  // namespace

void NavigationSystem::stepCrowd(float dt) {
  World& w = *world_;
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) {
      placeAgent(*a, a->transform().position());
      continue;
    }
    // Moved by hand (seated, carried, teleported): the agent follows, keeping its path.
    if (a->updatePosition_) {
      Vec3 now = a->transform().position();
      if (Vec3::distance(now, a->written_) > 1e-3f) {
        bool planned = a->planned_;
        placeAgent(*a, now);
        a->planned_ = planned && a->crowdIndex_ >= 0;
        if (a->crowdIndex_ < 0) continue;
      }
    }
    // Brakes in time to stop at its mark rather than run past it. Set just before the step, as
    // the game may have changed the agent's speed during its update.
    if (a->wantsPath_ && !a->stopped_ && !a->arrived_) {
      dtCrowdAgent* ag = w.crowd->getEditableAgent(a->crowdIndex_);
      float d = ag->targetState == DT_CROWDAGENT_TARGET_VALID ? knownDistanceToEnd(*ag) : -1;
      float top = a->speed_;
      if (d >= 0) {
        float room = std::max(0.0f, d - a->stoppingDistance_);
        top = std::min(top, std::max(kCreepSpeed, std::sqrt(2.0f * kBrakingShare * a->acceleration_ * room)));
      }
      ag->params.maxSpeed = top;
    }
  }
  if (dt <= 0) return;
  // An agent with nowhere to go and no wish to move (no target and a desired velocity of zero:
  // one that never had a destination, one just put on a seat, or one that has reached the end
  // of its walk, whose desired speed still reads the walk's) has all its velocity samples at
  // zero: the sampler aims them from its desired velocity times the bias, zero, and spreads
  // them along that velocity's direction, which a zero vector leaves at zero, so every sample
  // is that zero vector (or not a number, which is never picked) whatever its desired speed,
  // and the sampler answers zero whatever the neighbours and walls. Without sampling the crowd
  // takes the desired velocity instead, zero again; the two zeros differ at most in their
  // sign, which drops out when the velocity steps towards them, so the agent moves exactly as
  // it would have. Nothing in the update before the sampling changes a target-less agent's
  // desired velocity, so it is read here.
  w.stillSlots.clear();
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    dtCrowdAgent* ag = w.crowd->getEditableAgent(a->crowdIndex_);
    if (!(ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) || ag->targetState != DT_CROWDAGENT_TARGET_NONE ||
        ag->dvel[0] != 0 || ag->dvel[1] != 0 || ag->dvel[2] != 0)
      continue;
    ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    w.stillSlots.push_back(a->crowdIndex_);
  }
  w.crowd->update(dt, nullptr);
  for (int idx : w.stillSlots) w.crowd->getEditableAgent(idx)->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  // An agent placed since the last update had its boundary worked out (or kept) at the very
  // spot it was placed on: nothing in the update moves it or changes its first polygon before
  // the boundary is looked at, unless the mesh changed. Any other agent may have walked, and
  // its boundary is no longer known.
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    World::Boundary& b = w.boundaries[static_cast<std::size_t>(a->crowdIndex_)];
    const dtCrowdAgent* ag = w.crowd->getAgent(a->crowdIndex_);
    b.known = b.placed && b.placedRef && b.placedMesh == meshVersion_ && ag->state == DT_CROWDAGENT_STATE_WALKING;
    if (b.known) {
      b.ref = b.placedRef;
      dtVcopy(b.pos, b.placedPos);
      b.range = ag->params.collisionQueryRange;
      b.mesh = meshVersion_;
    }
    b.placed = false;
  }

  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    const dtCrowdAgent* ag = w.crowd->getAgent(a->crowdIndex_);
    a->position_ = vec(ag->npos);
    a->velocity_ = vec(ag->vel);
    a->desiredVelocity_ = vec(ag->dvel);
    if (a->wantsPath_) {
      if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        a->wantsPath_ = false;
        a->planned_ = false;
      } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        a->planned_ = true;
        float d = knownDistanceToEnd(*ag);
        if (d >= 0 && d <= NavMeshAgent::kArrivalTolerance) {
          a->wantsPath_ = false;
          a->planned_ = false;
          a->arrived_ = false;
          w.crowd->resetMoveTarget(a->crowdIndex_);
          pushAgentParams(*a);
        } else if (!a->arrived_ && d >= 0 && d <= a->stoppingDistance_) {
          a->arrived_ = true;
          pushAgentParams(*a);
        } else if (a->arrived_ && (d < 0 || d > a->stoppingDistance_ + 0.25f)) {
          a->arrived_ = false;  // pushed away from where it stopped: walk back
          pushAgentParams(*a);
        }
      }
    }
    Transform& tr = a->gameObject().transform();
    if (a->updatePosition_) {
      tr.setPosition(a->position_);
      a->written_ = a->position_;
    }
    if (a->updateRotation_) {
      Vec3 flat{a->velocity_.x, 0, a->velocity_.z};
      if (flat.length() > 0.1f) tr.setRotation(Quat::rotateTowards(tr.rotation(), Quat::lookRotation(flat), a->angularSpeed_ * dt));
    }
  }
}

HV_REGISTER_SYSTEM(NavigationSystem, 300);

}  // namespace hv
