#pragma once
// The smallest world the interaction component needs: a player with the component, stand-in
// colliders that a fake sphere overlap finds in creation order, walls as planes across the x
// axis, NPCs, desks and doors as plain interactables, the real controller on a recording motor,
// and the engine's services recording what the hands ask of them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "player/InteractableEntity.h"
#include "crime/CorpsePropertiesScript.h"
#include "player/Corpse.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "player/InteractionPhysics.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "tests/player/PlayerWorld.h"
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
  std::optional<NpcView> npcView() const override { return view; }
};
struct TestDesk : InteractableEntity {};
struct TestDoor : InteractableEntity {};

struct Noise {
  std::string type;
  float radius;
  hv::Vec3 at;
};

struct InteractionWorld;

// The fixture's stand-ins: a sphere overlap that finds FakeColliders in creation order, walls as
// planes across the x axis, and ports that record into the fixture.
struct FixturePhysics : InteractionPhysics {
  InteractionWorld& t;
  explicit FixturePhysics(InteractionWorld& world) : t(world) {}
  int overlapSphere(const hv::Vec3& c, float r, std::uint32_t mask, hv::Ref<hv::Component>* out, int cap) override;
  bool structureHit(const hv::Vec3& o, const hv::Vec3& d, float len) override;
  void addToolCollider(hv::GameObject&) override {}
  void launchThrownTool(hv::GameObject&, const hv::Vec3& impulse) override;
};

struct InteractionWorld : ::testing::Test {
  hvtest::TestWorld w{"interaction"};
  hv::InputDevices& dev = w.engine.system<hv::InputSystem>()->devices();
  GameServices& services = GameServices::of(w.engine);
  hv::GameObject* player = nullptr;
  InteractionScript* hands = nullptr;
  ThirdPersonCam* tpc = nullptr;
  WeaponEquipScript* equip = nullptr;
  PlayerInventory* inventory = nullptr;
  GameScript* hub = nullptr;
  ListOfTools tools;

  // ---- what the stand-ins saw ----
  int overlaps = 0;
  std::vector<float> walls;  // planes x = value that block the wall check
  struct Ray {
    hv::Vec3 origin, direction;
    float length;
  };
  std::vector<Ray> rays;
  std::vector<HintText> hints;
  std::vector<hv::GameObject*> talkedTo, attacked, doorsUsed;
  std::vector<Noise> noises;
  std::vector<hv::Vec3> launches;
  std::vector<ToolInteractable*> evidenceAdded;
  int evidenceRemoved = 0;
  int sleeps = 0, classesAttended = 0;
  int nurseChecks = 0;
  std::vector<hv::Vec3> glovesDropped;

  struct Actions : PlayerActions {
    InteractionWorld& t;
    explicit Actions(InteractionWorld& world) : t(world) {}
    void talk(InteractableEntity& e) override { t.talkedTo.push_back(&e.gameObject()); }
    void attack(InteractableEntity& e) override { t.attacked.push_back(&e.gameObject()); }
    bool isDesk(InteractableEntity& e) override { return dynamic_cast<TestDesk*>(&e) != nullptr; }
    bool isDoor(InteractableEntity& e) override { return dynamic_cast<TestDoor*>(&e) != nullptr; }
    void doorAction(InteractableEntity& e) override { t.doorsUsed.push_back(&e.gameObject()); }
    void nurseCheck() override { t.nurseChecks++; }
    void dropGlovesPickUp(const hv::Vec3& at) override { t.glovesDropped.push_back(at); }
  };

  struct Day : DayEvents {
    InteractionWorld& t;
    explicit Day(InteractionWorld& world) : t(world) {}
    void onSleepTrigger() override { t.sleeps++; }
    void onAttendingToClass() override { t.classesAttended++; }
  };
  struct Registry : Evidence {
    InteractionWorld& t;
    explicit Registry(InteractionWorld& world) : t(world) {}
    void addToolEvidence(ToolInteractable& tool) override { t.evidenceAdded.push_back(&tool); }
    void removeToolEvidence(ToolInteractable&) override { t.evidenceRemoved++; }
  };
  struct Ears : ::Noise {
    InteractionWorld& t;
    explicit Ears(InteractionWorld& world) : t(world) {}
    void make(const std::string& type, float radius, const hv::Vec3& at) override { t.noises.push_back({type, radius, at}); }
  };
  struct Popups : Hints {
    InteractionWorld& t;
    explicit Popups(InteractionWorld& world) : t(world) {}
    void show(HintText h) override { t.hints.push_back(h); }
  };

