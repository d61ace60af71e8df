/*
 * Plays scripted kills from the order to the last death and checks what they leave behind: who
 * ended and when, the weapon on the ground, its blood, the achievements. Tests spawn NPCs through
 * the hub, hand one a tool, start the hunt with a single call and then step the world frame by
 * frame until the hunter has ended. Results are read from the evidence registry, from the recorder
 * behind the services and from the NPCs' own flags. References to the NPCs are taken before the
 * hunt, because the objects may be gone by its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "core/HubFixture.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/render/MeshRenderer.h"
#include "player/ToolInteractable.h"

namespace {

using G = NPCScript::Gender;
// Every wait below is a number of these steps, so 12.0 / kDt is twelve seconds of game time
// however fast the test itself runs.
constexpr double kDt = hvtest::TestWorld::kDt;

// One object implements all three interfaces, so a single shared pointer can fill three service
// slots and a test reads everything from one place.
struct Recorded : Achievements, Noise, Conversation {
  std::vector<int> achievements;
  int scares = 0;
  bool talking = false;
  int talkStops = 0;
  void addAchievement(int id) override { achievements.push_back(id); }
  void scareAround(Interactable&) override { scares++; }
  bool isTalking() override { return talking; }
  // Clearing the flag ends the conversation, and the count shows whether it was ended once or
  // again and again, which the flag alone could not tell.
  void forceStopTalk() override {
    talking = false;
    talkStops++;
  }
};

// The name also forms the model's path: "Knife" loads Props/Tools/Knife, so a template must exist
// under that name. Each call makes a new material, so dirt from one test cannot carry over to the
// next.
std::shared_ptr<ToolScript> tool(int id, const std::string& name, ToolScript::EquipSoundType sound) {
  auto t = std::make_shared<ToolScript>();
  t->toolID = id;
  t->toolName = name;
  t->toolModel = "Props/Tools/" + name;
  t->toolMaterial = std::make_shared<ToolMaterial>();
  t->equipSoundType = sound;
  t->toolType = ToolScript::ToolType::HandHeld;
  return t;
}

// Returns the highest dirtiness on any material below the model, so one bloody part among several
// counts, and 0 when there is no renderer or material. With own set it reads the renderer's own
// materials, otherwise the shared ones, where a stain would show on every copy of the model.
float dirtOf(hv::GameObject& model, bool own) {
  float most = 0;
  for (hv::MeshRenderer* r : model.getComponentsInChildren<hv::MeshRenderer>(true))
    for (const auto& m : own ? r->materials() : r->sharedMaterials())
      if (m) most = std::max(most, m->getFloat(ToolScript::kDirtiness, 0));
  return most;
}

// An NPC counts as ended when its object is gone or when it is still there but says so itself. The
// alive test comes first, so the pointer is followed only for a living object.
bool ended(const hv::Ref<Interactable>& r) { return !r.alive() || r.get()->hasEnded(); }

// The school's pieces a kill scene reaches: the hub and its tool instantiation, the evidence
// registry behind the evidence port, and recorders for the achievements, the scares and an open
// conversation.
struct KillWorld : hubtest::HubFixture {
  PoliceInvestigationScript* registry = nullptr;
  std::shared_ptr<Recorded> rec = std::make_shared<Recorded>();

  KillWorld() : HubFixture("kills") {
    GameServices& s = GameServices::of(w.engine);
    s.achievements = rec;
    s.noise = rec;
    s.conversation = rec;
    s.evidence = std::make_shared<SceneEvidence>(w.engine);
    registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
    w.make("ContactsContent");
  }
  Interactable* spawn(const std::string& name, G g, hv::Vec3 at, bool puppet = false) {
    Interactable* n = hub->SpawnASpecificCharacter(hubtest::def(30, name, g), at, false, true, puppet);
    return n;
  }
  // Arms the NPC as the conversation does: the weapon's model in the right hand, the tool held.
  hv::GameObject* arm(Interactable& n, const ToolRef& t) {
    // The model becomes a child of the hand, so it follows the animation. It is returned because
    // the puppet test reads its blood later.
    hv::Transform* hand = n.animatedModel->transform().find(hv::humanoid::kRightHandPath);
    hv::GameObject* model = w.engine.resources().instantiate(t->toolModel, hand);
    n.heldTool = t;
    return model;
  }
  // Registry entries whose object has gone are skipped, so the size of the result counts the tools
  // that still lie in the scene.
  std::vector<ToolInteractable*> lyingTools() {
    std::vector<ToolInteractable*> found;
    for (auto& r : registry->toolsOnTerritory)
      if (r.live()) found.push_back(r.live());
    return found;
  }
  double now() const { return w.engine.time().time; }
};

// Starts 1.5 m apart, already in range, so the scene has only to wait for the next range check.
// The expected timeline is at most 50 frames until the scene, 2.137 s until the victim ends and 3
// s more until the puppet does.
TEST(KillScenes, the_puppet_stabs_the_rival_in_range_then_dies_of_the_curse_leaving_its_bloody_knife_registered) {
  KillWorld f;
  ASSERT_TRUE(f.w.engine.resources().hasTemplate("Props/Tools/Knife"));
  Interactable* rival = f.spawn("Mira Quell", G::Female, {0, 0, 0});
  Interactable* puppet = f.spawn("Puppet", G::Male, {1.5f, 0, 0}, true);
  ASSERT_TRUE(rival && puppet);
  f.hub->rival = rival->self<Interactable>();
  f.w.step();
  auto knife = tool(1, "Knife", ToolScript::EquipSoundType::Knife);
  hv::GameObject* inHand = f.arm(*puppet, knife);
  // The player's own hand model of the knife: the same template, the same shared materials.
  hv::GameObject* playersKnife = f.w.engine.resources().instantiate(knife->toolModel);
  ASSERT_TRUE(inHand && playersKnife);
  f.rec->talking = true;

  // The loop reads the raw pointers only behind an alive check on these references, since either
  // NPC may disappear during a step.
  const hv::Ref<Interactable> victimRef = rival->self<Interactable>(), puppetRef = puppet->self<Interactable>();
  puppet->EliminateTarget(*rival);
  EXPECT_TRUE(puppet->isOnWayToEliminateTarget);
  EXPECT_TRUE(puppet->gameObject().compareTag("Untagged")) << "the player can no longer talk to it";

  // Each moment stays empty until it is first seen and is then never overwritten, so the
  // differences below are between first frames.
  std::optional<double> sceneAt, victimDeadAt, hunterDeadAt;
  hv::Vec3 hunterPlace;
  // The twelve seconds leave ample room for the timeline of little more than five seconds and the
  // first range check, and they stop the test if the puppet never dies.
  for (int i = 0; i < static_cast<int>(12.0 / kDt) && !hunterDeadAt; ++i) {
    f.w.step();
    // Runs once, in the first frame of the scene, because the two animation states are those the
    // scene opens with.
    if (!sceneAt && victimRef.alive() && victimRef->isBeingKilled) {
      sceneAt = f.now();
      EXPECT_LT(hv::Vec3::distance(puppet->transform().position(), rival->transform().position()), 2.0f);
      EXPECT_EQ(f.rec->talkStops, 1) << "the open conversation ends with the scene's start";
      EXPECT_EQ(puppet->anim->currentState(), "StabFromFront");
      EXPECT_EQ(rival->anim->currentState(), "Death_StabbedFromTheFront");
    }
    // The hand model is read in the very frame the victim ends, while the puppet still has its
    // last three seconds and holds the knife.
    if (!victimDeadAt && ended(victimRef)) {
      victimDeadAt = f.now();
      EXPECT_FLOAT_EQ(dirtOf(*inHand, true), 0.5f) << "the puppet's own knife model turns bloody";
    }
    // Refreshed each frame while the puppet exists, so after its end this keeps the last known
    // place, where the knife has to lie.
    if (puppetRef.alive()) hunterPlace = puppet->transform().position();
    if (!hunterDeadAt && ended(puppetRef)) hunterDeadAt = f.now();
  }
  ASSERT_TRUE(sceneAt && victimDeadAt && hunterDeadAt);
  // This compares the world's clock itself and not the time since the order, so the one step taken
  // before the order counts towards the 50 frames.
  EXPECT_LE(*sceneAt, 50 * kDt + 1e-6) << "the range is looked at every 50th frame";
  EXPECT_NEAR(*victimDeadAt - *sceneAt, 2.137, 2 * kDt);
  EXPECT_NEAR(*hunterDeadAt - *victimDeadAt, 3.0, 3 * kDt) << "from the frame after the scene";

  EXPECT_TRUE(victimRef.get()->isDead);
  const auto lying = f.lyingTools();
  ASSERT_EQ(lying.size(), 1u) << "the knife lies registered as evidence";
  // Compares the pointers: the lying object must carry the very tool that was handed to the
  // puppet, not an equal copy.
  EXPECT_EQ(lying[0]->tool, knife);
  EXPECT_TRUE(lying[0]->isBloody);
  EXPECT_FLOAT_EQ(lying[0]->dirtiness, 0.5f);
  EXPECT_FLOAT_EQ(dirtOf(lying[0]->gameObject(), true), 0.5f);
  EXPECT_NEAR(lying[0]->transform().position().y, hunterPlace.y + 0.05f, 1e-4f);
  EXPECT_TRUE(f.registry->controlledPuppetCharacterEliminated);
  // Comparing the whole list also fails when the same achievement is given twice or another one
  // comes along.
  EXPECT_EQ(f.rec->achievements, std::vector<int>{20});
  EXPECT_FLOAT_EQ(dirtOf(*playersKnife, false), 0.0f) << "the player's hand model of the knife stays clean";
  // The blood belongs to the single knife model and the lying tool. The tool's own material, which
  // others may hold through the same pointer, must still read 0.
  EXPECT_FLOAT_EQ(knife->toolMaterial->GetFloat(ToolScript::kDirtiness), 0.0f);
}

// The flag is set by hand, so no scene is really running and nobody ends the rival. With no scene
// to play, the three seconds count from the order itself, and the knife still drops bloody.
TEST(KillScenes, a_puppet_whose_target_is_already_being_killed_dies_of_the_curse_without_a_scene) {
  KillWorld f;
  Interactable* rival = f.spawn("Mira Quell", G::Female, {0, 0, 0});
  Interactable* puppet = f.spawn("Puppet", G::Male, {1.5f, 0, 0}, true);
  f.w.step();
  f.arm(*puppet, tool(1, "Knife", ToolScript::EquipSoundType::Knife));
  rival->isBeingKilled = true;
  const hv::Ref<Interactable> victimRef = rival->self<Interactable>(), puppetRef = puppet->self<Interactable>();
  const double start = f.now();
  puppet->EliminateTarget(*rival);
  std::optional<double> hunterDeadAt;
  for (int i = 0; i < static_cast<int>(5.0 / kDt) && !hunterDeadAt; ++i) {
    f.w.step();
    if (ended(puppetRef)) hunterDeadAt = f.now();
  }
  ASSERT_TRUE(hunterDeadAt);
  EXPECT_NEAR(*hunterDeadAt - start, 3.0, 3 * kDt);
  EXPECT_FALSE(ended(victimRef)) << "the player's scene, not the puppet's, ends her";
  ASSERT_EQ(f.lyingTools().size(), 1u);
  EXPECT_TRUE(f.lyingTools()[0]->isBloody);
}

// The seeded picks of the rampage, predicted on a copy of the engine's generator: each of the
// ten attempts draws one entry of the list, and only a living girl other than the rampaging
// NPC and the rival becomes a victim.
TEST(KatanaRampage, kills_only_living_picks_other_than_itself_and_the_rival_and_never_more_than_ten) {
  struct Case {
    const char* name;
    int girls;          // living girls standing close around the rampaging NPC
    bool listSelfAndRival;
    int departed;       // entries of girls no longer in the school
  };
  const Case cases[] = {
      {"an empty list ends in the curse at once", 0, false, 0},
      {"only itself, the rival and departed girls", 0, true, 2},
      {"one girl among itself and the rival", 1, true, 0},
      {"more girls than attempts", 14, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KillWorld f;
    Interactable* killer = f.spawn("Quellor", G::Female, {0, 0, 0});
    Interactable* rival = f.spawn("Mira Quell", G::Female, {0, 0, 6});
    std::vector<hv::Ref<Interactable>> girls, list;
    for (int i = 0; i < c.girls; ++i) {
      // Spreads the girls evenly on a circle of 0.4 m around the killer. With 14 girls, neighbours
      // stand about 26 degrees apart, and each one is close enough to be reached quickly.
      const float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(std::max(c.girls, 1));
      girls.push_back(f.spawn("Girl " + std::to_string(i), G::Female, {0.4f * std::cos(a), 0, 0.4f * std::sin(a)})->self<Interactable>());
    }
    std::vector<Interactable*> gone;
    for (int i = 0; i < c.departed; ++i) gone.push_back(f.spawn("Gone " + std::to_string(i), G::Female, {5, 0, 5}));
    f.w.step();
    f.hub->rival = rival->self<Interactable>();
    // The girls go in first, so an index below c.girls always means a living girl. In the last
    // case the list has 17 entries: 0 to 13 are girls, 14 is the killer, 15 the rival and 16 the
    // departed girl.
    list = girls;
    if (c.listSelfAndRival) {
      list.push_back(killer->self<Interactable>());
      list.push_back(rival->self<Interactable>());
    }
    for (Interactable* g : gone) {
      list.push_back(g->self<Interactable>());
      f.w.engine.destroy(&g->gameObject());
    }
    f.w.step();
    // Set after all spawning and one more step, so the hub holds exactly this order and the
    // departed girls' references are already dead.
    f.hub->aliveFemaleStudents = list;
    auto katana = tool(ToolScript::kKatanaId, "Katana", ToolScript::EquipSoundType::Katana);
    killer->heldTool = katana;

    // Taken by value right before the attack, so drawing from it leaves the engine's generator
    // alone. The prediction holds only while nothing else draws a random number before the picks
    // are done.
    hv::Random predicted = f.w.engine.random();
    // A set, because a girl drawn twice dies only once. The list keeps its length after a kill, so
    // each attempt draws from the same range and may land on someone already dead.
    std::set<int> expectedVictims;
    for (int a = 0; a < 10 && !list.empty(); ++a) {
      const int i = predicted.range(0, static_cast<int>(list.size()));
      if (i < c.girls) expectedVictims.insert(i);
    }

    const hv::Ref<Interactable> killerRef = killer->self<Interactable>(), rivalRef = rival->self<Interactable>();
    const double start = f.now();
    killer->DrawKatanaAndAttack();
    EXPECT_TRUE(killer->isSpooked);
    // Checked before any step: the call itself creates the model from heldTool, which is why arm()
    // is not used here.
    ASSERT_TRUE(killer->heldToolModel.alive()) << "the katana is drawn into the right hand";
    std::optional<double> deadAt;
    for (int i = 0; i < static_cast<int>(60.0 / kDt) && !deadAt; ++i) {
      f.w.step();
      if (ended(killerRef)) deadAt = f.now();
    }
    ASSERT_TRUE(deadAt);
    int dead = 0;
    for (auto& g : girls) dead += ended(g);
    EXPECT_EQ(dead, static_cast<int>(expectedVictims.size()));
    EXPECT_EQ(killerRef.get()->rampageVictims, dead);
    EXPECT_LE(dead, 10);
    EXPECT_FALSE(ended(rivalRef)) << "the rival is never a victim";
    // Depends on the predicted picks and not on the case, since ten draws among the girl, the
    // killer and the rival could in principle all miss.
    if (expectedVictims.empty()) EXPECT_NEAR(*deadAt - start, 3.0, 2 * kDt) << "the attempts are used up at once";
    const auto lying = f.lyingTools();
    ASSERT_EQ(lying.size(), 1u) << "the katana never leaves the game";
    EXPECT_EQ(lying[0]->tool, katana);
    EXPECT_TRUE(lying[0]->isBloody);
    EXPECT_FALSE(f.registry->controlledPuppetCharacterEliminated) << "only the puppet sets the registry's flag";
    EXPECT_TRUE(f.rec->achievements.empty());
  }
}

// The same hunt is cut short in three ways through a pointer to the member function. At 30 m the
// girl is out of reach after one second, so the hunter is still on its way when the ending is
// called.
TEST(KatanaRampage, a_hunter_ended_mid_hunt_drops_its_katana_bloody_and_never_reaches_the_curse) {
  struct Case {
    const char* name;
    void (Interactable::*ending)();
  };
  const Case cases[] = {{"knocked out", &Interactable::Incapacitate}, {"killed", &Interactable::Die}, {"arrested", &Interactable::Apprehended}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KillWorld f;
    Interactable* killer = f.spawn("Quellor", G::Female, {0, 0, 0});
    Interactable* girl = f.spawn("Girl", G::Female, {0, 0, 30});
    f.w.step();
    f.hub->aliveFemaleStudents = {girl->self<Interactable>()};
    auto katana = tool(ToolScript::kKatanaId, "Katana", ToolScript::EquipSoundType::Katana);
    killer->heldTool = katana;
    killer->DrawKatanaAndAttack();
    f.w.step(static_cast<int>(1.0 / kDt));
    ASSERT_TRUE(killer->isOnWayToEliminateTarget);
    // Read before the ending, because the katana has to drop where the hunter stood at that
    // moment.
    const hv::Vec3 at = killer->transform().position();
    (killer->*c.ending)();
    // Five seconds outlast the three of the curse, so a curse that still ran would have time to
    // show, for instance as a second katana on the ground.
    f.w.step(static_cast<int>(5.0 / kDt));

    const auto lying = f.lyingTools();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->tool, katana);
    EXPECT_TRUE(lying[0]->isBloody);
    EXPECT_NEAR(hv::Vec3::distance(lying[0]->transform().position(), at + hv::Vec3{0, 0.05f, 0}), 0.0f, 1e-3f);
    EXPECT_FALSE(girl->hasEnded());
    EXPECT_GE(f.rec->scares, 1) << "the hunt scares the neighbours on its 50th frames";
  }
}

}  // namespace
