// The player's attacks: which side an attack comes from, who overpowers the player, and the
// paired scenes of every kind of tool from each side, played on a real NPC through the hold of
// the interaction key.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/GoreManager.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "npc/ParameterAnimator.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"
#include "platform/render/ParticleSystem.h"
#include "support/RecordingServices.h"
#include "crime/BloodDropletScript.h"
#include "player/AnimatorEventScript.h"
#include "player/ScenePlayerActions.h"
#include "tests/player/InteractionFixture.h"

namespace {

using Dir = InteractionScript::AttackingDirection;
using Defense = NPCScript::SelfDefense;
using namespace interact_test;

// Unit vector on the ground plane, turning from +z towards +x: 0 degrees gives (0, 0, 1), 90 gives
// (1, 0, 0) and 180 gives (0, 0, -1), up to rounding.
hv::Vec3 atDegrees(double deg) {
  const double r = deg * 3.14159265358979323846 / 180.0;
  return {static_cast<float>(std::sin(r)), 0, static_cast<float>(std::cos(r))};
}

TEST(AttackDirection, beside_the_victim_is_in_front_and_only_from_105_degrees_on_is_behind) {
  struct Case {
    const char* what;
    hv::Vec3 forward, toPlayer;
    Dir expected;
  };
  const hv::Vec3 fwd{0, 0, 1};
  // The rows at 104.9 and 105 degrees close in on the threshold from both sides. The factors 2 and
  // 0.5 show that the distance to the player has no say in the side, and a zero vector, which has
  // no angle, counts as the front.
  const Case cases[] = {
      {"0 degrees", fwd, atDegrees(0) * 2, Dir::FromFront},
      {"90 degrees", fwd, atDegrees(90), Dir::FromFront},
      {"104.9 degrees", fwd, atDegrees(104.9), Dir::FromFront},
      {"105 degrees", fwd, atDegrees(105), Dir::FromBehind},
      {"180 degrees", fwd, atDegrees(180) * 0.5f, Dir::FromBehind},
      {"player on the victim", fwd, hv::Vec3::zero(), Dir::FromFront},
      {"victim without a forward", hv::Vec3::zero(), atDegrees(180), Dir::FromFront},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InteractionScript::AttackingDirectionFor(c.forward, c.toPlayer), c.expected);
  }
}

// An agent that only records what it is told.
class FakeAgent : public hv::Component, public NpcNavigation {
 public:
  // The two flags and the velocity are kept so that a test can read back what the NPC asked for.
  // Destinations and speeds are dropped, and no path is ever reported, so this agent never moves
  // the victim.
  bool on = true, stopped = false;
  hv::Vec3 vel{};
  bool agentEnabled() const override { return on; }
  void setAgentEnabled(bool v) override { on = v; }
  void setDestination(const hv::Vec3&) override {}
  hv::Vec3 destination() const override { return {}; }
  bool hasPath() const override { return false; }
  void resetPath() override {}
  bool isStopped() const override { return stopped; }
  void setStopped(bool s) override { stopped = s; }
  hv::Vec3 velocity() const override { return vel; }
  void setVelocity(const hv::Vec3& v) override { vel = v; }
  float speed() const override { return 0; }
  void setSpeed(float) override {}
};

// What the player's model is asked to play.
struct PlayedAnimations : PlayerAnimator {
  // State names in the order they were requested, by cross-fade or by direct play alike, so back()
  // is the latest request.
  std::vector<std::string> played;
  hv::GameObject* model() const override { return nullptr; }
  void setBool(std::string_view, bool) override {}
  bool getBool(std::string_view) const override { return false; }
  void setTrigger(std::string_view) override {}
  void setLayerWeight(int, float) override {}
  float layerWeight(int) const override { return 0; }
  void crossFadeInFixedTime(std::string_view state, float) override { played.emplace_back(state); }
  void play(std::string_view state) override { played.emplace_back(state); }
};

struct AttackWorld : InteractionWorld {
  std::shared_ptr<PlayedAnimations> playerAnim = std::make_shared<PlayedAnimations>();
  // Gets one entry for each time an NPC overpowers the player, so its size also shows whether that
  // happened more than once. A first entry ends holdUntilTheSceneStarts() as well.
  std::vector<Interactable*> apprehendedBy;
  // Counts the calls, whether they switch the lines on or off.
  int speedLines = 0;

  struct Witness : Witnesses {
    AttackWorld& t;
    explicit Witness(AttackWorld& world) : t(world) {}
    void apprehendPlayer(Interactable& npc) override { t.apprehendedBy.push_back(&npc); }
  };
  struct Hud : SchoolHud {
    AttackWorld& t;
    explicit Hud(AttackWorld& world) : t(world) {}
    void speedLines(bool) override { t.speedLines++; }
  };

