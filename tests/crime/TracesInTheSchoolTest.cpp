// The traces of a crime as the school day has them: the mop in the player's hand cleans the
// pool its head touches, a puzzled NPC's question mark faces the player and goes away, and a
// theft is seen by whoever faces the player, unless the player crouches behind a hedge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/level/Layouts.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "crime/BloodScript.h"
#include "crime/MopScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/QuestionMarkDistractedScript.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/input/InputSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "player/ItemInteractable.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"
#include "player/WeaponEquipScript.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"

namespace {

// The mop's id in the tool list, as byId() takes it.
constexpr int kMopId = 6;

// A running school day with the player's hands and the registry at hand. Pools are laid by the
// tests themselves, so the registry's list holds just what a test put there.
struct SchoolTraces : ::testing::Test {
  hvtest::TestWorld w{"school-traces"};
  GameScript* hub = nullptr;
  InteractionScript* hands = nullptr;
  PoliceInvestigationScript* registry = nullptr;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    hands = hub->interactionScript.live();
    ASSERT_NE(hands, nullptr);
    registry = PoliceInvestigationScript::Singleton(w.engine);
    ASSERT_NE(registry, nullptr);
  }

  // Turns seconds into whole frames at 60 a second; the added half rounds to the nearest, so 0.3 s
  // gives 18 frames. Frames pass even when the time scale is 0, though game time then stands
  // still.
  void seconds(float s) { w.step(static_cast<int>(s * 60.0f + 0.5f)); }

  // Placing the pool is not enough: it is also handed to the registry, whose list the tests read
  // to see whether a pool still counts as evidence.
  BloodScript* layPool(const hv::Vec3& at) {
    hv::GameObject* g = w.engine.resources().instantiate(BloodScript::kPondTemplate);
    g->transform().setPosition(at);
    registry->AddBloodPond(*g);
    return g->getComponent<BloodScript>();
  }

  // The mop in the hands slot, held.
  MopScript* holdMop() {
    auto list = ListOfTools::load(w.engine);
    // Slot 4 is filled first and highlighted after, as the hand model comes from the tool in the
    // highlighted slot.
    hands->AssignSlotFromSave(4, list->byId(kMopId), false, false);
    hands->HighlightSlot(4);
    seconds(1.0f);  // the arm's raise on equipping settles
    WeaponEquipScript* equip = hands->weaponEquipScript.live();
    hv::GameObject* model = equip ? equip->GetEquippedTool() : nullptr;
    // Null when nothing is equipped or the model carries no mop head; the tests assert on it
    // before they go on.
    return model ? model->getComponentInChildren<MopScript>() : nullptr;
  }
};

}  // namespace

TEST_F(SchoolTraces, the_mop_held_reaches_the_floor_and_cleans_the_pool_its_head_touches_once_the_player_mops) {
  MopScript* head = holdMop();
  ASSERT_NE(head, nullptr) << "the mop's hand model has no mop head";
  EXPECT_TRUE(head->isInitialized) << "the hand model's head is bound to the player's hands";
  EXPECT_TRUE(head->interactionScript.is(hands));
  // Read after the arm has settled, because the pools are placed under this point.
  const hv::Vec3 at = head->transform().position();
  EXPECT_LT(at.y, 0.25f) << "the head hangs in the air, where no pool lies";

  BloodScript* touched = layPool({at.x, 0.03f, at.z});
  // The pool for comparison, 3 m from the head, has to outlast the mopping.
  BloodScript* aside = layPool({at.x + 3.0f, 0.03f, at.z});
  // Half a second of contact without the key; both pools must still be registered afterwards.
  seconds(0.5f);
  EXPECT_FALSE(touched->IsBeingCleaned()) << "carrying the mop is not mopping";
  EXPECT_EQ(registry->bloodPondsOnTerritory.size(), 2u);

  // The interaction key held: the player mops.
  hv::InputDevices& keys = w.engine.system<hv::InputSystem>()->devices();
  // The key counts as held until it is set back, so the 18 frames that follow all see it down.
  keys.setKey(hv::Key::Q, true);
  seconds(0.3f);
  EXPECT_TRUE(hands->isCleaningTheFloor);
  keys.setKey(hv::Key::Q, false);
  // No frame has run since the key was released, so this still shows the state reached while
  // mopping.
  EXPECT_TRUE(touched->IsBeingCleaned());
  EXPECT_FALSE(aside->IsBeingCleaned());
  // A pool stops being evidence as soon as its cleaning begins, before the object itself
  // disappears.
  ASSERT_EQ(registry->bloodPondsOnTerritory.size(), 1u);
  EXPECT_TRUE(registry->bloodPondsOnTerritory[0].is(&aside->gameObject()));
  EXPECT_TRUE(hands->isDoingSomethingIllegal) << "mopping blood is seen as incriminating";
  // The key is up by now: a cleaning once begun runs to its end without it.
  seconds(1.2f);
  EXPECT_FALSE(touched->gameObject().ref().alive());
  EXPECT_TRUE(aside->gameObject().ref().alive());
}

