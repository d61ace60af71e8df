/*
 * Exercises the things an NPC holds, wears or sits on: phone, notebook, cigarette, lunch box,
 * schoolbag and seat. A fixture builds one NPC whose agent stays still, and the tests add the
 * bones, seat or desk they need and call the prop methods directly. Results are read from the
 * NPC's fields, the animator and the transform tree: a lunch box in hand has the right-hand bone
 * as parent, one put down has none. Without a right-hand bone no hand prop appears, so the tests
 * begin by building the skeleton.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "core/DeskScript.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "npc/ParameterAnimator.h"
#include "npc/PlaceToSit.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "player/BentoScript.h"
#include "support/TestWorld.h"

namespace {

using Kind = Schedule::TypeOfEvent;

// Navigation stub that keeps only its enabled and stopped flags; destinations, speeds and
// velocities are dropped. A change of position in these tests therefore comes from the sitting
// code, not from walking.
class StillAgent : public hv::Component, public NpcNavigation {
 public:
  bool on = true, stopped = false;
  bool agentEnabled() const override { return on; }
  void setAgentEnabled(bool v) override { on = v; }
  void setDestination(const hv::Vec3&) override {}
  hv::Vec3 destination() const override { return {}; }
  bool hasPath() const override { return false; }
  void resetPath() override {}
  bool isStopped() const override { return stopped; }
  void setStopped(bool s) override { stopped = s; }
  hv::Vec3 velocity() const override { return {}; }
  void setVelocity(const hv::Vec3&) override {}
  float speed() const override { return 0; }
  void setSpeed(float) override {}
};

// Makes the chain of bones down to `path` under the model.
hv::Transform* bonePath(hvtest::TestWorld& w, hv::GameObject& model, std::string_view path) {
  hv::Transform* at = &model.transform();
  while (!path.empty()) {
    // One segment comes off the front per pass: "A/B/C" yields "A" and leaves "B/C". Without a
    // slash, find gives npos, substr takes the whole rest, and the path becomes empty, which ends
    // the loop.
    const auto slash = path.find('/');
    const std::string name(path.substr(0, slash));
    hv::Transform* next = nullptr;
    // A child that already bears the name is reused, so paths with a common beginning branch off
    // the same bones and a repeated call returns the same bone.
    for (int i = 0; i < at->childCount(); ++i)
      if (at->child(i)->gameObject().name() == name) next = at->child(i);
    if (!next) next = &w.make(name, at)->transform();
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

// Holds one NPC and two schedule entries. The entries are members because activePath stores their
// address, so they have to live as long as the NPC is used.
struct PropsWorld : ::testing::Test {
  hvtest::TestWorld w{"props"};
  std::shared_ptr<NPCScript> def = std::make_shared<NPCScript>();
  Interactable* npc = nullptr;
  ParameterAnimator* anim = nullptr;
  hv::GameObject* model = nullptr;
  Schedule lunch, lesson;

  // No frame runs in here: the definition, flags and model reference are all set before the first
  // step, which comes from bones().
  void SetUp() override {
    def->npcID = 21;
    def->npcName = "Tamsin Leor";
    lunch.typeOfEvent = Kind::SitAtPublicSeat;
    lunch.eatBento = true;
    lesson.typeOfEvent = Kind::ClassTime;
    hv::GameObject* obj = w.make(def->npcName);
    obj->addComponent<StillAgent>();
    model = w.make("Model", &obj->transform());
    anim = model->addComponent<ParameterAnimator>();
    npc = obj->addComponent<Interactable>();
    npc->npc = def;
    npc->disablePathfinding = true;
    npc->animatedModel = model->ref();
  }
  // Builds the bones that props hang from; passing false leaves out only the right hand. The step
  // comes last so that it runs with the skeleton in place.
  void bones(bool rightHand = true) {
    if (rightHand) bonePath(w, *model, hv::humanoid::kRightHandPath);
    bonePath(w, *model, hv::humanoid::kLeftHandPath);
    bonePath(w, *model, hv::humanoid::kUpperChestPath);
    w.step();
  }
  hv::Transform* bone(const char* path) { return model->transform().find(path); }
  // Counts direct children by name, to tell a reused prop from repeated copies. The bone is
  // dereferenced unchecked, so bones() has to run first.
  int childrenOf(const char* path, const std::string& named) {
    int n = 0;
    hv::Transform* b = bone(path);
    for (int i = 0; i < b->childCount(); ++i) n += b->child(i)->gameObject().name() == named ? 1 : 0;
    return n;
  }
  // Each call makes another seat and points the NPC at it; seats from earlier calls stay in the
  // world.
  hv::GameObject* seat(const hv::Vec3& at, const hv::Vec3& euler) {
    hv::GameObject* s = w.make("Place0");
    s->transform().setPosition(at);
    s->transform().setRotation(hv::Quat::euler(euler));
    s->addComponent<PlaceToSit>();
    npc->targetSitPlace = s->ref();
    return s;
  }
  DeskScript* desk(bool windowRight) {
    hv::GameObject* d = w.make("Desk");
    d->transform().setPosition({0, 0.5f, 0});
    auto* script = d->addComponent<DeskScript>();
    script->windowSideToRight = windowRight;
    npc->GetDesk(script, d);
    return script;
  }
};

TEST_F(PropsWorld, an_npc_without_a_right_hand_never_shows_phone_notebook_or_cigarette_and_its_phone_bool_stays_off) {
  bones(false);
  npc->DrawPhone(true);
  npc->DrawNotebookInHands(true);
  npc->DrawCigarInHands(true);
  EXPECT_FALSE(npc->usingPhone);
  EXPECT_FALSE(npc->usingNotebook);
  EXPECT_FALSE(npc->usingCigar);
  EXPECT_FALSE(npc->phoneGameObject.alive());
  EXPECT_FALSE(npc->notebookInstantiated);
  EXPECT_FALSE(npc->cigarInstantiated);
  EXPECT_FALSE(anim->getBool("PhoneEquipped"));
  // The lunch entry asks for eating, but usingBento is not set here, so sitting falls back to the
  // plain Sit bool.
  npc->activePath = &lunch;
  npc->usingPhone = false;
  npc->SitState(true);
  EXPECT_TRUE(anim->getBool("Sit")) << "without a phone in hand it sits by the bool";
}

TEST_F(PropsWorld, hand_props_are_made_once_on_the_right_hand_and_afterwards_only_shown_and_hidden) {
  bones();
  // Were a prop created at each draw, four rounds would leave four copies under the hand, and the
  // count of one further down would fail.
  for (int i = 0; i < 4; ++i) {
    npc->DrawPhone(true);
    npc->DrawNotebookInHands(true);
    npc->DrawCigarInHands(true);
    EXPECT_TRUE(npc->phoneGameObject->activeSelf());
    EXPECT_TRUE(anim->getBool("PhoneEquipped"));
    npc->DrawPhone(false);
    npc->DrawNotebookInHands(false);
    npc->DrawCigarInHands(false);
    EXPECT_FALSE(npc->phoneGameObject->activeSelf());
    EXPECT_FALSE(npc->cigarGameObject->activeSelf());
    EXPECT_FALSE(anim->getBool("PhoneEquipped"));
  }
  w.step();
  for (const char* prop : {"PhonePrefab", "NotebookHeldTwoHandsPrefab", "Cigarette"}) EXPECT_EQ(childrenOf(hv::humanoid::kRightHandPath, prop), 1) << prop;
  EXPECT_EQ(&npc->cigarGameObject->transform().parent()->gameObject(), &bone(hv::humanoid::kRightHandPath)->gameObject());
  // These flags tell that the prop exists, not that it shows: they stay true after the prop has
  // been hidden.
  EXPECT_TRUE(npc->notebookInstantiated);
  EXPECT_TRUE(npc->cigarInstantiated);
}

TEST_F(PropsWorld, an_entry_change_puts_the_phone_per_the_entry_and_the_notebook_and_cigarette_away) {
  bones();
  npc->DrawNotebookInHands(true);
  npc->DrawCigarInHands(true);
  Schedule phoneEntry;
  phoneEntry.equipPhone = true;
  phoneEntry.eatBento = true;
  // currentPath is assigned the entry, whereas activePath elsewhere takes its address. The phone
  // and lunch follow the entry's two flags; the notebook and cigarette are cleared whatever was in
  // use before.
  npc->currentPath = phoneEntry;
  npc->RefreshSpecificPropertiesOnScheduleChanged(phoneEntry);
  EXPECT_TRUE(npc->usingPhone);
  EXPECT_TRUE(npc->usingBento);
  EXPECT_FALSE(npc->usingNotebook);
  EXPECT_FALSE(npc->usingCigar);
  EXPECT_FALSE(npc->cigarGameObject->activeSelf());
}

TEST_F(PropsWorld, a_lunch_eaten_on_a_seat_goes_down_on_it_when_the_npc_stands_and_poisons_it_when_spoiled_meanwhile) {
  bones();
  hv::GameObject* place = seat({0.5f, 0.5f, 0}, {0, 30, 20});
  npc->activePath = &lunch;
  // Set by hand, as the refresh on a schedule change would do from eatBento; with it, sitting down
  // creates the box and plays the eating state.
  npc->usingBento = true;
  npc->NPCSit(place);
  ASSERT_TRUE(npc->bentoInstantiated);
  BentoScript* box = npc->bentoScript.live();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(npc->bentoHeld);
  EXPECT_EQ(anim->currentState(), "EatingBento");
  EXPECT_EQ(&box->transform().parent()->gameObject(), &bone(hv::humanoid::kRightHandPath)->gameObject());
  EXPECT_FALSE(box->bentoTrigger->enabled()) << "a box in hand cannot be poisoned";
  EXPECT_TRUE(npc->bentoSticksGameObject->activeSelf());

  // A noise stands it up: the box stays on the seat, open to the player.
  npc->SitState(false);
  EXPECT_EQ(box->transform().parent(), nullptr);
  EXPECT_LT(hv::Vec3::distance(box->transform().position(), place->transform().position()), 1e-4f);
  EXPECT_TRUE(box->bentoTrigger->enabled());
  // Lying on its side, turned as the seat is about the same axis: the angle, not a quaternion part.
  const hv::Vec3 e = box->transform().eulerAngles();
  // At a pitch of -90 degrees, turns about y and z fall on one axis, so Euler angles read back
  // from the box could split the turn differently. Comparing whole rotations avoids that.
  const hv::Quat expected = hv::Quat::euler(-90, 0, place->transform().eulerAngles().z);
  // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
  // of 0.9999 allows a difference of about 1.6 degrees.
  EXPECT_GT(std::abs(hv::Quat::dot(box->transform().rotation(), expected)), 0.9999f) << e.x << " " << e.y << " " << e.z;

  // The flag goes on the box from the first sitting, so the poisoning also proves that sitting
  // again takes up that same box instead of a fresh one.
  box->isSpoiled = true;
  npc->NPCSit(place);
  EXPECT_TRUE(npc->isBeingKilled) << "a spoiled lunch taken in hand poisons its eater";
  EXPECT_TRUE(npc->isDisabled);
}

TEST_F(PropsWorld, a_lunch_box_is_put_down_only_on_a_seat_within_reach) {
  bones();
  struct Case {
    float seatDistance;
    bool onSeat;
  } cases[] = {{2.4f, true}, {2.6f, false}};
  // The two seats bracket the reach. Both cases share one NPC, so the far one also shows that the
  // box left on the first seat is taken back, then stays in hand with its trigger off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seatDistance);
    seat({c.seatDistance, 0.5f, 0}, {});
    npc->activePath = &lunch;
    npc->usingBento = true;
    npc->SitState(true);
    npc->SitState(false);
    BentoScript* box = npc->bentoScript.live();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->transform().parent() == nullptr, c.onSeat);
    EXPECT_EQ(box->bentoTrigger->enabled(), c.onSeat);
  }
}

TEST_F(PropsWorld, a_new_entry_hides_the_lunch_and_a_student_in_class_never_eats_or_takes_the_phone_pose) {
  bones();
  seat({0.5f, 0.5f, 0}, {});
  npc->activePath = &lunch;
  npc->usingBento = true;
  npc->SitState(true);
  // The seat is within reach, yet a reset hides the box instead of putting it down there.
  npc->ResetNPC();
  EXPECT_FALSE(npc->bentoHeld);
  EXPECT_FALSE(npc->bentoGameObject->activeSelf());
  EXPECT_FALSE(npc->bentoSticksGameObject->activeSelf());

  desk(false);
  npc->activePath = &lesson;
  // Lunch and phone are both switched on, so that only the class rule can keep their poses away.
  npc->usingBento = true;
  npc->DrawPhone(true);
  // The class pose is picked anew at each sitting, so one try would prove little. rfind with
  // position 0 returns 0 only when the name starts with the prefix.
  for (int i = 0; i < 20; ++i) {
    npc->SitState(true);
    EXPECT_EQ(anim->currentState().rfind("Class_", 0), 0u) << anim->currentState();
    EXPECT_FALSE(npc->bentoHeld);
  }
  // A teacher at a desk in class sits as anywhere else.
  npc->isATeacher = true;
  npc->SitState(true);
  EXPECT_EQ(anim->currentState(), "EatingBento");
}

TEST_F(PropsWorld, a_seated_student_picks_among_all_five_class_animations_and_the_window_side_picks_the_look) {
  bones();
  npc->activePath = &lesson;
  for (bool right : {true, false}) {
    SCOPED_TRACE(right);
    desk(right);
    std::set<std::string> seen;
    bool readWithTheNotebook = true;
    // If the five poses are drawn evenly, the chance that one is missing after 200 sittings is
    // about 5 * 0.8^200, or 2e-19, so the exact set comparison does not fail by luck.
    for (int i = 0; i < 200; ++i) {
      // Notebook and pose are reset before each sitting, so neither a stale state nor a notebook
      // left from the last pass can count.
      npc->DrawNotebookInHands(false);
      anim->crossFade("Idle", 0);
      npc->SitState(true);
      seen.insert(anim->currentState());
      if (anim->currentState() == "Class_ReadingBook") readWithTheNotebook = readWithTheNotebook && npc->usingNotebook;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Class_Listening", "Class_Sleeping", right ? "Class_LookingAtWindowToRight" : "Class_LookingAtWindowToLeft",
                                           "Class_ReadingBook", "Class_WritingText"}));
    EXPECT_TRUE(readWithTheNotebook);
  }
  // Without a desk the window look plays nothing.
  npc->GetDesk(nullptr, nullptr);
  EXPECT_EQ(npc->ClassAnimationFor(static_cast<int>(Interactable::ClassSitAnimationType::LookingAtWindow)), std::nullopt);
}

TEST_F(PropsWorld, the_worn_bag_and_the_bag_by_the_desk_take_turns_and_the_bag_stays_on_in_class_until_the_student_sits) {
  bones();
  desk(false);
  Schedule walk;
  walk.wearBag = true;
  npc->currentPath = walk;
  npc->RefreshBagVisibilityState(true);
  ASSERT_TRUE(npc->schoolbagInstantiated);
  hv::GameObject* worn = npc->schoolBagGameObject.live();
  hv::GameObject* inClass = npc->classroomBagGameObject.live();
  ASSERT_TRUE(worn && inClass);
  EXPECT_EQ(&worn->transform().parent()->gameObject(), &bone(hv::humanoid::kUpperChestPath)->gameObject());
  EXPECT_TRUE(npc->bagHeld);
  // One enabled collider or renderer counts as shown. A false result thus proves that all are off,
  // a true one only that something is on.
  auto shown = [inClass] {
    bool any = false;
    for (auto* c : inClass->getComponentsInChildren<hv::Collider>(true)) any = any || c->enabled();
    for (auto* r : inClass->getComponentsInChildren<hv::MeshRenderer>(true)) any = any || r->enabled();
    return any;
  };
  EXPECT_FALSE(shown()) << "trigger and looks are off together";

  npc->currentPath = lesson;
  npc->activePath = &lesson;
  // Refreshing with the lesson current is not enough to take the bag off; the swap to the desk
  // happens in SitState.
  npc->RefreshBagVisibilityState(false);
  EXPECT_TRUE(npc->bagHeld) << "on the way to class the bag stays on";
  npc->SitState(true);
  EXPECT_FALSE(npc->bagHeld);
  EXPECT_FALSE(worn->activeSelf());
  EXPECT_TRUE(shown());
  EXPECT_LT(hv::Vec3::distance(inClass->transform().position(), npc->schoolDesk->transform().position()), 1.0f);

  npc->currentPath = walk;
  npc->RefreshBagVisibilityState(true);
  EXPECT_TRUE(worn->activeSelf());
  EXPECT_FALSE(shown());
  Schedule free;
  npc->currentPath = free;
  npc->RefreshBagVisibilityState(false);
  EXPECT_FALSE(npc->bagHeld);
  w.step();
  EXPECT_EQ(childrenOf(hv::humanoid::kUpperChestPath, "BagWorn"), 1) << "made once";
}

TEST_F(PropsWorld, sitting_on_a_tilted_seat_takes_only_its_heading) {
  bones();
  npc->activePath = &lunch;
  // The cosine of 15 degrees is about 0.97, so taking over even the smaller tilt alone would miss
  // the 0.9999 bound on the up vector.
  hv::GameObject* s = seat({2, 0.5f, 1}, {25, 80, -15});
  npc->NPCSit(s);
  const hv::Vec3 up = npc->transform().rotation() * hv::Vec3{0, 1, 0};
  EXPECT_GT(up.y, 0.9999f);
  const hv::Vec3 f = npc->transform().forward();
  const hv::Vec3 sf = s->transform().forward();
  // Both forward vectors are flattened to the ground because the seat's own one is pitched. Once
  // normalized, their dot product is the cosine of the heading difference, and 0.999 allows about
  // 2.6 degrees.
  EXPECT_GT(hv::Vec3::dot(hv::Vec3{f.x, 0, f.z}.normalized(), hv::Vec3{sf.x, 0, sf.z}.normalized()), 0.999f);
  // The seat's origin is half a metre up, but the NPC's origin stays at floor height.
  EXPECT_NEAR(npc->transform().position().y, 0.0f, 1e-4f);
}

}  // namespace