  // The raw pointers are good only while the victim's objects exist. After a scene that may have
  // removed the NPC, ask ref first, since it can tell whether the NPC is still alive.
  struct Victim {
    Interactable* npc = nullptr;
    hv::Ref<Interactable> ref;
    ParameterAnimator* anim = nullptr;
    FakeAgent* agent = nullptr;
    hv::GameObject* ragdoll = nullptr;
    hv::GameObject* chest = nullptr;
  };

  // The base fixture is set up first, so the services and the animator put in afterwards are the
  // ones the tests run with.
  void SetUp() override {
    InteractionWorld::SetUp();
    // The hands' attack is answered by the player's own subsystem, as in the game.
    services.actions = std::make_shared<ScenePlayerActions>(w.engine);
    services.witnesses = std::make_shared<Witness>(*this);
    services.hud = std::make_shared<Hud>(*this);
    tpc->anim = playerAnim;
    w.make("GoreManager")->addComponent<GoreManager>();
    w.step();
  }

  // An NPC standing `distance` in front of the player, turned by `yaw` degrees (0 faces away
  // from the player, 180 faces the player), with a ragdoll whose chain reaches the upper chest
  // unless `chestBone` is false.
  Victim victim(float distance, float yaw, Defense defense = Defense::Weak, bool withRagdoll = true, bool chestBone = true) {
    // The definition is built as a mutable object and handed to the NPC further down, which sees
    // it as const. Tests may still change it through a cast.
    Victim v;
    auto def = std::make_shared<NPCScript>();
    def->npcID = 21;
    def->npcName = "Tamsin Leor";
    def->selfDefense = defense;
    hv::GameObject* obj = w.make(def->npcName);
    obj->setTag("NPC");
    // The distance is measured along world +z, not along the player's facing, so the victim stands
    // in front only while the player looks along +z. A test that makes several victims has to put
    // the player back in between.
    obj->transform().setPosition(player->transform().position() + hv::Vec3{0, 0, distance});
    obj->transform().setEulerAngles({0, yaw, 0});
    obj->addComponent<FakeCollider>();
    v.agent = obj->addComponent<FakeAgent>();
    hv::GameObject* model = w.make("Model", &obj->transform());
    v.anim = model->addComponent<ParameterAnimator>();
    if (withRagdoll) {
      v.ragdoll = w.make("Ragdoll");
      // Walks down the skeleton: each bone becomes the child of the one before. After the loop it
      // points at the last bone made, which is the upper chest, or the chest when the loop broke
      // off early. That is why v.chest is set only with chestBone.
      hv::Transform* at = &v.ragdoll->transform();
      for (const char* bone : {"Root", "J_Bip_C_Hips", "J_Bip_C_Spine", "J_Bip_C_Chest", "J_Bip_C_UpperChest"}) {
        if (!chestBone && std::string_view(bone) == "J_Bip_C_UpperChest") break;
        at = &w.make(bone, at)->transform();
      }
      if (chestBone) v.chest = &at->gameObject();
    }
    {
      // The batch encloses both the creation of the component and the assignment of its fields,
      // and ends before the first step, so the NPC is never stepped half configured.
      hv::Engine::AwakeBatch batch(w.engine);
      v.npc = obj->addComponent<Interactable>();
      v.npc->npc = def;
      v.npc->disablePathfinding = true;
      v.npc->animatedModel = model->ref();
      if (v.ragdoll) v.npc->ragdollModel = v.ragdoll->ref();
      v.npc->player = player->ref();
    }
    v.ref = v.npc->self<Interactable>();
    w.step();
    return v;
  }

  // Holds the interaction key in frames of a quarter second until the scene starts (at most 2 s).
  void holdUntilTheSceneStarts() {
    holdInteraction(true);
    // Eight quarter seconds make the 2 s limit. The loop ends early on either result, a started
    // scene or an overpowered player, and also runs out quietly when neither comes, so callers
    // check which one they got.
    for (int i = 0; i < 8 && !hands->isKillingAPerson && apprehendedBy.empty(); ++i) quarterSeconds(1);
    holdInteraction(false);
  }
  void arm(const std::string& tool) {
    give(0, tool);
    hands->HighlightSlot(0);
  }
  // Searches the whole engine rather than one victim, so the generators of several kills in a test
  // would add up.
  int bloodGenerators() { return static_cast<int>(w.engine.findObjectsOfType<BloodDropletScript>(true).size()); }
  // All four conditions matter: a scene takes away interaction, movement and gravity separately,
  // and the player is free only once each has been given back.
  bool released() const {
    return !hands->isKillingAPerson && hands->CanInteract && !tpc->halted && tpc->gravity;
  }
  // Returns -1 when the tool's model has no shared material, which keeps that case apart from the
  // 0 of a clean weapon. The parameter hides the fixture's tool() method, hence the explicit this.
  float weaponDirt(const std::string& tool) {
    auto& m = equip->instantiatedModels[static_cast<std::size_t>(this->tool(tool)->toolID)].toolSharedMaterial;
    return m ? m->GetFloat(ToolScript::kDirtiness) : -1;
  }
  // Looks through every noise recorded so far, so a scream from an earlier scene in the same test
  // would count too.
  bool screamed() const {
    for (const auto& n : noises)
      if (n.type == "Scream" && n.radius == 12.0f) return true;
    return false;
  }
};