TEST_F(SchoolTraces, a_mop_put_down_cleans_nothing_where_its_head_was) {
  MopScript* head = holdMop();
  ASSERT_NE(head, nullptr);
  // Has to be read before the drop, while the held model is still there.
  const hv::Vec3 at = head->transform().position();
  hands->DropTool(4, false);
  w.step(2);
  BloodScript* pool = layPool({at.x, 0.03f, at.z});
  hands->isCleaningTheFloor = true;  // whatever the flag says, no mop is in hand
  seconds(0.5f);
  EXPECT_FALSE(pool->IsBeingCleaned());
  // The pool lies exactly where the head was, so a contact left over from the held mop would show
  // as a missing entry.
  EXPECT_EQ(registry->bloodPondsOnTerritory.size(), 1u);
}

TEST_F(SchoolTraces, a_question_mark_over_an_npc_faces_the_players_camera_and_goes_after_its_time) {
  // Any NPC will do; the first on the hub's list is taken.
  Interactable* npc = hub->listofnpcs.front().live();
  ASSERT_NE(npc, nullptr);
  hv::GameObject* mark = hub->AddQuestionMarkToNPCAboveHead(npc);
  ASSERT_NE(mark, nullptr) << "the school has no question-mark template";
  auto* script = mark->getComponent<QuestionMarkDistractedScript>();
  ASSERT_NE(script, nullptr);
  ThirdPersonCam* controller = hub->playerscript.live();
  ASSERT_NE(controller, nullptr);
  // Checked before the comparison, so that two empty references cannot pass as equal.
  ASSERT_TRUE(script->playerCam.alive());
  EXPECT_TRUE(script->playerCam == controller->cam);
  EXPECT_TRUE(mark->getComponentInChildren<hv::MeshRenderer>() != nullptr) << "nothing to see";

  // The times below are built on the template's own value. It must exceed 1 s, or life - 1 would
  // leave no time to run.
  const float life = script->timeToLive;
  ASSERT_GT(life, 1.0f);
  w.step();
  EXPECT_TRUE(script->isInitialized);
  // The direction from the mark to the camera. A dot product above 0.999 allows the mark to be
  // turned away by about 2.5 degrees.
  const hv::Vec3 toCam = (controller->cam->transform().position() - mark->transform().position()).normalized();
  EXPECT_GT(hv::Vec3::dot(mark->transform().forward(), toCam), 0.999f);

  // Frozen time holds it up; running time takes it away.
  w.engine.setTimeScale(0);
  // Longer than the whole life in frames, but with the time scale at 0 none of it is used up.
  seconds(life + 1.0f);
  EXPECT_TRUE(mark->ref().alive());
  w.engine.setTimeScale(1);
  // Leaves about one second of the first life.
  seconds(life - 1.0f);
  ASSERT_TRUE(mark->ref().alive());
  // Were the life 4 s, 3 s have run by now. Another 1.5 s makes 4.5 s, past the first end, so only
  // a restarted count keeps the mark. The last 3 s bring the new count to 4.5 s and end it.
  script->Init();  // asked again: the full time from now
  seconds(1.5f);
  EXPECT_TRUE(mark->ref().alive());
  seconds(life - 1.0f);
  EXPECT_FALSE(mark->ref().alive());
}

namespace {

// Writes into a list owned by the test, which has to outlive every call made here. An NPC without
// a definition is recorded as an empty name.
struct SeenStealing : Witnesses {
  std::vector<std::string>& seen;
  explicit SeenStealing(std::vector<std::string>& s) : seen(s) {}
  void onStealingWitness(Interactable& n) override { seen.push_back(n.npc ? n.npc->npcName : ""); }
};

// Adds a witness that stays where a test puts it, with the clock moved on past the morning.
struct SchoolTheft : SchoolTraces {
  hv::InputDevices& dev() { return w.engine.system<hv::InputSystem>()->devices(); }
  Interactable* witness = nullptr;

  void SetUp() override {
    SchoolTraces::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the code
    // below could run with a null hub.
    if (HasFatalFailure()) return;
    if (InGameTime* clock = hub->gameTimeScript.live()) clock->SetTimeManually(8, 5);  // past the morning's note
    witness = hub->listofnpcs.front().live();
    ASSERT_NE(witness, nullptr);
    // It stands where the case puts it, whatever its schedule says.
    if (auto* agent = witness->gameObject().getComponent<hv::NavMeshAgent>()) agent->setEnabled(false);
  }
  // One frame with the key down and one with it up, so every call is a press of its own. Each
  // press switches between crouching and standing.
  void pressC() {
    dev().setKey(hv::Key::C, true);
    w.step();
    dev().setKey(hv::Key::C, false);
    w.step();
  }
};

}  // namespace

