#include "content/wiring/GreyboxDresser.h"

#include <algorithm>
#include <functional>

#include "content/characters/CharacterTemplates.h"
#include "core/GameScript.h"
#include "core/InfoHandlerScript.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

hv::GameObject* bodyOf(hv::GameObject& character) {
  hv::Transform* t = character.transform().find(GreyboxDresser::kBodyName);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

bool GreyboxDresser::hasOwnModel(hv::GameObject& character) {
  hv::GameObject* body = bodyOf(character);
  for (hv::MeshRenderer* r : character.getComponentsInChildren<hv::MeshRenderer>()) {
    bool inBody = false;
    for (hv::Transform* t = &r->transform(); t && t != &character.transform(); t = t->parent())
      if (&t->gameObject() == body) inBody = true;
    if (!inBody) return true;
  }
  return false;
}

void GreyboxDresser::ensureCollider(hv::GameObject& character) {
  // The player's capsule is its controller; an NPC needs one of its own to be found in reach.
  if (character.getComponent<hv::Collider>()) return;
  auto* c = character.addComponent<hv::CapsuleCollider>();
  c->radius = kBodyRadius;
  c->height = kBodyHeight;
  c->center = {0, kBodyHeight * 0.5f, 0};
}

bool GreyboxDresser::dress(hv::GameObject& character, const std::shared_ptr<hv::Material>& material,
                           const std::string& modelTemplate) {
  ensureCollider(character);
  if (bodyOf(character) || hasOwnModel(character)) return false;
  hv::Engine& e = character.engine();
  if (!modelTemplate.empty() && e.resources().hasTemplate(modelTemplate)) {
    if (hv::GameObject* model = e.resources().instantiate(modelTemplate, &character.transform())) {
      model->setName(kBodyName);
      model->transform().setLocalPosition({});
      model->transform().setLocalRotation(hv::Quat::identity());
      return true;
    }
  }
  hv::GameObject* body = e.createObject(kBodyName, &character.transform());
  body->setLayer(character.layer());
  body->transform().setLocalPosition({0, kBodyHeight * 0.5f, 0});
  // The unit capsule is two high and one across.
  body->transform().setLocalScale({kBodyRadius * 2, kBodyHeight * 0.5f, kBodyRadius * 2});
  auto* r = body->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Capsule);
  r->setSharedMaterial(material);
  return true;
}

std::string GreyboxDresser::playerModelTemplate() const {
  std::string name;
  if (GameScript* hub = GameScript::Singleton(engine()); hub && !hub->playerName.empty()) name = hub->playerName;
  else if (InfoHandlerScript* h = InfoHandlerScript::Singleton(engine())) name = h->currentCharactersName;
  if (name.empty()) return {};
  return std::string(content::characters::kCharactersPrefix) + name + "/" + name;
}

void GreyboxDresser::awake() {
  npcMaterial_ = hv::Material::create("Lit", {0.30f, 0.45f, 0.80f}, "GreyboxNpc");
  playerMaterial_ = hv::Material::create("Lit", {0.85f, 0.25f, 0.35f}, "GreyboxPlayer");
}

bool GreyboxDresser::settled(const hv::GameObject* g) const { return std::binary_search(settled_.begin(), settled_.end(), g, std::less<>()); }

void GreyboxDresser::settle(const hv::GameObject* g) {
  auto at = std::lower_bound(settled_.begin(), settled_.end(), g, std::less<>());
  if (at == settled_.end() || *at != g) settled_.insert(at, g);
}

void GreyboxDresser::lateUpdate() {
  auto visit = [this](hv::GameObject* g, const std::shared_ptr<hv::Material>& m, auto&& model) {
    // The settled list is looked at before the object itself: for a school of settled NPCs
    // that spares a scattered read of each one every frame, and the answer is the same.
    if (!g || settled(g) || g->destroyPending()) return;
    if (hv::GameObject* body = bodyOf(*g)) {
      // A character model arrived: the stand-in steps aside.
      if (body->activeSelf() && hasOwnModel(*g)) body->setActive(false);
      if (!body->activeSelf()) settle(g);
      return;
    }
    if (!dress(*g, m, model())) settle(g);  // it wears its own model
  };
  std::vector<hv::GameObject*> npcs = engine().findGameObjectsWithTag("NPC");
  // Settling is for good: while the same NPCs as last frame are all settled, every visit would
  // return at once, so the school's lookups are skipped together.
  if (!allSettled_ || npcs != lastNpcs_) {
    bool all = true;
    for (hv::GameObject* npc : npcs) {
      visit(npc, npcMaterial_, [] { return std::string(); });
      all = all && settled(npc);
    }
    allSettled_ = all;
    lastNpcs_ = std::move(npcs);
  }
  // The player's model name is built only when a body is to be made, not every frame.
  visit(engine().findWithTag("Player"), playerMaterial_, [this] { return playerModelTemplate(); });
}
