/*
 * Builds indexed triangle meshes and keeps their bounds and version in step with the data. The
 * shape factories collect vertices through addQuad, lathe and disc, then pass them to setData.
 * Round shapes also record a recipe of their dimensions, from which lowDetail and leastDetail
 * build coarser copies on first request. Replacing or appending geometry drops the recipe and
 * those copies, since they would no longer match.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>

namespace hv {

std::uint64_t Mesh::nextId() {
  // Counting starts at 1, so 0 is not handed out at the start, and the atomic keeps ids distinct
  // when threads create meshes at once.
  static std::atomic<std::uint64_t> n{1};
  return n++;
}

void Mesh::setData(std::vector<MeshVertex> v, std::vector<std::uint32_t> i) {
  // Clears the recipe, so a factory must record its own after calling this, not before.
  recipe_ = Recipe::None;
  lowDetail_.reset();
  leastDetail_.reset();
  vertices_ = std::move(v);
  indices_ = std::move(i);
  recomputeBounds();
  // Goes up with each change of geometry, so a holder of an older number can tell its copy is
  // stale.
  version_++;
}

void Mesh::append(const Mesh& other, const Mat4& m) {
  recipe_ = Recipe::None;
  lowDetail_.reset();
  leastDetail_.reset();
  // Appended indices count from the other mesh's start, so they are shifted by the vertices
  // already here: after 4 vertices, index 2 becomes 6.
  auto base = static_cast<std::uint32_t>(vertices_.size());
  // The inverse transpose keeps normals perpendicular under non-uniform scale.
  Mat4 inv = m.inverse();
  for (const MeshVertex& v : other.vertices_) {
    MeshVertex o = v;
    o.position = m.transformPoint(v.position);
    Vec3 n = v.normal;
    // Row and column are swapped in these reads, which applies the transpose directly. With x
    // scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before normalizing.
    o.normal = Vec3{inv.at(0, 0) * n.x + inv.at(1, 0) * n.y + inv.at(2, 0) * n.z,
                    inv.at(0, 1) * n.x + inv.at(1, 1) * n.y + inv.at(2, 1) * n.z,
                    inv.at(0, 2) * n.x + inv.at(1, 2) * n.y + inv.at(2, 2) * n.z}
                   .normalized();
    vertices_.push_back(o);
  }
  for (std::uint32_t i : other.indices_) indices_.push_back(base + i);
  recomputeBounds();
  version_++;
}

void Mesh::recomputeBounds() {
  // An empty mesh has no first vertex to start from, so it gets default bounds.
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vec3 lo = vertices_[0].position, hi = lo;
  for (auto& v : vertices_) {
    lo = Vec3::min(lo, v.position);
    hi = Vec3::max(hi, v.position);
  }
  // Stored as centre and half size: x from -1 to 3 gives centre 1 and half size 2.
  bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

namespace {

// Triangles wind clockwise seen from outside, the front face of the world's left-handed frame.
void addQuad(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx, Vec3 c, Vec3 right, Vec3 up, Vec3 n) {
  // right and up are half edges, so the quad is twice as long each way. right must point to the
  // right for a viewer facing the front, or the winding turns over.
  auto b = static_cast<std::uint32_t>(v.size());
  v.push_back({c - right - up, n, {0, 0}});
  v.push_back({c - right + up, n, {0, 1}});
  v.push_back({c + right + up, n, {1, 1}});
  v.push_back({c + right - up, n, {1, 0}});
  idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// A surface of revolution around Y from a profile of (radius, y, normal) rings.
struct Ring {
  float r, y;
  Vec2 n;  // (outward, up) normal of the profile
  // Vertical texture coordinate shared by the whole ring.
  float v;
};
// Rings must be listed from bottom to top; the reverse order would turn the triangles inside out.
void lathe(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx, const std::vector<Ring>& rings, int seg) {
  auto base = static_cast<std::uint32_t>(v.size());
  for (const Ring& r : rings)
    for (int s = 0; s <= seg; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(seg);
      float ca = std::cos(a), sa = std::sin(a);
      v.push_back({{r.r * ca, r.y, r.r * sa}, Vec3{r.n.x * ca, r.n.y, r.n.x * sa}.normalized(), {static_cast<float>(s) / static_cast<float>(seg), r.v}});
    }
  auto row = static_cast<std::uint32_t>(seg + 1);
  // Writing i + 1 < size avoids the unsigned wrap that size - 1 would give for an empty profile.
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(seg); ++s) {
      // a and b lie on the lower ring, c and d above them. With 4 segments a row is 5 vertices, so
      // ring 1, step 2 gives 7, 8, 12 and 13.
      std::uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
      idx.insert(idx.end(), {a, c, d, a, d, b});
    }
}

void disc(std::vector<MeshVertex>& v, std::vector<std::uint32_t>& idx, float r, float y, bool top, int seg) {
  // The cap has its own rim vertices because its normals point along Y, unlike those of the side
  // wall.
  auto centre = static_cast<std::uint32_t>(v.size());
  Vec3 n{0, top ? 1.0f : -1.0f, 0};
  v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= seg; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(seg);
    v.push_back({{r * std::cos(a), y, r * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(seg); ++s) {
    std::uint32_t a = centre + 1 + s, b = a + 1;
    // Angles run the opposite way round when seen from below, so the two caps need opposite orders
    // to face outward.
    if (top) idx.insert(idx.end(), {centre, b, a});
    else idx.insert(idx.end(), {centre, a, b});
  }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::box(const Vec3& size) {
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> i;
  // Each face has its own four corners, 24 in all, so that every face keeps a flat normal and a
  // full texture square.
  Vec3 h = size * 0.5f;
  addQuad(v, i, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {1, 0, 0});
  addQuad(v, i, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {-1, 0, 0});
  addQuad(v, i, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, 1, 0});
  addQuad(v, i, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, -1, 0});
  addQuad(v, i, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
  addQuad(v, i, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
  auto m = std::make_shared<Mesh>();
  m->name = "Cube";
  m->setData(std::move(v), std::move(i));
  return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
  std::vector<Ring> profile;
  // rings counts the bands, so there is one more row than that. With 4 bands, row 2 has t = pi /
  // 2, which is the equator with v = 0.5.
  for (int r = 0; r <= rings; ++r) {
    float t = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the bottom pole
    float y = -std::cos(t), x = std::sin(t);
    profile.push_back({radius * x, radius * y, {x, y}, static_cast<float>(r) / static_cast<float>(rings)});
  }
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> i;
  lathe(v, i, profile, segments);
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  m->setData(std::move(v), std::move(i));
  // Must follow setData, which resets the recipe.
  m->recipe_ = Recipe::Sphere;
  m->recipeRadius_ = radius;
  m->recipeSegments_ = segments;
  m->recipeRings_ = rings;
  return m;
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int capRings) {
  // height includes both caps: height 2 and radius 0.5 leave 0.5 from the middle to each cap's
  // centre. When height is under twice the radius this stops at 0 and the shape is a sphere.
  float half = std::max(0.0f, height * 0.5f - radius);
  // Without an explicit count the caps follow the segments, so 16 around gives 8 bands per cap.
  int cap = capRings > 0 ? capRings : std::max(2, segments / 2);
  std::vector<Ring> profile;
  for (int r = 0; r <= cap; ++r) {
    float t = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(cap);
    float y = -std::cos(t), x = std::sin(t);
    profile.push_back({radius * x, -half + radius * y, {x, y}, 0.25f * static_cast<float>(r) / static_cast<float>(cap)});
  }
  // This cap starts at full radius, just as the lower one ended, and the band lathe puts between
  // those two rings is the straight wall. It covers v from 0.25 to 0.75.
  for (int r = 0; r <= cap; ++r) {
    float t = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(cap);
    float y = std::sin(t), x = std::cos(t);
    profile.push_back({radius * x, half + radius * y, {x, y}, 0.75f + 0.25f * static_cast<float>(r) / static_cast<float>(cap)});
  }
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> i;
  lathe(v, i, profile, segments);
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  m->setData(std::move(v), std::move(i));
  m->recipe_ = Recipe::Capsule;
  m->recipeRadius_ = radius;
  m->recipeHeight_ = height;
  // capRings is not recorded, so a coarser copy works out its cap bands from its own segment
  // count.
  m->recipeSegments_ = segments;
  return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
  float h = height * 0.5f;
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> i;
  // Two rings with level normals make the wall; the discs then close the ends with separate
  // vertices, keeping the edge sharp.
  lathe(v, i, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
  disc(v, i, radius, h, true, segments);
  disc(v, i, radius, -h, false, segments);
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  m->setData(std::move(v), std::move(i));
  m->recipe_ = Recipe::Cylinder;
  m->recipeRadius_ = radius;
  m->recipeHeight_ = height;
  m->recipeSegments_ = segments;
  return m;
}

std::shared_ptr<Mesh> Mesh::plane(float size, int cells) {
  // At least one cell, since the count is a divisor below.
  cells = std::max(1, cells);
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> i;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(cells), w = static_cast<float>(z) / static_cast<float>(cells);
      // Subtracting 0.5 centres the plane on the origin; 10 cells make 11 * 11 = 121 vertices.
      v.push_back({{(u - 0.5f) * size, 0, (w - 0.5f) * size}, {0, 1, 0}, {u, w}});
    }
  auto row = static_cast<std::uint32_t>(cells + 1);
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
      std::uint32_t a = z * row + x, b = a + 1, c = a + row, d = c + 1;
      // Going to +Z first and then +X is clockwise seen from above, so the plane faces up.
      i.insert(i.end(), {a, c, d, a, d, b});
    }
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  m->setData(std::move(v), std::move(i));
  return m;
}

std::shared_ptr<Mesh> Mesh::quad(float size) {
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> i;
  float h = size * 0.5f;
  // Faces -Z, the side seen by a viewer looking along +Z.
  addQuad(v, i, {0, 0, 0}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  m->setData(std::move(v), std::move(i));
  return m;
}

std::shared_ptr<Mesh> Mesh::lowDetail() const {
  // Returns the copy built earlier, or null for a mesh without a recipe.
  if (lowDetail_ || recipe_ == Recipe::None) return lowDetail_;
  // Six around is the fewest that still reads as round; a mesh already that coarse has none.
  const int seg = std::max(6, recipeSegments_ / 2);
  // 24 segments give 12 and 8 give 6, but 6 would give 6 again, so there is no coarser copy.
  if (seg >= recipeSegments_) return nullptr;
  switch (recipe_) {
    case Recipe::Sphere: lowDetail_ = sphere(recipeRadius_, seg, std::max(4, recipeRings_ / 2)); break;
    case Recipe::Capsule: lowDetail_ = capsule(recipeRadius_, recipeHeight_, seg); break;
    case Recipe::Cylinder: lowDetail_ = cylinder(recipeRadius_, recipeHeight_, seg); break;
    case Recipe::None: break;
  }
  if (lowDetail_) {
    // The name is taken when the copy is built; renaming this mesh later does not change it.
    lowDetail_->name = name;
    // The coarse one has no coarser version of its own.
    lowDetail_->recipe_ = Recipe::None;
  }
  return lowDetail_;
}

std::shared_ptr<Mesh> Mesh::leastDetail() const {
  // Only capsules have this third level; other shapes return null here.
  if (leastDetail_ || recipe_ != Recipe::Capsule) return leastDetail_;
  // Six segments and two bands per cap make 6 rings of 7 vertices, 42 in all.
  leastDetail_ = capsule(recipeRadius_, recipeHeight_, 6, 2);
  leastDetail_->name = name;
  leastDetail_->recipe_ = Recipe::None;
  return leastDetail_;
}

std::shared_ptr<Mesh> Mesh::primitive(PrimitiveType t) {
  // Primitives are shared: every greybox box draws from one uploaded copy.
  static std::shared_ptr<Mesh> cache[6];
  // The enum value is the index, so a new primitive type needs a larger array as well as a case
  // below.
  auto& slot = cache[static_cast<int>(t)];
  // Built on first use and then shared, so changing the returned mesh changes it for every holder;
  // geometry that will be edited should come from box() or the other factories.
  if (slot) return slot;
  switch (t) {
    case PrimitiveType::Box: slot = box(); break;
    case PrimitiveType::Sphere: slot = sphere(); break;
    case PrimitiveType::Capsule: slot = capsule(); break;
    case PrimitiveType::Cylinder: slot = cylinder(); break;
    case PrimitiveType::Plane: slot = plane(); break;
    case PrimitiveType::Quad: slot = quad(); break;
  }
  return slot;
}

}  // namespace hv
