#pragma once
// The smallest world the interaction component needs: a player with the component, stand-in
// colliders that a fake sphere overlap finds in creation order, walls as planes across the x
// axis, NPCs, desks and doors as plain interactables, and every service hook recording its call.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "player/InteractableEntity.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerInventory.h"
#include "player/ToolInteractable.h"
#include "player/WeaponEquipScript.h"
#include "support/TestWorld.h"

namespace interact_test {

// What the fake overlap finds: any object carrying one.
struct FakeCollider : hv::Component {};

struct TestNpc : InteractableEntity {
  NpcView view;
};
struct TestDesk : InteractableEntity {};
struct TestDoor : InteractableEntity {};

struct Noise {
  std::string type;
  float radius;
  hv::Vec3 at;
};

struct InteractionWorld : ::testing::Test {
  hvtest::TestWorld w{"interaction"};
  hv::InputDevices& dev = w.engine.system<hv::InputSystem>()->devices();
  hv::GameObject* player = nullptr;
  InteractionScript* hands = nullptr;
  WeaponEquipScript* equip = nullptr;
  PlayerInventory* inventory = nullptr;
  ListOfTools tools;

  // ---- what the hooks saw ----
  int overlaps = 0;
  std::vector<float> walls;  // planes x = value that block the wall check
  struct Ray {
    hv::Vec3 origin, direction;
    float length;
  };
  std::vector<Ray> rays;
  std::vector<std::string> hints;
  std::vector<hv::GameObject*> talkedTo, attacked, doorsUsed;
  std::vector<Noise> noises;
  std::vector<hv::Vec3> launches;
  std::vector<ToolInteractable*> evidenceAdded;
  int evidenceRemoved = 0;
  int sleeps = 0, classesAttended = 0, standUps = 0;
  bool crouching = false;
  int blood = 0;
  bool evening = false;

  void SetUp() override {
    auto list = ListOfTools::load(w.engine);
    ASSERT_TRUE(list);
    tools = *list;
    player = w.make("Player");
    player->setTag("Player");
    player->setLayer(8);
    hv::GameObject* hand = w.make("Hand", &player->transform());
    hand->transform().setLocalPosition({0.3f, 1.2f, 0.2f});
    {
      hv::Engine::AwakeBatch batch(w.engine);
      hands = player->addComponent<InteractionScript>();
      equip = player->addComponent<WeaponEquipScript>();
      inventory = player->addComponent<PlayerInventory>();
      for (const auto& t : tools.tools) equip->toolModels.push_back({t, t->toolModel, {}});
      hands->weaponEquipScript = equip->self<WeaponEquipScript>();
      hands->inv = inventory->self<PlayerInventory>();
      hands->interactionCheckFrequency = 1;
      wire(hands->services);
    }
    equip->CopyPrefabs(hand);
    w.step();
  }

  void wire(InteractionServices& s) {
    s.overlapSphere = [this](const hv::Vec3& c, float r, std::uint32_t mask, hv::Ref<hv::Component>* out, int cap) {
      overlaps++;
      int n = 0;
      for (FakeCollider* f : w.engine.findObjectsOfType<FakeCollider>()) {
        if (n >= cap) break;
        if (!((mask >> f->gameObject().layer()) & 1u)) continue;
        if ((f->transform().position() - c).length() > r) continue;
        out[n++] = f->self<hv::Component>();
      }
      return n;
    };
    s.structureHit = [this](const hv::Vec3& o, const hv::Vec3& d, float len) {
      rays.push_back({o, d, len});
      hv::Vec3 end = o + d * len;
      for (float x : walls)
        if ((o.x - x) * (end.x - x) < 0) return true;
      return false;
    };
    s.npcOf = [](InteractableEntity& e) -> std::optional<NpcView> {
      if (auto* n = dynamic_cast<TestNpc*>(&e)) return n->view;
      return std::nullopt;
    };
    s.talk = [this](InteractableEntity& e) { talkedTo.push_back(&e.gameObject()); };
    s.attack = [this](InteractableEntity& e) { attacked.push_back(&e.gameObject()); };
    s.isDesk = [](InteractableEntity& e) { return dynamic_cast<TestDesk*>(&e) != nullptr; };
    s.isDoor = [](InteractableEntity& e) { return dynamic_cast<TestDoor*>(&e) != nullptr; };
    s.doorAction = [this](InteractableEntity& e) { doorsUsed.push_back(&e.gameObject()); };
    s.isHouseEvening = [this] { return evening; };
    s.onSleepTrigger = [this] { sleeps++; };
    s.onAttendingToClass = [this] { classesAttended++; };
    s.addToolEvidence = [this](ToolInteractable& t) { evidenceAdded.push_back(&t); };
    s.removeToolEvidence = [this](ToolInteractable&) { evidenceRemoved++; };
    s.noise = [this](const std::string& type, float radius, const hv::Vec3& at) { noises.push_back({type, radius, at}); };
    s.launchThrownTool = [this](hv::GameObject&, const hv::Vec3& impulse) { launches.push_back(impulse); };
    s.hint = [this](const std::string& h) { hints.push_back(h); };
    s.isCrouching = [this] { return crouching; };
    s.standUp = [this] {
      crouching = false;
      standUps++;
    };
    s.bloodLevel = [this] { return blood; };
    s.setBloodLevel = [this](int b) { blood = b; };
  }

  // A candidate the overlap finds, `distance` metres in front of the player (along +z).
  template <class T = TestNpc>
  T* put(const std::string& name, float distance, const std::string& tag = "NPC", float x = 0) {
    hv::GameObject* g = w.make(name);
    g->setTag(tag);
    g->transform().setPosition(player->transform().position() + hv::Vec3{x, 0, distance});
    g->addComponent<FakeCollider>();
    return g->addComponent<T>();
  }

  ToolRef tool(const std::string& name) {
    ToolRef t = tools.byName(name);
    EXPECT_TRUE(t) << name;
    return t;
  }
  ToolInteractable* lyingTool(const std::string& name, float distance, bool bloody = false, bool prints = false) {
    auto* t = put<ToolInteractable>(name, distance, "Tool");
    t->tool = tool(name);
    t->isBloody = bloody;
    t->hasPlayersFingerprints = prints;
    return t;
  }
  void give(int slot, const std::string& name, bool bloody = false, bool prints = false) {
    hands->AssignSlotFromSave(slot, tool(name), bloody, prints);
  }
  std::vector<ToolInteractable*> lyingTools() { return w.engine.findObjectsOfType<ToolInteractable>(); }

  void holdInteraction(bool down) { dev.setKey(hv::Key::Q, down); }
  // Frames of exactly a quarter second, so hold times add up without rounding.
  void quarterSeconds(int n) { w.engine.stepFrames(n, 0.25); }
  InteractionScript::ButtonType button() const { return hands->currentButtonType; }
  void handheld() { w.engine.environment().deviceClass = hv::DeviceClass::Handheld; }
};

}  // namespace interact_test
