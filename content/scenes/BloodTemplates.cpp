// Greybox templates of the blood: a pool is a flat dark-red disc over a thin trigger on the
// pools' layer, and a drop is a small red bead. The pool starts small and grows with the drops.
#include "crime/BloodScript.h"
#include "crime/BloodDropletScript.h"
#include "crime/Droplet.h"
#include "frontend/GoreManager.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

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

// The two looks of the gore setting: gory blood is bright and spurts, mild blood is dark and
// seeps. Both carry the source whose drops lay the pools under the victim.
struct BloodLook {
  hv::Color color;
  float rate;
  float speed;
  float size;
  int stabBurst;
};
constexpr BloodLook kGory{{0.62f, 0.02f, 0.03f, 1}, 40.0f, 1.6f, 0.05f, 30};
constexpr BloodLook kMild{{0.2f, 0.04f, 0.06f, 1}, 8.0f, 0.5f, 0.035f, 8};

void addBloodParticles(hv::GameObject& root, const BloodLook& look, bool looping) {
  auto* ps = root.addComponent<hv::ParticleSystem>();
  ps->looping = looping;
  ps->duration = looping ? 1.0f : 0.3f;
  ps->startLifetime = 0.6f;
  ps->startSpeed = look.speed;
  ps->startSize = look.size;
  ps->startColor = look.color;
  ps->gravityModifier = 1.0f;
  ps->shape = hv::ParticleShape::Cone;
  ps->shapeAngle = 35.0f;
  ps->rateOverTime = looping ? look.rate : 0.0f;
  if (!looping) ps->bursts = {{0.0f, look.stabBurst}};
  ps->material = hv::Material::create("Particle", look.color, "BloodParticle");
}

void buildBloodGenerator(hv::GameObject& root, const BloodLook& look) {
  addBloodParticles(root, look, true);
  root.addComponent<BloodDropletScript>();
}
void buildGoryBloodGenerator(hv::Engine&, hv::GameObject& root) { buildBloodGenerator(root, kGory); }
void buildMildBloodGenerator(hv::Engine&, hv::GameObject& root) { buildBloodGenerator(root, kMild); }
void buildGoryStab(hv::Engine&, hv::GameObject& root) { addBloodParticles(root, kGory, false); }
void buildMildStab(hv::Engine&, hv::GameObject& root) { addBloodParticles(root, kMild, false); }
HV_REGISTER_TEMPLATE(GoreManager::kBloodGeneratorGoryTemplate, buildGoryBloodGenerator);
HV_REGISTER_TEMPLATE(GoreManager::kBloodGeneratorNotGoryTemplate, buildMildBloodGenerator);
HV_REGISTER_TEMPLATE(GoreManager::kBloodAnimGoryTemplate, buildGoryStab);
HV_REGISTER_TEMPLATE(GoreManager::kBloodAnimNotGoryTemplate, buildMildStab);

}  // namespace
