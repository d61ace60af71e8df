#include "content/characters/BodyPart.h"

#include <array>
#include <map>
#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace content::characters {
namespace {

// One material per colour: pieces of one colour share it until the game makes its own copies
// for the player and the characters whose blood it shows.
std::shared_ptr<hv::Material> materialFor(hv::Color c) {
  static std::map<std::array<int, 4>, std::shared_ptr<hv::Material>> cache;
  std::array<int, 4> key{static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                         static_cast<int>(c.b * 255.0f + 0.5f), static_cast<int>(c.a * 255.0f + 0.5f)};
  auto& m = cache[key];
  if (!m) m = hv::Material::create(kCharacterShader, c, "Character");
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
      r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Sphere);
      break;
    case PartShape::Capsule:
      r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Capsule);
      break;
  }
  r->setSharedMaterial(materialFor(color));
  if (rootBone) r->rootBone = rootBone->ref();
}

}  // namespace content::characters
