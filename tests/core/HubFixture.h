#pragma once
// A bare hub on "GameCore" with the cross-scene handler, rosters made of hand-written definitions
// and test models served by resource path. The model "TestModels/Body" has the bone root, a
// head and a right hand, hair physics under "secondary" and an animator; "TestModels/Bare" has
// no bones at all.
#include <memory>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "core/MaterialRenderer.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/anim/SpringBoneHair.h"
#include "platform/data/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace hubtest {

inline void buildBody(hv::Engine& e, hv::GameObject& root) {
  hv::GameObject* bones = e.createObject("Root", &root.transform());
  hv::GameObject* hips = e.createObject(hv::humanoid::kHips, &bones->transform());
  hv::GameObject* spine = e.createObject(hv::humanoid::kSpine, &hips->transform());
  hv::GameObject* chest = e.createObject(hv::humanoid::kChest, &spine->transform());
  hv::GameObject* upper = e.createObject(hv::humanoid::kUpperChest, &chest->transform());
  hv::GameObject* neck = e.createObject(hv::humanoid::kNeck, &upper->transform());
  e.createObject(hv::humanoid::kHead, &neck->transform());
  hv::GameObject* shoulder = e.createObject(hv::humanoid::kRightShoulder, &upper->transform());
  hv::GameObject* arm = e.createObject(hv::humanoid::kRightUpperArm, &shoulder->transform());
  hv::GameObject* lower = e.createObject(hv::humanoid::kRightLowerArm, &arm->transform());
  e.createObject(hv::humanoid::kRightHand, &lower->transform());
  hv::GameObject* secondary = e.createObject("secondary", &root.transform());
  secondary->addComponent<hv::SpringBoneHair>();
  secondary->addComponent<hv::SpringBoneHair>();
  root.addComponent<hv::Animator>();
  hv::GameObject* body = e.createObject("Body", &root.transform());
  auto* r = body->addComponent<MaterialRenderer>();
  r->skinned = true;
  r->sharedMaterials = {std::make_shared<Material>()};
  auto* skin = body->addComponent<hv::SkinnedMeshRenderer>();
  skin->setSharedMaterials({hv::Material::create("bloodSplatterableSG", hv::Color::white(), "Skin"), nullptr});
}
inline void buildBare(hv::Engine&, hv::GameObject&) {}
inline const bool registered = [] {
  hv::TemplateRegistry::add("TestModels/Body", buildBody);
  hv::TemplateRegistry::add("TestModels/Ragdoll", buildBody);
  hv::TemplateRegistry::add("TestModels/Bare", buildBare);
  return true;
}();

inline std::shared_ptr<NPCScript> def(int id, std::string name, NPCScript::Gender g = NPCScript::Gender::Male, bool skirt = false) {
  auto d = std::make_shared<NPCScript>();
  d->npcID = id;
  d->npcName = std::move(name);
  d->gender = g;
  d->applySkirtShadow = skirt;
  d->LOD_ModelPath = "TestModels/Body";
  d->normalModelPath = "TestModels/Body";
  d->ragdollModelPath = "TestModels/Ragdoll";
  d->contactIconPath = "Icons/" + d->npcName;
  return d;
}

struct HubFixture {
  hvtest::TestWorld w;
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  InGameTime* clock = nullptr;

  explicit HubFixture(const std::string& name) : w(name) {
    handler = w.make("InformationHandler")->addComponent<InfoHandlerScript>();
    hv::GameObject* processors = w.make("GameProcessors");
    hv::GameObject* core = w.make("GameCore", &processors->transform());
    hub = core->addComponent<GameScript>();
    hub->isSchoolScene = true;
    hub->infoHandler = handler->self<InfoHandlerScript>();
    clock = core->addComponent<InGameTime>();
    clock->gameCore = hub->self<GameScript>();
    hub->gameTimeScript = clock->self<InGameTime>();
    hub->desks = w.make("Desks")->ref();
    hub->player = w.make("Player")->ref();
  }

  static bool has(const std::vector<hv::Ref<Interactable>>& list, const std::string& name) {
    for (auto& r : list)
      if (r.live() && r->npc && r->npc->npcName == name) return true;
    return false;
  }
  Interactable* npc(const std::string& name) {
    hv::GameObject* g = w.engine.find(name);
    return g ? g->getComponent<Interactable>() : nullptr;
  }
};

}  // namespace hubtest