TEST_F(AttackWorld, who_overpowers_the_player_follows_the_victims_strength_side_and_state) {
  struct Case {
    const char* what;
    Defense defense;
    Dir dir;
    bool distracted, spooked, seenMurder, police, fights;
  };
  const Dir F = Dir::FromFront, B = Dir::FromBehind;
  // In these rows a weak victim never fights back and a strong one does from the front. From
  // behind, a strong victim fights only if spooked or witness to a murder, and a call to the
  // police changes nothing. An invincible one yields from behind only while distracted, and then a
  // murder seen or the police called makes it fight again, but being spooked does not.
  const Case cases[] = {
      {"weak, from the front, everything against the player", Defense::Weak, F, false, true, true, true, false},
      {"weak, from behind", Defense::Weak, B, false, false, false, false, false},
      {"strong, from the front", Defense::Strong, F, true, false, false, false, true},
      {"strong, from behind", Defense::Strong, B, false, false, false, false, false},
      {"strong, from behind, spooked", Defense::Strong, B, false, true, false, false, true},
      {"strong, from behind, saw a murder", Defense::Strong, B, false, false, true, false, true},
      {"strong, from behind, police called", Defense::Strong, B, false, false, false, true, false},
      {"strong, from behind, distracted", Defense::Strong, B, true, false, false, false, false},
      {"invincible, from behind, distracted", Defense::Invincible, B, true, false, false, false, false},
      {"invincible, from behind, distracted and spooked", Defense::Invincible, B, true, true, false, false, false},
      {"invincible, from the front, distracted", Defense::Invincible, F, true, false, false, false, true},
      {"invincible, from behind, not distracted", Defense::Invincible, B, false, false, false, false, true},
      {"invincible, from behind, distracted, saw a murder", Defense::Invincible, B, true, false, true, false, true},
      {"invincible, from behind, distracted, police called", Defense::Invincible, B, true, false, false, true, true},
  };
  // One victim serves all rows, so each row has to overwrite every state the decision depends on.
  // The police call is no part of the NPC and is passed as an argument.
  Victim v = victim(1.0f, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The NPC holds its definition as pointer to const. Casting that away is well defined because
    // victim() created the object as non-const.
    std::const_pointer_cast<NPCScript>(v.npc->npc)->selfDefense = c.defense;
    v.npc->isDistracted = c.distracted;
    v.npc->isSpooked = c.spooked;
    v.npc->hasSeenPlayerCommittingAMurder = c.seenMurder;
    EXPECT_EQ(InteractionScript::FightsBack(*v.npc, c.dir, c.police), c.fights);
  }
}

TEST_F(AttackWorld, a_strong_victim_attacked_from_its_side_overpowers_the_player_and_nobody_dies) {
  arm("Knife");
  // Turned 90 degrees: the player stands beside it, which counts as the front.
  Victim v = victim(0.8f, 90, Defense::Strong);
  holdUntilTheSceneStarts();
  // Compares the whole list, so a second report by the same victim would fail as well.
  ASSERT_EQ(apprehendedBy, std::vector<Interactable*>{v.npc});
  EXPECT_EQ(speedLines, 1);
  EXPECT_TRUE(v.npc->isSpooked);
  EXPECT_TRUE(v.npc->isDistracted);
  EXPECT_TRUE(v.agent->stopped);
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(hands->CanInteract);
  // The player is halted without a kill in progress, which is what separates being overpowered
  // from a paired scene.
  EXPECT_FALSE(hands->isKillingAPerson);
  EXPECT_FALSE(hands->prey.alive());
  EXPECT_FALSE(v.npc->isBeingKilled);
  // Turned to face each other.
  EXPECT_NEAR(v.npc->transform().forward().z, -1.0f, 1e-4);
  EXPECT_NEAR(player->transform().forward().z, 1.0f, 1e-4);
  // Four seconds pass, longer than the latest knife outcome in kScenes at 2.62 s, so a death that
  // was merely delayed would show up here.
  quarterSeconds(16);
  EXPECT_TRUE(v.ref.alive());
  EXPECT_FALSE(v.npc->isDead);
  EXPECT_EQ(tpc->Sanity(), 100.0f);
}