// The player holds the interaction key over an item by the west hedge; an NPC stands 4 m off.
TEST_F(SchoolTheft, an_item_taken_in_front_of_an_npc_is_seen_as_stealing) {
  // Serves as the landmark: all positions are taken from it, not written as coordinates of the
  // level.
  hv::GameObject* hedge = w.engine.find("Hedge0");
  ASSERT_NE(hedge, nullptr);
  std::vector<std::string> seen;
  GameServices::of(w.engine).witnesses = std::make_shared<SeenStealing>(seen);
  const hv::Vec3 h = hedge->transform().position();
  // The player is 1 m to the west of the hedge and the witness 4 m to the east, 5 m apart with the
  // hedge between them. Facing {-1, 0, 0} therefore looks at the player.
  const hv::Vec3 playerAt{h.x - 1.0f, 0.0f, h.z};
  const hv::Vec3 witnessAt{h.x + 4.0f, 0.0f, h.z};

  struct Case {
    const char* name;
    bool watched;
    hv::Vec3 witnessFacing;
    bool seen;
  };
  // Two things are needed together, the flag on the item and an NPC facing the player; the second
  // and third rows each take one away.
  const Case cases[] = {
      {"watched, the NPC facing the player", true, {-1, 0, 0}, true},
      {"watched, the NPC turned away", true, {1, 0, 0}, false},
      {"nobody's, the NPC facing the player", false, {-1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One recorder serves all rows, so the names of the last theft must not stay.
    seen.clear();
    // Back to the start, in case the last pick-up moved the player.
    hands->transform().setPosition(playerAt);
    // A key object stands in for the item. Each row makes a new one, since the pick-up uses it up.
    hv::GameObject* key = w.engine.resources().instantiate(hub->keyPrefabPath);
    ASSERT_NE(key, nullptr);
    key->setTag("Item");
    auto* item = key->getComponent<ItemInteractable>();
    item->item = hub->gameItems.empty() ? nullptr : hub->gameItems.front();
    item->alertNpcsAroundIfStolen = c.watched;
    key->transform().setPosition(playerAt + hv::Vec3{0.3f, 0, 0});
    const std::size_t itemsBefore = hands->inv->items.size();

    dev().setKey(hv::Key::Q, true);
    // Holds the key for at most 180 frames, three seconds, and stops as soon as the item is gone.
    for (int i = 0; i < 180 && key->ref().alive(); ++i) {
      // Position and facing are set again before every frame, so nothing the NPC does by itself
      // can turn it during the pick-up.
      witness->gameObject().transform().setPosition(witnessAt);
      witness->gameObject().transform().setForward(c.witnessFacing);
      w.step();
    }
    dev().setKey(hv::Key::Q, false);
    ASSERT_FALSE(key->ref().alive()) << "the item was never picked up";
    EXPECT_EQ(hands->inv->items.size(), itemsBefore + 1);
    EXPECT_EQ(seen, c.seen ? std::vector<std::string>{witness->npc->npcName} : std::vector<std::string>{});
    seconds(1.5f);  // the pick-up's bend ends
  }
}

// What an NPC's line test asks: a ray on the sight-blocking layer, triggers included, from above
// its eyes to the player's feet. Behind the hedge it passes standing and is stopped crouching.
TEST_F(SchoolTheft, crouching_behind_a_hedge_hides_the_player_from_the_line_of_sight_and_standing_up_shows_them) {
  hv::GameObject* hedge = w.engine.find("Hedge0");
  hv::GameObject* cover = hub->crouchStructureTrigger.live();
  ASSERT_NE(hedge, nullptr);
  ASSERT_NE(cover, nullptr) << "the hub has no crouch cover";
  ThirdPersonCam* controller = hub->playerscript.live();
  ASSERT_NE(controller, nullptr);
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(w.engine);
  const hv::Vec3 h = hedge->transform().position();
  // The player's feet, 0.9 m west of the hedge and just above the floor. From 2.6 m up and 5 m to
  // the east, the line passes over the hedge's middle at about 0.44 m.
  const hv::Vec3 feet{h.x - 0.9f, 0.05f, h.z};
  hands->transform().setPosition({feet.x, 0, feet.z});
  w.step();
  // Casts a new ray on each call, so it sees the cover as it is at that moment. The ray ends at
  // the feet; a structure behind the player does not count.
  auto sightBlocked = [&] {
    const hv::Vec3 origin{h.x + 5.0f, 2.6f, h.z};
    const hv::Vec3 to = feet - origin;
    return world->raycast(origin, to.normalized(), nullptr, to.length(), hv::LayerMask::ofLayer(hv::Layers::kStructure),
                          hv::QueryTriggerInteraction::Collide);
  };

  EXPECT_FALSE(cover->activeSelf()) << "the cover stands only while the player crouches";
  EXPECT_FALSE(sightBlocked()) << "a hedge alone hides nobody standing";
  pressC();
  ASSERT_TRUE(controller->isCrouching);
  EXPECT_TRUE(cover->activeSelf());
  EXPECT_TRUE(sightBlocked());
  pressC();
  ASSERT_FALSE(controller->isCrouching);
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_FALSE(sightBlocked());

  // Anything that stands the player up (an interaction, the phone) takes the cover away too.
  pressC();
  ASSERT_TRUE(cover->activeSelf());
  // No frame passes before the next check: standing up has to remove the cover at once.
  controller->DisableCrouchIfCrouching();
  EXPECT_FALSE(cover->activeSelf());
}