  void SetUp() override {
    auto list = ListOfTools::load(w.engine);
    ASSERT_TRUE(list);
    tools = *list;
    services.actions = std::make_shared<Actions>(*this);
    services.day = std::make_shared<Day>(*this);
    services.evidence = std::make_shared<Registry>(*this);
    services.noise = std::make_shared<Ears>(*this);
    services.hints = std::make_shared<Popups>(*this);
    player = w.make("Player");
    player->setTag("Player");
    player->setLayer(8);
    hv::GameObject* hand = w.make("Hand", &player->transform());
    hand->transform().setLocalPosition({0.3f, 1.2f, 0.2f});
    {
      hv::Engine::AwakeBatch batch(w.engine);
      tpc = player->addComponent<ThirdPersonCam>();
      tpc->controller = std::make_shared<hvtest::RecordingMotor>();
      hands = player->addComponent<InteractionScript>();
      equip = player->addComponent<WeaponEquipScript>();
      inventory = player->addComponent<PlayerInventory>();
      for (const auto& t : tools.tools) equip->toolModels.push_back({t, t->toolModel, {}});
      hands->weaponEquipScript = equip->self<WeaponEquipScript>();
      hands->inv = inventory->self<PlayerInventory>();
      hands->interactionCheckFrequency = 1;
      hands->physics = std::make_shared<FixturePhysics>(*this);
    }
    equip->CopyPrefabs(hand);
    w.step();
  }

  // The controller's pick-up animation keeps the hands off the world until it ends.
  void pickUpEnds() { quarterSeconds(9); }
  void crouch(bool on) { tpc->isCrouching = on; }
  bool crouching() const { return tpc->isCrouching; }
  void setBlood(int level) { tpc->bloodSplatterlevel = static_cast<ThirdPersonCam::BloodSplatterlevel>(level); }
  int blood() const { return static_cast<int>(tpc->bloodSplatterlevel); }
  // The hub of the scene, made on first use.
  GameScript& theHub() {
    if (!hub) hub = w.make("GameCore")->addComponent<GameScript>();
    return *hub;
  }
  void setEvening(bool on) {
    theHub().currentGamePlace = on ? GameScript::CurrentPlace::HouseEvening : GameScript::CurrentPlace::School;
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

  // A body lying `distance` metres ahead: its root carries the record, its hips the collider the
  // search finds, and, unless `withHead` is false, the bone chain up to the head.
  hv::GameObject* body(const std::string& name, float distance, CorpsePropertiesScript::BodyState state, bool withHead = true) {
    hv::GameObject* root = w.make(name);
    root->transform().setPosition(player->transform().position() + hv::Vec3{0, 0, distance});
    auto* record = root->addComponent<CorpsePropertiesScript>();
    record->victimName = name;
    record->bodyState = state;
    hv::GameObject* bones = w.make("Root", &root->transform());
    hv::GameObject* hips = w.make("J_Bip_C_Hips", &bones->transform());
    hips->setTag(Corpse::kTag);
    hips->addComponent<FakeCollider>();
    hips->addComponent<Corpse>();
    if (withHead) {
      hv::Transform* at = &hips->transform();
      for (const char* bone : {"J_Bip_C_Spine", "J_Bip_C_Chest", "J_Bip_C_UpperChest", "J_Bip_C_Neck", "J_Bip_C_Head"}) {
        at = &w.make(bone, at)->transform();
        at->setLocalPosition({0, 0.2f, 0});
      }
    }
    return root;
  }
  // The player's model, which pulling needs besides the hand.
  void giveModel() {
    if (!theHub().instantiatedPlayerModel.alive()) theHub().instantiatedPlayerModel = w.make("PlayerModel", &player->transform())->ref();
  }
  // The body pulled at once, as the hold on it would start it.
  hv::GameObject* pulledBody(const std::string& name, CorpsePropertiesScript::BodyState state = CorpsePropertiesScript::BodyState::Dead) {
    giveModel();
    hv::GameObject* b = body(name, 1.0f, state);
    hands->PullCorpse(b->transform());
    EXPECT_TRUE(hands->isPullingACorpse) << name;
    return b;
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

inline int FixturePhysics::overlapSphere(const hv::Vec3& c, float r, std::uint32_t mask, hv::Ref<hv::Component>* out, int cap) {
  t.overlaps++;
  int n = 0;
  for (FakeCollider* f : t.w.engine.findObjectsOfType<FakeCollider>()) {
    if (n >= cap) break;
    if (!((mask >> f->gameObject().layer()) & 1u)) continue;
    if ((f->transform().position() - c).length() > r) continue;
    out[n++] = f->self<hv::Component>();
  }
  return n;
}

inline bool FixturePhysics::structureHit(const hv::Vec3& o, const hv::Vec3& d, float len) {
  t.rays.push_back({o, d, len});
  hv::Vec3 end = o + d * len;
  for (float x : t.walls)
    if ((o.x - x) * (end.x - x) < 0) return true;
  return false;
}

inline void FixturePhysics::launchThrownTool(hv::GameObject&, const hv::Vec3& impulse) { t.launches.push_back(impulse); }

}  // namespace interact_test