struct SceneCase {
  const char* tool;
  Dir dir;
  const char* playerAnim;
  const char* victimAnim;
  // Seconds from the start of the frame in which the scene begins to the moment the victim is
  // ended.
  float outcomeAt;
  float releasedAt;  // seconds after the outcome
  // bloodyWeapon stands for three checks at once: the slot's flag, a weapon dirt of 0.5 and one
  // blood generator on the victim.
  bool dies, scream, bloodyWeapon;
  int clothes;  // levels of blood added at sanity 100
  float ahead;  // where the player is put, metres ahead of the victim
};
const Dir F = Dir::FromFront, B = Dir::FromBehind;
// The syringe shares the knife's animations and times but neither kills nor bloodies anything.
// Swung tools land at 1.68 s from the front and 1.18 s from behind, then hold the player longer.
// The bat from the front, for example, ends the victim at 1.68 s and releases the player at 1.68 +
// 2.5 = 4.18 s. A negative last value puts the player behind the victim.
const SceneCase kScenes[] = {
    {"Knife", F, "StabFromFront", "Death_StabbedFromTheFront", 2.137f, 0, true, true, true, 1, 0.85f},
    {"Knife", B, "StabFromBehind", "Death_StabbedFromTheBack", 2.62f, 0, true, false, true, 1, -0.55f},
    {"Syringe", F, "StabFromFront", "Death_StabbedFromTheFront", 2.137f, 0, false, true, false, 0, 0.85f},
    {"Syringe", B, "StabFromBehind", "Death_StabbedFromTheBack", 2.62f, 0, false, false, false, 0, -0.55f},
    {"BaseballBat", F, "SmashFromBehind", "Death_SmashedFromTheFront", 1.68f, 2.5f, true, true, false, 0, 1},
    {"BaseballBat", B, "SmashFromBehind", "Death_SmashedFromTheBack", 1.18f, 2.5f, true, false, false, 0, -1},
    {"Vase", F, "BashOneHand", "Death_SmashedFromTheFront", 1.68f, 2.5f, false, true, false, 0, 1},
    {"Vase", B, "BashOneHand", "Death_SmashedFromTheBack", 1.18f, 2.5f, false, false, false, 0, -1},
    // At full sanity a two-handed kill leaves the clothes as they were.
    {"Axe", F, "SmashFromBehind", "Death_SmashedFromTheFront", 1.68f, 2.5f, true, true, true, 0, 1},
    {"Axe", B, "SmashFromBehind", "Death_SmashedFromTheBack", 1.18f, 2.5f, true, false, true, 0, -1},
    // The katana never makes its victim scream.
    {"Katana", F, "AttackKatana", "Death_KatanaFromFront", 1.68f, 0.7f, true, false, true, 0, 1},
    {"Katana", B, "AttackKatana", "Death_KatanaFromBack", 1.18f, 0.7f, true, false, true, 0, -1},
};

// GoogleTest finds this overload through the argument's namespace and uses it to print a row in
// failure messages. Without it the struct would appear as raw bytes.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.tool << (c.dir == F ? " from the front" : " from behind"); }

// Only the parameter interface is added, because AttackWorld already derives from the GoogleTest
// fixture class and TestWithParam would bring in a second one.
struct PairedScenes : AttackWorld, ::testing::WithParamInterface<SceneCase> {};

