#pragma once
// Triangle meshes: the generated primitives every greybox object is made of, and meshes composed
// of several placed parts. A mesh only holds data; the window's renderer uploads it on first use
// and again whenever `version()` changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hv {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh {
 public:
  std::string name;

  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  std::size_t triangleCount() const { return indices_.size() / 3; }
  // Local-space box around every vertex.
  const Bounds& bounds() const { return bounds_; }
  std::uint64_t version() const { return version_; }
  // A process-wide id the renderer keys its uploaded copy by.
  std::uint64_t id() const { return id_; }

  void setData(std::vector<MeshVertex> v, std::vector<std::uint32_t> i);
  // Appends another mesh placed by `m` (normals follow the matrix without its translation).
  void append(const Mesh& other, const Mat4& m);

  // The same round shape with about half the facets each way, for where it covers few pixels
  // or shadow texels: a generated sphere, capsule or cylinder has one (made on first use, same
  // name, never larger than this one); any other mesh, or one changed since, has none (null).
  std::shared_ptr<Mesh> lowDetail() const;
  // The fewest facets that still read as the shape, for where it is only a few pixels across: a
  // generated capsule's, six around with one ring to each end (made on first use, same name,
  // never larger than this one); any other mesh, or one changed since, has none (null).
  std::shared_ptr<Mesh> leastDetail() const;

  // Unit-sized primitives centred on the origin, as the editor's primitives are: a 1 m box,
  // a sphere of diameter 1, a capsule 2 m tall with radius 0.5, a cylinder 2 m tall with
  // radius 0.5, a 10 m plane facing +Y and a 1 m quad facing -Z (towards a default camera).
  static std::shared_ptr<Mesh> primitive(PrimitiveType t);
  static std::shared_ptr<Mesh> box(const Vec3& size = Vec3::one());
  static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // The ends have `capRings` rings each; 0 gives half the segments (at least 2).
  static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int capRings = 0);
  static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 20);
  static std::shared_ptr<Mesh> plane(float size = 10.0f, int cells = 10);
  static std::shared_ptr<Mesh> quad(float size = 1.0f);

 private:
  void recomputeBounds();
  // How a generated round primitive was made, so its low-detail version can be made alike.
  enum class Recipe { None, Sphere, Capsule, Cylinder };
  Recipe recipe_ = Recipe::None;
  float recipeRadius_ = 0, recipeHeight_ = 0;
  int recipeSegments_ = 0, recipeRings_ = 0;
  mutable std::shared_ptr<Mesh> lowDetail_, leastDetail_;
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  Bounds bounds_;
  std::uint64_t version_ = 0;
  std::uint64_t id_ = nextId();
  static std::uint64_t nextId();
};

}  // namespace hv
