/*
 * Scatters grass by hashing the numbers of grid cells counted from the terrain's corner, so no
 * blade is stored, and moving the eye changes which cells are visited but not what grows in them.
 */
#include "platform/render/Terrain.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace hv {

namespace {
// Mixes the cell and the salt into 24 bits and scales them to 0..1, both ends included. Each salt
// gives the same cell a separate number, used below for keeping, x, z, height and turn.
float hash01(std::int64_t x, std::int64_t z, std::uint32_t salt) {
  auto h = static_cast<std::uint64_t>(x * 73856093LL ^ z * 19349663LL ^ static_cast<std::int64_t>(salt) * 83492791LL);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
}  // namespace

std::vector<Terrain::Blade> Terrain::bladesNear(const Vec3& eye, std::size_t cap) const {
  std::vector<Blade> out;
  float density = clamp01(detailObjectDensity) * bladesPerSquareMetre;
  float dist = std::max(0.0f, detailObjectDistance);
  if (density <= 0 || dist <= 0) return out;
  // Blades sit on a jittered grid; a lower density keeps a fixed share of the cells, so the
  // grass thins out rather than jumping about.
  float cell = 1.0f / std::sqrt(bladesPerSquareMetre);
  float keep = clamp01(detailObjectDensity);
  Vec3 origin = transform().position();
  float x0 = std::max(origin.x, eye.x - dist), x1 = std::min(origin.x + size.x, eye.x + dist);
  float z0 = std::max(origin.z, eye.z - dist), z1 = std::min(origin.z + size.z, eye.z + dist);
  if (x0 >= x1 || z0 >= z1) return out;
  // The range is rounded outwards to whole cells and the tests below drop the extra blades. Two
  // blades a square metre make cells of 0.707 m, so a range starting 10 m in begins at cell 14.
  auto ix0 = static_cast<std::int64_t>(std::floor((x0 - origin.x) / cell)), ix1 = static_cast<std::int64_t>(std::ceil((x1 - origin.x) / cell));
  auto iz0 = static_cast<std::int64_t>(std::floor((z0 - origin.z) / cell)), iz1 = static_cast<std::int64_t>(std::ceil((z1 - origin.z) / cell));
  float d2 = dist * dist;
  for (std::int64_t iz = iz0; iz < iz1; ++iz)
    for (std::int64_t ix = ix0; ix < ix1; ++ix) {
      if (hash01(ix, iz, 1) >= keep) continue;
      Vec3 p{origin.x + (static_cast<float>(ix) + hash01(ix, iz, 2)) * cell, origin.y,
             origin.z + (static_cast<float>(iz) + hash01(ix, iz, 3)) * cell};
      if (p.x > origin.x + size.x || p.z > origin.z + size.z || p.x < origin.x || p.z < origin.z) continue;
      float dx = p.x - eye.x, dz = p.z - eye.z;
      if (dx * dx + dz * dz > d2) continue;
      // Heights run from 0.6 to 1.4 times bladeHeight: 0.35 gives 0.21 to 0.49.
      out.push_back({p, bladeHeight * (0.6f + 0.8f * hash01(ix, iz, 4)), 360.0f * hash01(ix, iz, 5)});
      if (out.size() >= cap) return out;
    }
  return out;
}

Terrain* Terrain::active() {
  Engine* e = Engine::currentOrNull();
  return e ? e->findObjectOfType<Terrain>() : nullptr;
}

}  // namespace hv