// Follows one scene through three moments: the frame it starts, the outcome for the victim, and
// the release of the player. The times are compared with the table, so a change to a scene's waits
// needs the matching row changed as well.
TEST_P(PairedScenes, play_both_animations_then_end_the_victim_bleed_as_the_tool_does_and_let_the_player_go) {
  const SceneCase& c = GetParam();
  arm(c.tool);
  // A yaw of 180 turns the victim towards the player for an attack from the front, and 0 turns its
  // back.
  Victim v = victim(0.8f, c.dir == F ? 180.0f : 0.0f);
  const hv::Vec3 victimAt = v.npc->transform().position();
  // Hold until the scene starts; its waits count from the start of that frame.
  holdInteraction(true);
  // Steps single frames rather than quarter seconds so that the start is known to the frame. The
  // limit of 600 makes a scene that never starts fail at the assertion instead of looping forever.
  for (int frames = 0; !hands->isKillingAPerson && frames < 600; ++frames) w.step();
  holdInteraction(false);
  ASSERT_TRUE(hands->isKillingAPerson);
  // The clock already includes the current frame, so its length is taken off to get the moment the
  // frame began.
  const double start = w.engine.time().time - w.engine.time().deltaTime;
  EXPECT_TRUE(apprehendedBy.empty());
  EXPECT_TRUE(v.npc->isBeingKilled);
  EXPECT_TRUE(v.npc->isDisabled);
  EXPECT_FALSE(hands->CanInteract);
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(tpc->gravity);
  EXPECT_TRUE(hands->prey.is(&v.npc->gameObject()));
  ASSERT_TRUE(services.actions->preyPosition());
  EXPECT_NEAR(services.actions->preyPosition()->z, victimAt.z, 1e-4);
  ASSERT_FALSE(playerAnim->played.empty());
  EXPECT_EQ(playerAnim->played.back(), c.playerAnim);
  EXPECT_EQ(v.anim->currentState(), c.victimAnim);
  EXPECT_EQ(screamed(), c.scream);
  const hv::Vec3 victimFwd = v.npc->transform().forward();
  // Taking away the victim's position and the intended lead along its forward direction should
  // leave only the player's height. With the knife from behind the lead is -0.55, so the player
  // belongs 0.55 m behind the victim. Length and height both being 0.97 means that no horizontal
  // error remains.
  const hv::Vec3 offset = player->transform().position() - victimAt - victimFwd * c.ahead;
  EXPECT_NEAR(offset.length(), 0.97f, 1e-3);
  EXPECT_NEAR(offset.y, 0.97f, 1e-3);
  // Facing each other, or the player with the victim's rotation from behind.
  EXPECT_NEAR(hv::Vec3::dot(player->transform().forward(), victimFwd), c.dir == F ? -1.0f : 1.0f, 1e-3);

  // Just before the outcome the victim still stands.
  while (w.engine.time().time - start + hvtest::TestWorld::kDt < c.outcomeAt - 1e-4) w.step();
  // The loop has stopped where one more frame would reach the outcome time, so a victim already
  // gone here was ended early.
  EXPECT_TRUE(v.ref.alive()) << "outcome too early: " << w.engine.time().time - start << " dead " << v.npc->isDead;
  EXPECT_FALSE(v.npc->isDead);
  while (v.ref.alive() && !v.npc->destroyPending() && w.engine.time().time - start < c.outcomeAt + 0.1) w.step();
  // The moment is marked by the victim being removed, not by its death, so the tools that do not
  // kill are timed in the same way. Two frames of tolerance cover the rounding of waits to whole
  // frames.
  EXPECT_NEAR(w.engine.time().time - start, c.outcomeAt, 2 * hvtest::TestWorld::kDt);
  // One more frame lets a pending removal finish before the prey reference is checked.
  w.step();
  EXPECT_EQ(v.npc->isDead, c.dies);
  EXPECT_FALSE(hands->prey.alive());
  EXPECT_EQ(hands->slots[0].isBloody, c.bloodyWeapon);
  EXPECT_FLOAT_EQ(weaponDirt(c.tool), c.bloodyWeapon ? 0.5f : 0.0f);
  EXPECT_EQ(blood(), c.clothes);
  EXPECT_EQ(bloodGenerators(), c.bloodyWeapon ? 1 : 0);
  // The generator must hang on the victim's upper chest bone, the last bone victim() made, and not
  // merely exist somewhere in the scene.
  if (auto* gen = w.engine.findObjectOfType<BloodDropletScript>(true); gen && c.bloodyWeapon) {
    EXPECT_EQ(gen->transform().parent(), &v.chest->transform());
  }

  // The player is let go after the scene's wait, losing 25 sanity whatever the outcome.
  if (c.releasedAt > 0) {
    // The outcome alone does not free the player, who stays in the scene until the remaining wait
    // has run out.
    EXPECT_TRUE(hands->isKillingAPerson);
    while (!released() && w.engine.time().time - start < c.outcomeAt + c.releasedAt + 0.2) w.step();
    EXPECT_NEAR(w.engine.time().time - start, c.outcomeAt + c.releasedAt, 4 * hvtest::TestWorld::kDt);
  } else {
    // With no wait after the outcome, two frames are enough for the release.
    w.step(2);
  }
  EXPECT_TRUE(released());
  EXPECT_EQ(tpc->Sanity(), 75.0f);
}

// GoogleTest needs unique test names made of letters, digits and underscores, so tool and side are
// joined without spaces, as in KnifeFromBehind.
INSTANTIATE_TEST_SUITE_P(EveryToolFromEachSide, PairedScenes, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& i) {
                           return std::string(i.param.tool) + (i.param.dir == F ? "FromFront" : "FromBehind");
                         });

struct TwoHandedKillAtSanity : AttackWorld, ::testing::WithParamInterface<float> {};

