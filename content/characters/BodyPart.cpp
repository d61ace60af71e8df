#include "content/characters/BodyPart.h"

#include <array>
#include <map>
#include <memory>

#include "content/SharedMaterials.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace content::characters {
namespace {

// Pieces of one colour share a material until the game makes its own copies for the player
// and the characters whose blood it shows.
std::shared_ptr<hv::Material> materialFor(hv::Engine& e, hv::Color c) { return sharedMaterial(e, kCharacterShader, "Character", c); }

// A character is some thirty small pieces and a school holds two dozen characters, so the round
// pieces use coarser meshes than the level's primitives: at a piece's size the facets don't
// show, and the triangles saved are most of a crowded frame's.
const std::shared_ptr<hv::Mesh>& pieceSphere() {
  static const std::shared_ptr<hv::Mesh> m = hv::Mesh::sphere(0.5f, 14, 10);
  return m;
}
const std::shared_ptr<hv::Mesh>& pieceCapsule() {
  static const std::shared_ptr<hv::Mesh> m = hv::Mesh::capsule(0.5f, 2.0f, 10);
  return m;
}

}  // namespace

void makeBodyPart(hv::GameObject& obj, PartShape shape, hv::Vec3 size, hv::Color color, hv::GameObject* rootBone) {
  auto* bp = obj.addComponent<BodyPart>();
  bp->shape = shape;
  bp->size = size;
  bp->color = color;
  float capsuleY = shape == PartShape::Capsule ? 0.5f : 1.0f;  // the unit capsule is 2 m long
  obj.transform().setLocalScale({size.x, size.y * capsuleY, size.z});
  auto* r = obj.addComponent<hv::SkinnedMeshRenderer>();
  switch (shape) {
    case PartShape::Box:
      r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
      break;
    case PartShape::Sphere:
      r->mesh = pieceSphere();
      break;
    case PartShape::Capsule:
      r->mesh = pieceCapsule();
      break;
  }
  r->setSharedMaterial(materialFor(obj.engine(), color));
  if (rootBone) r->rootBone = rootBone->ref();
}

}  // namespace content::characters
