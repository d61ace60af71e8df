// Greybox templates of the blood: a pool is a flat dark-red disc over a thin trigger on the
// pools' layer, and a drop is a small red bead. The pool starts small and grows with the drops.
#include "crime/BloodScript.h"
#include "crime/Droplet.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

constexpr float kStartScale = 0.5f;
constexpr hv::Color kBloodRed{0.32f, 0.02f, 0.03f, 1};
constexpr hv::Color kDropRed{0.55f, 0.03f, 0.05f, 1};

void buildBloodPond(hv::Engine& e, hv::GameObject& root) {
  root.setLayer(BloodScript::kLayer);
  root.setTag(BloodScript::kTag);
  auto* box = root.addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = {kStartScale, BloodScript::kColliderHeight, kStartScale};

  // The disc's own z is the floor's normal, so its x and y scales are the pool's size.
  hv::GameObject* disc = e.createObject("BloodPondDisc", &root.transform());
  disc->transform().setLocalEulerAngles({90, 0, 0});
  disc->transform().setLocalScale({kStartScale, kStartScale, BloodScript::kDiscThickness});
  hv::GameObject* mesh = e.createObject("Disc", &disc->transform());
  mesh->transform().setLocalEulerAngles({-90, 0, 0});
  auto* r = mesh->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Cylinder);
  r->setSharedMaterial(hv::Material::create("Lit", kBloodRed, "BloodPond"));
  disc->setActive(false);

  root.addComponent<BloodScript>()->bloodPondObject = disc->ref();
}
HV_REGISTER_TEMPLATE(BloodScript::kPondTemplate, buildBloodPond);

void buildBloodDrop(hv::Engine& e, hv::GameObject& root) {
  hv::GameObject* bead = e.createObject("Bead", &root.transform());
  bead->transform().setLocalScale({0.03f, 0.04f, 0.03f});
  auto* r = bead->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Sphere);
  r->setSharedMaterial(hv::Material::create("Lit", kDropRed, "BloodDrop"));
  root.addComponent<Droplet>();
}
HV_REGISTER_TEMPLATE(BloodScript::kDropTemplate, buildBloodDrop);

}  // namespace