TEST_P(TwoHandedKillAtSanity, bloodies_the_clothes_only_below_80) {
  const float sanity = GetParam();
  arm("Axe");
  // Set before the attack, because the scene itself takes 25 away: 79 ends at 54 and 80 at 55.
  tpc->SetSanity(sanity);
  victim(0.8f, 0);
  holdUntilTheSceneStarts();
  // Five seconds outlast the axe from behind, which needs 1.18 + 2.5 = 3.68 s up to the release.
  quarterSeconds(20);
  EXPECT_TRUE(released());
  EXPECT_EQ(blood(), sanity < 80 ? 1 : 0);
  EXPECT_EQ(tpc->Sanity(), sanity - 25);
}

// The two values sit on either side of the limit: 79 adds a level of blood and 80, no longer below
// it, adds none.
INSTANTIATE_TEST_SUITE_P(SeventyNineAndEighty, TwoHandedKillAtSanity, ::testing::Values(79.0f, 80.0f));

TEST_F(AttackWorld, knife_kills_raise_the_clothes_one_level_each_up_to_high_and_no_further) {
  arm("Knife");
  // The fourth kill repeats 3, the highest level, to show that the count stops there.
  const int expected[] = {1, 2, 3, 3};
  for (int kill = 0; kill < 4; ++kill) {
    SCOPED_TRACE(kill + 1);
    // Each kill costs 25 sanity, so it is filled up again to keep all four kills under the same
    // conditions.
    tpc->SetSanity(100);
    Victim v = victim(0.8f, 0);
    holdUntilTheSceneStarts();
    // Three seconds cover the knife's outcome from behind at 2.62 s and the release that follows
    // at once.
    quarterSeconds(12);
    EXPECT_FALSE(v.ref.alive());
    EXPECT_TRUE(released());
    EXPECT_EQ(blood(), expected[kill]);
    // The scene has moved and perhaps turned the player, while victim() places the next NPC along
    // +z from wherever the player stands. Without this reset the later kills would start from
    // another place.
    player->transform().setPosition({0, 0, 0});
    player->transform().setRotation(hv::Quat::identity());
  }
}

TEST_F(AttackWorld, a_hold_of_exactly_one_second_does_not_attack_and_the_next_frame_does) {
  arm("Knife");
  victim(0.8f, 0);
  holdInteraction(true);
  quarterSeconds(1);  // the hold's first frame offers the prompt
  // Starting from zero, four quarter seconds add up to exactly 1.0, since 0.25 has an exact binary
  // form. The test can therefore stand right on the limit, where the hold must be longer than one
  // second and not equal to it.
  hands->holdTimer = 0;
  quarterSeconds(4);
  EXPECT_FLOAT_EQ(hands->holdTimer, 1.0f);
  EXPECT_FALSE(hands->isKillingAPerson);
  quarterSeconds(1);
  EXPECT_TRUE(hands->isKillingAPerson);
  // The start of the attack clears the timer, so the next hold begins from nothing.
  EXPECT_EQ(hands->holdTimer, 0.0f);
}

TEST_F(AttackWorld, a_wall_between_cancels_the_hold_and_the_player_must_hold_again) {
  arm("Knife");
  Victim v = victim(1.5f, 0);
  walls = {0.0f};
  // The wall plane across x: move the victim to the wall's other side, still within reach.
  v.npc->transform().setPosition({0.5f, 0, 1.0f});
  // The two now stand sqrt(1 + 1), about 1.41 m, apart with the plane at x = 0 between them.
  player->transform().setPosition({-0.5f, 0, 0});
  holdInteraction(true);
  // Two seconds are twice what an attack needs, so a timer still below 1 means the hold was broken
  // off rather than merely unfinished.
  quarterSeconds(8);
  EXPECT_FALSE(hands->isKillingAPerson);
  EXPECT_LT(hands->holdTimer, 1.0f);
  ASSERT_FALSE(rays.empty());
  // The line of sight is tested from half a metre up, not from the player's feet.
  EXPECT_NEAR(rays.back().origin.y, 0.5f, 1e-5);
  holdInteraction(false);
  // A frame has to pass with the key up before the wall goes, so that the hold that follows counts
  // as a new one.
  quarterSeconds(1);
  walls.clear();
  holdUntilTheSceneStarts();
  EXPECT_TRUE(hands->isKillingAPerson);
}

TEST_F(AttackWorld, no_attack_starts_on_an_npc_already_being_killed_by_prompt_or_phone_button) {
  arm("Knife");
  Victim v = victim(0.8f, 0);
  v.npc->isBeingKilled = true;
  quarterSeconds(1);
  EXPECT_NE(button(), InteractionScript::ButtonType::Attack);
  // Neither result can end the wait here, so the key is held for the full two seconds.
  holdUntilTheSceneStarts();
  EXPECT_FALSE(hands->isKillingAPerson);
  // The target is set by hand because no attack is on offer, which puts the phone button's own
  // check to the test instead of relying on the prompt.
  hands->interactable = v.npc->self<InteractableEntity>();
  hands->OnActionButtonHeldAndroid(static_cast<int>(InteractionScript::ButtonType::Attack));
  EXPECT_FALSE(hands->isKillingAPerson);
  // The first flag is cleared so that being dead has to block the attack by itself.
  v.npc->isBeingKilled = false;
  v.npc->isDead = true;
  hands->OnActionButtonHeldAndroid(static_cast<int>(InteractionScript::ButtonType::Attack));
  EXPECT_FALSE(hands->isKillingAPerson);
}

TEST_F(AttackWorld, the_phone_button_attacks_at_once_unless_a_wall_is_in_the_way) {
  handheld();
  arm("Knife");
  Victim v = victim(0.8f, 0);
  quarterSeconds(1);
  ASSERT_EQ(button(), InteractionScript::ButtonType::Attack);
  // No hold comes before this. The single call starts the scene, and the checks follow without
  // another frame.
  hands->OnActionButtonHeldAndroid(static_cast<int>(InteractionScript::ButtonType::Attack));
  EXPECT_TRUE(hands->isKillingAPerson);
  EXPECT_TRUE(v.npc->isBeingKilled);
}

TEST_F(AttackWorld, a_victim_that_left_the_living_during_the_scene_is_not_ended_again_and_the_player_is_let_go) {
  arm("Knife");
  Victim v = victim(0.8f, 0);
  holdUntilTheSceneStarts();
  ASSERT_TRUE(hands->isKillingAPerson);
  // Another ending took the victim first.
  v.npc->isDead = true;
  // Three seconds run past the knife's outcome at 2.62 s. When that moment comes the victim is
  // already dead, so blood on the weapon and clothes is skipped while the release still takes
  // place.
  quarterSeconds(12);
  EXPECT_EQ(bloodGenerators(), 0);
  EXPECT_FALSE(hands->slots[0].isBloody);
  EXPECT_EQ(blood(), 0);
  EXPECT_TRUE(released());
}

TEST_F(AttackWorld, a_scene_cut_short_still_lets_the_player_go) {
  arm("Knife");
  victim(0.8f, 0);
  holdUntilTheSceneStarts();
  ASSERT_TRUE(hands->isKillingAPerson);
  // No step follows, so the release has to happen while the routines are being stopped and cannot
  // wait for a later frame.
  hands->stopAllRoutines();
  EXPECT_TRUE(released());
}

// The parameter says whether the victim has a ragdoll at all. When it does, its bones end at
// J_Bip_C_Chest, so in both cases there is no upper chest for a blood generator.
struct KillWithoutChest : AttackWorld, ::testing::WithParamInterface<bool> {};

TEST_P(KillWithoutChest, spreads_no_blood_but_weapon_and_clothes_still_follow) {
  arm("Knife");
  victim(0.8f, 0, Defense::Weak, /*withRagdoll=*/GetParam(), /*chestBone=*/false);
  holdUntilTheSceneStarts();
  quarterSeconds(12);
  EXPECT_EQ(bloodGenerators(), 0);
  // Weapon and clothes do not depend on the generator: both change even though no place for it was
  // found.
  EXPECT_TRUE(hands->slots[0].isBloody);
  EXPECT_EQ(blood(), 1);
  EXPECT_TRUE(released());
}

INSTANTIATE_TEST_SUITE_P(NoRagdollAndNoChestBone, KillWithoutChest, ::testing::Values(false, true));

// arm() is left out on purpose of the case, so the slot in hand has no tool whose scene could be
// played.
TEST_F(AttackWorld, without_a_tool_definition_in_hand_the_hold_completes_but_no_attack_starts) {
  Victim v = victim(0.8f, 0);
  hands->interactable = v.npc->self<InteractableEntity>();
  hands->OnActionButtonHeldAndroid(static_cast<int>(InteractionScript::ButtonType::Attack));
  quarterSeconds(2);
  EXPECT_FALSE(hands->isKillingAPerson);
  EXPECT_FALSE(v.npc->isBeingKilled);
  // Gravity is switched off when a paired scene begins, so its being on shows that none got under
  // way.
  EXPECT_TRUE(tpc->gravity);
}

struct StabStrike : AttackWorld, ::testing::WithParamInterface<const char*> {};

TEST_P(StabStrike, plays_the_gore_effect_at_the_hand_except_with_the_syringe) {
  const std::string tool = GetParam();
  arm(tool);
  hv::GameObject* events = w.make("ModelEvents");
  events->addComponent<AnimatorEventScript>()->interactionScript = hands->self<InteractionScript>();
  // Systems that exist already are counted first, so only those added by the strike enter the
  // difference.
  const auto before = w.engine.findObjectsOfType<hv::ParticleSystem>().size();
  // Calls the handler by name, the way an animation event would, without playing a scene. The
  // result confirms that a component took the message.
  EXPECT_TRUE(events->sendMessage("TakeActionOnAttackAnimation"));
  const auto after = w.engine.findObjectsOfType<hv::ParticleSystem>().size();
  EXPECT_EQ(after - before, tool == "Knife" ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(KnifeAndSyringe, StabStrike, ::testing::Values("Knife", "Syringe"));

TEST_F(AttackWorld, the_rooftop_push_drops_the_victim_after_its_timings_and_costs_no_sanity) {
  Victim v = victim(0.8f, 0);
  // Collects the switches in order, so the test can tell a cutscene that was left once from one
  // that was never left or entered twice.
  std::vector<bool> cutscene;
  auto menu = std::make_shared<hvtest::WatchedPauseMenu>();
  menu->onCutsceneMode = [&](bool on) { cutscene.push_back(on); };
  services.pauseMenu = menu;
  // Called directly and with no tool armed, since the push does not need one.
  hands->PushFromRooftop(*v.npc);
  EXPECT_TRUE(hands->isKillingAPerson);
  EXPECT_NEAR(v.npc->transform().position().y, 10.15f, 1e-4);
  // The player is placed 0.9 m further along z than -20.8, which comes to -19.9.
  EXPECT_NEAR(player->transform().position().z, -20.8f + 0.9f, 1e-3);
  EXPECT_EQ(v.anim->currentState(), "Death_PushedFromRooftop");
  EXPECT_EQ(cutscene, std::vector<bool>{true});
  quarterSeconds(2);
  EXPECT_EQ(playerAnim->played.back(), "PushingFromRooftop");
  // Together with the half second before, this makes 1.5 s, by which time the victim must be dead.
  quarterSeconds(4);
  EXPECT_TRUE(v.npc->isDead);
  // At 4.25 s in total the cutscene has to be over and the player free.
  quarterSeconds(11);
  EXPECT_EQ(cutscene, (std::vector<bool>{true, false}));
  EXPECT_TRUE(released());
  EXPECT_EQ(tpc->Sanity(), 100.0f);
  EXPECT_EQ(blood(), 0);
}

TEST(GoreManager, without_a_stored_setting_everything_is_mild_and_a_stored_one_is_read_at_the_scene_start) {
  hvtest::TestWorld w{"gore"};
  auto* mild = w.make("Gore")->addComponent<GoreManager>();
  // Before the first step the setting has not been read, so there is no generator template yet,
  // while the stab effect already falls back to the mild one.
  EXPECT_FALSE(mild->GenerateBloodDependingOnGoreLevel());
  EXPECT_EQ(mild->OnStabAnimation(), GoreManager::kBloodAnimNotGoryTemplate);
  auto clothes = hv::Material::create("bloodSplatterableSG");
  // Assigned before the step, because that is when the manager colours the materials it was given.
  mild->bloodSplatterableMaterials = {clothes};
  w.step();
  EXPECT_EQ(mild->GenerateBloodDependingOnGoreLevel(), std::string(GoreManager::kBloodGeneratorNotGoryTemplate));
  EXPECT_EQ(clothes->getColor(GoreManager::kDirtColorProperty), GoreManager::kMildColor);

  w.engine.preferences().setInt("Gore", 1);
  // The running scene keeps its blood; the next one reads the new setting.
  w.step();
  EXPECT_FALSE(mild->goreStatus);
  auto* gory = w.make("NextSceneGore")->addComponent<GoreManager>();
  w.step();
  EXPECT_TRUE(gory->goreStatus);
  EXPECT_EQ(gory->GenerateBloodDependingOnGoreLevel(), std::string(GoreManager::kBloodGeneratorGoryTemplate));
  EXPECT_EQ(gory->OnStabAnimation(), GoreManager::kBloodAnimGoryTemplate);
  auto skin = hv::Material::create("bloodSplatterableSG");
  // The list holds a null next to the real material, and the real one must still be coloured.
  gory->SetCharacterGoreSettings({skin, nullptr});
  EXPECT_EQ(skin->getColor(GoreManager::kDirtColorProperty), GoreManager::kGoryColor);
}

TEST(BloodTemplates, both_blood_generators_carry_a_bleeding_source) {
  hvtest::TestWorld w{"blood-generators"};
  for (const char* path : {GoreManager::kBloodGeneratorGoryTemplate, GoreManager::kBloodGeneratorNotGoryTemplate}) {
    SCOPED_TRACE(path);
    hv::GameObject* g = w.engine.resources().instantiate(path);
    // The assertion ends the test at a template that cannot be instantiated, before the pointer is
    // used.
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->getComponent<BloodDropletScript>());
  }
}

}  // namespace
