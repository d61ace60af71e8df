#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <string>
#include <vector>

#include "platform/anim/AnimationClipLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/data/Resources.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;
using nlohmann::json;

namespace {

// Stands for the game's event receivers: records each message with the playhead it saw.
struct Recorder : Component {
  struct Hit {
    std::string name;
    MessageArg arg;
    float playhead;  // seconds into the current state of layer `layer` when it arrived
    std::string state;
  };
  std::vector<Hit> hits;
  Animator* anim = nullptr;
  int layer = 0;
  void listen(const std::string& name) {
    bindMessage(name, [this, name](const MessageArg& a) {
      auto s = anim->currentState(layer);
      hits.push_back({name, a, s.normalizedTime * s.length, s.name});
    });
  }
  int count(const std::string& name) const {
    int n = 0;
    for (auto& h : hits) n += h.name == name;
    return n;
  }
};

json controllerJson() {
  return json::parse(R"({
    "parameters": [
      {"name": "MoveBool", "type": "bool"},
      {"name": "ThrowItem", "type": "trigger"},
      {"name": "PickUpTrigger", "type": "trigger"},
      {"name": "Selfie", "type": "int", "default": 0},
      {"name": "Blend", "type": "float", "default": 0.5}
    ],
    "layers": [
      {"name": "Base", "defaultState": "Idle",
       "states": [
         {"name": "Idle", "length": 2.0, "loop": true},
         {"name": "Walk", "length": 0.5, "loop": true,
          "events": [{"time": 0.25, "function": "StepSound"}, {"time": 0.0, "function": "WalkStart"}]},
         {"name": "Throw", "length": 1.0,
          "events": [{"time": 0.0, "function": "ThrowBegin"},
                     {"time": 0.5, "function": "ThrowItemAction", "string": "hand", "float": 2.5, "int": 3},
                     {"time": 1.0, "function": "ThrowItemActionEnd"}]},
         {"name": "PickUp", "length": 0.8},
         {"name": "Selfie1", "length": 1.0, "loop": true},
         {"name": "Selfie2", "length": 1.0, "loop": true}
       ],
       "transitions": [
         {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "MoveBool", "mode": "If"}], "duration": 0.25},
         {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "MoveBool", "mode": "IfNot"}], "duration": 0.25},
         {"from": "AnyState", "to": "Throw", "conditions": [{"parameter": "ThrowItem", "mode": "If"}], "duration": 0},
         {"from": "Throw", "to": "Idle", "hasExitTime": true, "exitTime": 1.0, "duration": 0.1},
         {"from": "Idle", "to": "PickUp", "conditions": [{"parameter": "PickUpTrigger", "mode": "If"}], "duration": 0},
         {"from": "PickUp", "to": "Idle", "hasExitTime": true, "exitTime": 1.0, "duration": 0},
         {"from": "AnyState", "to": "Selfie1", "conditions": [{"parameter": "Selfie", "mode": "Equals", "threshold": 1}], "duration": 0},
         {"from": "AnyState", "to": "Selfie2", "conditions": [{"parameter": "Selfie", "mode": "Greater", "threshold": 1}], "duration": 0}
       ]},
      {"name": "Upper", "weight": 0, "defaultState": "Wave",
       "states": [{"name": "Wave", "length": 1.0, "loop": true, "events": [{"time": 0.5, "function": "Wave"}]}]},
      {"name": "Look", "weight": 1, "ikPass": true,
       "states": [{"name": "Hold", "length": 1.0, "loop": true}]}
    ]})");
}

struct AnimatorWorld {
  TestWorld w{"animator"};
  GameObject* obj = w.make("Model");
  Animator* anim = obj->addComponent<Animator>();
  Recorder* rec = obj->addComponent<Recorder>();
  AnimatorWorld() {
    auto c = AnimatorController::fromJson(controllerJson(), "Test");
    EXPECT_TRUE(c);
    anim->setController(c);
    rec->anim = anim;
    for (auto* n : {"StepSound", "WalkStart", "ThrowBegin", "ThrowItemAction", "ThrowItemActionEnd", "Wave"}) rec->listen(n);
  }
  // Frames until the scaled clock has moved `seconds`, at the world's fixed frame time.
  void run(double seconds) {
    int frames = static_cast<int>(std::ceil(seconds / (TestWorld::kDt * w.engine.timeScale()) - 1e-6));
    w.step(frames);
  }
};

}  // namespace

TEST(Animator, throw_events_fire_once_each_at_their_clip_time_under_any_time_scale) {
  for (float scale : {1.0f, 0.2f}) {
    SCOPED_TRACE(scale);
    AnimatorWorld a;
    a.w.engine.setTimeScale(scale);
    a.anim->setTrigger("ThrowItem");
    a.run(2.0);
    EXPECT_EQ(a.rec->count("ThrowBegin"), 1);
    EXPECT_EQ(a.rec->count("ThrowItemAction"), 1);
    EXPECT_EQ(a.rec->count("ThrowItemActionEnd"), 1);
    double step = TestWorld::kDt * scale;
    for (auto& h : a.rec->hits) {
      if (h.state != "Throw") continue;
      float at = h.name == "ThrowBegin" ? 0.0f : h.name == "ThrowItemAction" ? 0.5f : 1.0f;
      // Sent in the very frame whose step passed the event's time.
      EXPECT_GE(h.playhead, at - 1e-5f) << h.name;
      EXPECT_LT(h.playhead - step, at + 1e-5f) << h.name;
    }
    ASSERT_GE(a.rec->hits.size(), 2u);
    EXPECT_EQ(a.rec->hits[1].arg.stringValue, "hand");
    EXPECT_FLOAT_EQ(a.rec->hits[1].arg.floatValue, 2.5f);
    EXPECT_EQ(a.rec->hits[1].arg.intValue, 3);
    EXPECT_TRUE(a.anim->currentState().isName("Idle"));  // left by its exit time
  }
}

TEST(Animator, looping_clip_sends_its_event_once_per_loop) {
  for (float scale : {1.0f, 0.2f}) {
    SCOPED_TRACE(scale);
    AnimatorWorld a;
    a.w.engine.setTimeScale(scale);
    a.anim->setBool("MoveBool", true);
    a.anim->play("Walk");
    a.run(1.9);  // nearly four loops of 0.5 s
    EXPECT_EQ(a.rec->count("StepSound"), 4);
    EXPECT_EQ(a.rec->count("WalkStart"), 4);  // at 0 on entry, then at each loop's start
    EXPECT_NEAR(a.anim->currentState().normalizedTime, 3.8f, 0.05f);
  }
}

TEST(Animator, bool_transition_cross_fades_over_its_duration_and_back) {
  AnimatorWorld a;
  a.w.step(10);
  a.anim->setBool("MoveBool", true);
  a.w.step();
  EXPECT_TRUE(a.anim->isInTransition());
  EXPECT_TRUE(a.anim->currentState().isName("Idle"));
  EXPECT_TRUE(a.anim->nextState().isName("Walk"));
  EXPECT_EQ(a.rec->count("WalkStart"), 1);  // the destination's events run during the fade
  a.w.step(13);  // 14 frames: 0.233 s
  EXPECT_TRUE(a.anim->isInTransition());
  EXPECT_GT(a.anim->transitionProgress(), 0.85f);
  a.w.step();
  EXPECT_FALSE(a.anim->isInTransition());
  EXPECT_TRUE(a.anim->currentState().isName("Walk"));
  a.anim->setBool("MoveBool", false);
  a.w.step(16);
  EXPECT_TRUE(a.anim->currentState().isName("Idle"));
}

TEST(Animator, trigger_is_consumed_by_the_transition_that_uses_it_and_kept_until_then) {
  AnimatorWorld a;
  a.anim->setTrigger("ThrowItem");
  a.w.step();
  EXPECT_TRUE(a.anim->currentState().isName("Throw"));
  EXPECT_FALSE(a.anim->isTriggerSet("ThrowItem"));
  // Only the idle state leaves on this trigger: it waits through the throw.
  a.anim->setTrigger("PickUpTrigger");
  a.w.step(30);
  EXPECT_TRUE(a.anim->currentState().isName("Throw"));
  EXPECT_TRUE(a.anim->isTriggerSet("PickUpTrigger"));
  a.w.step(45);  // the throw ends, fades to idle, and idle takes the waiting trigger
  EXPECT_TRUE(a.anim->currentState().isName("PickUp"));
  EXPECT_FALSE(a.anim->isTriggerSet("PickUpTrigger"));
  a.anim->setTrigger("ThrowItem");
  a.anim->resetTrigger("ThrowItem");
  a.w.step();
  EXPECT_TRUE(a.anim->currentState().isName("PickUp"));
}

TEST(Animator, any_state_transitions_follow_int_conditions_but_never_restart_their_own_state) {
  AnimatorWorld a;
  struct Case {
    int selfie;
    const char* state;
  };
  for (Case c : {Case{1, "Selfie1"}, Case{2, "Selfie2"}, Case{5, "Selfie2"}, Case{1, "Selfie1"}}) {
    a.anim->setInteger("Selfie", c.selfie);
    a.w.step();
    EXPECT_TRUE(a.anim->currentState().isName(c.state)) << c.selfie;
  }
  a.w.step(30);  // still Selfie1 with Selfie == 1, and not restarted every frame
  EXPECT_TRUE(a.anim->currentState().isName("Selfie1"));
  EXPECT_GT(a.anim->currentState().normalizedTime, 0.45f);
}

// Parameters set while the current state had no use for them still count in the state that
// play() or a finished fade moves to, with no parameter touched in between.
TEST(Animator, a_state_entered_later_takes_its_way_out_on_parameters_set_before) {
  AnimatorWorld a;
  a.anim->setInteger("Selfie", 1);
  a.w.step();
  ASSERT_TRUE(a.anim->currentState().isName("Selfie1"));
  a.anim->setInteger("Selfie", 0);
  a.anim->setBool("MoveBool", true);  // nothing leaves Selfie1 on it
  a.w.step(10);
  ASSERT_TRUE(a.anim->currentState().isName("Selfie1"));
  a.anim->play("Idle");
  a.w.step();
  EXPECT_TRUE(a.anim->isInTransition());
  EXPECT_TRUE(a.anim->nextState().isName("Walk"));
  // Setting a parameter to the value it holds changes nothing either way.
  a.anim->setBool("MoveBool", true);
  a.w.step(20);
  EXPECT_TRUE(a.anim->currentState().isName("Walk"));
  a.anim->setBool("MoveBool", false);
  a.w.step();
  EXPECT_TRUE(a.anim->nextState().isName("Idle"));
}

TEST(Animator, layer_weights_are_set_by_index_clamped_and_gate_their_events) {
  AnimatorWorld a;
  a.rec->layer = 1;
  EXPECT_EQ(a.anim->layerCount(), 3);
  EXPECT_FLOAT_EQ(a.anim->layerWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(a.anim->layerWeight(1), 0.0f);
  a.w.step(60);
  EXPECT_EQ(a.rec->count("Wave"), 0);  // a silent layer sends nothing
  a.anim->setLayerWeight(1, 1.7f);
  EXPECT_FLOAT_EQ(a.anim->layerWeight(1), 1.0f);
  a.w.step(60);
  EXPECT_EQ(a.rec->count("Wave"), 1);
  a.anim->setLayerWeight(0, 0.0f);
  EXPECT_FLOAT_EQ(a.anim->layerWeight(0), 1.0f);
  EXPECT_EQ(a.anim->layerIndex("Upper"), 1);
}

TEST(Animator, cross_fade_in_fixed_time_blends_and_ignores_repeats_of_its_target) {
  AnimatorWorld a;
  a.anim->crossFadeInFixedTime("Walk", 0.4f);
  a.w.step(12);  // 0.2 s
  EXPECT_NEAR(a.anim->transitionProgress(), 0.5f, 0.01f);
  a.anim->crossFadeInFixedTime("Walk", 0.4f);  // repeated every frame by NPC code: no restart
  EXPECT_NEAR(a.anim->transitionProgress(), 0.5f, 0.01f);
  a.w.step(12);
  EXPECT_TRUE(a.anim->currentState().isName("Walk"));
  a.anim->crossFadeInFixedTime("Walk", 0.4f);
  EXPECT_FALSE(a.anim->isInTransition());
  a.anim->crossFade("Idle", 0.5f);  // normalized: half of the 0.5 s walk
  a.w.step(15);
  EXPECT_TRUE(a.anim->currentState().isName("Idle"));
}

TEST(Animator, play_keeps_a_current_state_unless_given_a_time_and_then_resends_its_start_event) {
  AnimatorWorld a;
  a.anim->play("Throw");
  a.w.step(20);
  float t = a.anim->currentState().normalizedTime;
  a.anim->play("Throw");
  EXPECT_FLOAT_EQ(a.anim->currentState().normalizedTime, t);
  a.anim->play("Throw", 0, 0.0f);
  EXPECT_FLOAT_EQ(a.anim->currentState().normalizedTime, 0.0f);
  a.w.step();
  EXPECT_EQ(a.rec->count("ThrowBegin"), 2);
  hvtest::LogCounter warnings(LogLevel::Warning);
  a.anim->play("NoSuchState");
  a.anim->play("NoSuchState");
  EXPECT_EQ(warnings.count, 1);
  EXPECT_TRUE(a.anim->currentState().isName("Throw"));
}

TEST(Animator, an_event_handler_may_change_state_and_the_change_holds) {
  AnimatorWorld a;
  a.rec->bindMessage("ThrowItemAction", [&](const MessageArg&) { a.anim->play("Walk"); });
  a.anim->setTrigger("ThrowItem");
  a.w.step(40);
  EXPECT_TRUE(a.anim->currentState().isName("Walk"));
  EXPECT_EQ(a.rec->count("ThrowItemActionEnd"), 0);
}

TEST(Animator, disabling_resets_parameters_and_states_unless_told_to_keep_them) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    AnimatorWorld a;
    a.anim->setKeepStateOnDisable(keep);
    a.anim->setInteger("Selfie", 2);
    a.anim->setLayerWeight(1, 1);
    a.w.step();
    a.anim->setEnabled(false);
    a.w.step(30);
    a.anim->setEnabled(true);
    EXPECT_EQ(a.anim->getInteger("Selfie"), keep ? 2 : 0);
    EXPECT_FLOAT_EQ(a.anim->layerWeight(1), keep ? 1.0f : 0.0f);
    EXPECT_EQ(a.anim->currentState().isName("Selfie2"), keep);
    EXPECT_FLOAT_EQ(a.anim->getFloat("Blend"), 0.5f);
  }
}

TEST(Animator, culled_animator_stands_still_only_while_unseen) {
  AnimatorWorld a;
  a.anim->setCullingMode(AnimatorCullingMode::CullCompletely);
  a.anim->setBool("MoveBool", true);
  a.anim->play("Walk");
  a.anim->setVisible(false);
  a.w.step(60);
  EXPECT_EQ(a.rec->count("StepSound"), 0);
  a.anim->setVisible(true);
  a.w.step(60);
  EXPECT_EQ(a.rec->count("StepSound"), 2);
}

TEST(Animator, look_at_step_runs_each_frame_on_ik_layers_and_its_data_is_kept_for_the_renderer) {
  AnimatorWorld a;
  int calls = 0;
  bool look = true;
  a.rec->bindMessage(Animator::kIkMessage, [&](const MessageArg& m) {
    calls++;
    EXPECT_EQ(m.intValue, 2);
    if (look) {
      a.anim->setLookAtWeight(1, 0.7f);
      a.anim->setLookAtPosition({1, 2, 3});
    }
  });
  a.w.step(3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(a.anim->lookAt().active);
  EXPECT_FLOAT_EQ(a.anim->lookAt().bodyWeight, 0.7f);
  EXPECT_EQ(a.anim->lookAt().position, (Vec3{1, 2, 3}));
  look = false;
  a.w.step();
  EXPECT_FALSE(a.anim->lookAt().active);
}

TEST(Animator, wrong_parameter_names_and_types_are_refused_with_one_warning) {
  AnimatorWorld a;
  hvtest::LogCounter warnings(LogLevel::Warning);
  a.anim->setBool("Selfie", true);
  a.anim->setBool("Selfie", true);
  a.anim->setFloat("Nope", 1);
  EXPECT_EQ(a.anim->getInteger("Selfie"), 0);
  EXPECT_EQ(warnings.count, 2);
}

TEST(Animator, bone_clips_pose_named_bones_and_blend_through_a_fade) {
  AnimatorWorld a;
  Transform* hand = &a.w.make("J_Bip_R_Hand", &a.w.make("Root", &a.obj->transform())->transform())->transform();
  auto lib = AnimationClipLibrary::fromJson(json::parse(R"({"clips": [
      {"name": "Walk", "length": 0.5, "bones": {"J_Bip_R_Hand": [{"time": 0, "euler": [0, 0, 0]}, {"time": 0.5, "euler": [0, 0, 90]}]}},
      {"name": "Idle", "length": 2.0, "bones": {"J_Bip_R_Hand": [{"time": 0, "euler": [0, 0, 0]}]}}]})"));
  ASSERT_TRUE(lib);
  a.anim->setClipLibrary(lib);
  a.anim->setBool("MoveBool", true);
  a.anim->play("Walk");
  a.w.step(15);  // 0.25 s of 0.5
  EXPECT_NEAR(hand->localEulerAngles().z, 45.0f, 0.5f);
  a.anim->setBool("MoveBool", false);
  a.anim->crossFadeInFixedTime("Idle", 1.0f);
  a.w.step(30);  // half way: Walk keeps moving, Idle holds 0
  EXPECT_GT(Quat::angle(hand->localRotation(), Quat::identity()), 1.0f);
  a.w.step(31);
  EXPECT_NEAR(Quat::angle(hand->localRotation(), Quat::identity()), 0.0f, 0.1f);
}

// An upper-body layer over a base layer: the base holds the hand at 20 degrees and leaves the
// head alone, the phone pose lifts the hand to 80 and tilts the head 30, the empty-handed state
// moves nothing. The head's rest pose is turned, so "back to rest" cannot pass as identity.
struct LayeredPose {
  TestWorld w{"layered-pose"};
  GameObject* obj = w.make("Npc");
  Animator* anim = obj->addComponent<Animator>();
  Transform* hand = nullptr;
  Transform* head = nullptr;
  const Quat baseHand = Quat::euler(0, 0, 20);
  const Quat phoneHand = Quat::euler(0, 0, 80);
  const Quat restHead = Quat::euler(0, 10, 0);
  const Quat phoneHead = Quat::euler(30, 0, 0);

  LayeredPose() {
    Transform* root = &w.make("Root", &obj->transform())->transform();
    hand = &w.make("J_Bip_R_Hand", root)->transform();
    head = &w.make("J_Bip_C_Head", root)->transform();
    head->setLocalRotation(restHead);
    auto c = AnimatorController::fromJson(json::parse(R"({
      "parameters": [{"name": "PhoneEquipped", "type": "bool"}],
      "layers": [
        {"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "length": 2.0, "loop": true}]},
        {"name": "Phone", "weight": 1, "defaultState": "NoPhone",
         "states": [{"name": "NoPhone", "length": 1.0, "loop": true}, {"name": "PhoneInHand", "length": 1.0, "loop": true}],
         "transitions": [
           {"from": "NoPhone", "to": "PhoneInHand", "conditions": [{"parameter": "PhoneEquipped", "mode": "If"}], "duration": 0.3},
           {"from": "PhoneInHand", "to": "NoPhone", "conditions": [{"parameter": "PhoneEquipped", "mode": "IfNot"}], "duration": 0.3}]}
      ]})"), "Layered");
    EXPECT_TRUE(c);
    anim->setController(c);
    auto lib = AnimationClipLibrary::fromJson(json::parse(R"({"clips": [
        {"name": "Idle", "length": 2.0, "bones": {"J_Bip_R_Hand": [{"time": 0, "euler": [0, 0, 20]}]}},
        {"name": "PhoneInHand", "length": 1.0, "bones": {"J_Bip_R_Hand": [{"time": 0, "euler": [0, 0, 80]}],
                                                          "J_Bip_C_Head": [{"time": 0, "euler": [30, 0, 0]}]}},
        {"name": "NoPhone", "length": 1.0, "bones": {}}]})"));
    EXPECT_TRUE(lib);
    anim->setClipLibrary(lib);
  }
  // The largest turn of either bone between consecutive frames over `frames` frames.
  float largestStep(int frames) {
    float worst = 0;
    Quat h = hand->localRotation(), d = head->localRotation();
    for (int i = 0; i < frames; ++i) {
      w.step();
      worst = std::max({worst, Quat::angle(h, hand->localRotation()), Quat::angle(d, head->localRotation())});
      h = hand->localRotation();
      d = head->localRotation();
    }
    return worst;
  }
};

// A 0.3 s fade over 60 degrees moves about 3.3 degrees a frame; a snap moves 60 at once.
constexpr float kSmoothStep = 6.0f;

TEST(Animator, layer_fades_move_bones_the_target_leaves_alone_smoothly_to_the_lower_layers_or_rest) {
  struct Case {
    const char* name;
    bool equipped;  // where the fade goes
  };
  for (const Case& c : {Case{"phone out", true}, Case{"phone away", false}}) {
    SCOPED_TRACE(c.name);
    LayeredPose p;
    p.anim->setBool("PhoneEquipped", !c.equipped);
    p.w.step(40);  // settle in the starting state
    p.anim->setBool("PhoneEquipped", c.equipped);
    EXPECT_LT(p.largestStep(40), kSmoothStep);
    ASSERT_FALSE(p.anim->isInTransition(1));
    EXPECT_LT(Quat::angle(p.hand->localRotation(), c.equipped ? p.phoneHand : p.baseHand), 0.5f);
    EXPECT_LT(Quat::angle(p.head->localRotation(), c.equipped ? p.phoneHead : p.restHead), 0.5f);
  }
}

TEST(Animator, half_fade_sits_half_way_between_the_two_states_poses) {
  LayeredPose p;
  p.anim->setBool("PhoneEquipped", true);
  p.w.step(40);
  p.anim->setBool("PhoneEquipped", false);
  p.w.step(9);  // 0.15 s of the 0.3 s fade
  float f = p.anim->transitionProgress(1);
  ASSERT_GT(f, 0.3f);
  ASSERT_LT(f, 0.7f);
  EXPECT_LT(Quat::angle(p.hand->localRotation(), Quat::slerp(p.phoneHand, p.baseHand, f)), 0.5f);
  EXPECT_LT(Quat::angle(p.head->localRotation(), Quat::slerp(p.phoneHead, p.restHead, f)), 0.5f);
}

// The pose is held frame after frame, so the animator has every reason to leave the bones
// alone: yet a hand that other code turned goes back, and a hand destroyed and made again under
// the same name is posed like the first.
TEST(Animator, a_held_pose_puts_back_a_bone_turned_by_other_code_and_poses_a_bone_made_again) {
  LayeredPose p;
  p.w.step(5);
  ASSERT_LT(Quat::angle(p.hand->localRotation(), p.baseHand), 0.01f);
  p.hand->setLocalRotation(Quat::euler(0, 90, 0));
  p.w.step();
  EXPECT_LT(Quat::angle(p.hand->localRotation(), p.baseHand), 0.01f);

  Transform* root = p.hand->parent();
  p.w.engine.destroy(&p.hand->gameObject());
  p.w.step(2);  // one frame with no hand at all, then one more for it to be gone for good
  p.hand = &p.w.make("J_Bip_R_Hand", root)->transform();
  p.w.step();
  EXPECT_LT(Quat::angle(p.hand->localRotation(), p.baseHand), 0.01f);
  // The second one turned by hand goes back as well.
  p.hand->setLocalRotation(Quat::identity());
  p.w.step();
  EXPECT_LT(Quat::angle(p.hand->localRotation(), p.baseHand), 0.01f);
}

// Whatever poses the hand (the pose kept from frame to frame, or one worked out afresh when a
// layer's weight changes how the pose is made), it is written, and its transform stamped as
// changed, exactly when its pose would differ from what the transform holds.
TEST(Animator, a_bone_is_written_again_only_when_its_transform_does_not_already_hold_its_pose) {
  LayeredPose p;
  p.w.step(5);
  struct Case {
    const char* name;
    float phoneWeight;   // a change of it leads to a pose worked out afresh
    bool turnedByOthers;  // other code turns the hand before the frame
    bool written;
  };
  const Case cases[] = {
      {"held", 1, false, false},
      {"held, turned", 1, true, true},
      {"weighted afresh", 0.5f, false, false},
      {"weighted, held", 0.5f, false, false},
      {"weighted, turned", 0.5f, true, true},
      {"full afresh, turned", 1, true, true},
      {"full, held", 1, false, false},
      {"weighted afresh after a put-back", 0.5f, false, false},
      {"turned, then full afresh", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.turnedByOthers) p.hand->setLocalRotation(Quat::euler(0, 90, 0));
    p.anim->setLayerWeight(1, c.phoneWeight);
    const std::uint64_t reading = p.hand->clockReading();
    p.w.step();
    EXPECT_EQ(p.hand->changedSince(reading), c.written);
    EXPECT_LT(Quat::angle(p.hand->localRotation(), p.baseHand), 0.01f);
  }
}

// The animator remembers a held bone as unchanged by the transform's change stamp. Changes made
// between two readings of the clock share a stamp, so a change made right after the animator's
// frame, before anything else reads the clock, must still count as a change.
TEST(Animator, a_held_bone_changed_right_after_the_animators_frame_is_put_back_on_the_next) {
  LayeredPose p;
  p.w.step(5);
  struct Case {
    const char* name;
    bool turn;  // else it is only moved, which leaves its rotation alone
    Quat to;
    bool written;
  };
  const Case cases[] = {
      {"turned away", true, Quat::euler(0, 90, 0), true},
      {"turned to rest", true, Quat::identity(), true},
      {"moved, not turned", false, {}, false},
      {"turned away again", true, Quat::euler(45, 0, 0), true},
  };
  const float dt = 1.0f / 60.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.anim->advance(dt, dt);
    p.anim->advance(dt, dt);  // the hand seen holding its pose, twice
    if (c.turn) p.hand->setLocalRotation(c.to);
    else p.hand->setLocalPosition(p.hand->localPosition() + Vec3{0, 0.01f, 0});
    const std::uint64_t reading = p.hand->clockReading();
    p.anim->advance(dt, dt);
    EXPECT_EQ(p.hand->changedSince(reading), c.written);
    EXPECT_LT(Quat::angle(p.hand->localRotation(), p.baseHand), 0.01f);
  }
}

TEST(Animator, layer_weight_blends_its_pose_over_the_lower_result_and_zero_gives_the_lower_result) {
  LayeredPose p;
  p.anim->setBool("PhoneEquipped", true);
  p.w.step(40);
  for (float w : {0.75f, 0.5f, 0.25f, 0.0f, 1.0f, 0.0f}) {
    SCOPED_TRACE(w);
    p.anim->setLayerWeight(1, w);
    p.w.step(3);  // the same answer however many frames it holds
    EXPECT_LT(Quat::angle(p.hand->localRotation(), Quat::slerp(p.baseHand, p.phoneHand, w)), 0.5f);
    EXPECT_LT(Quat::angle(p.head->localRotation(), Quat::slerp(p.restHead, p.phoneHead, w)), 0.5f);
  }
  // Ramping the weight down over half a second moves the bones without a jump.
  p.anim->setLayerWeight(1, 1);
  p.w.step();
  float worst = 0;
  Quat h = p.hand->localRotation(), d = p.head->localRotation();
  for (int i = 1; i <= 30; ++i) {
    p.anim->setLayerWeight(1, 1.0f - i / 30.0f);
    p.w.step();
    worst = std::max({worst, Quat::angle(h, p.hand->localRotation()), Quat::angle(d, p.head->localRotation())});
    h = p.hand->localRotation();
    d = p.head->localRotation();
  }
  EXPECT_LT(worst, kSmoothStep);
  EXPECT_LT(Quat::angle(p.head->localRotation(), p.restHead), 0.5f);
}

TEST(AnimatorController, broken_data_is_refused_with_a_reason) {
  struct Case {
    const char* what;
    const char* json;
  };
  const Case cases[] = {
      {"no layers", R"({"layers": []})"},
      {"no states", R"({"layers": [{"states": []}]})"},
      {"unknown default", R"({"layers": [{"defaultState": "X", "states": [{"name": "A"}]}]})"},
      {"unknown target", R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]}]})"},
      {"unknown parameter", R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "P"}]}]}]})"},
      {"mode of another type", R"({"parameters": [{"name": "P", "type": "int"}], "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "P", "mode": "If"}]}]}]})"},
      {"never leaves", R"({"layers": [{"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]}]})"},
      {"zero length", R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})"},
      {"duplicate state", R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})"},
      {"bad event", R"({"layers": [{"states": [{"name": "A", "events": [{"time": -1, "function": "F"}]}]}]})"},
      {"bad type", R"({"parameters": [{"name": "P", "type": "vector"}], "layers": [{"states": [{"name": "A"}]}]})"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::fromJson(json::parse(c.json), "x", &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(AnimatorController, the_game_controllers_load_and_carry_every_parameter_the_game_sets) {
  TestWorld w;
  struct Case {
    const char* path;
    std::vector<const char*> parameters;
    std::vector<const char*> states;
  };
  const Case cases[] = {
      {"Animators/Player",
       {"MoveBool", "Run", "Crouch", "SitBool", "CleanBool", "PouringCan", "IsPullingACorpse", "IsGiggling",
        "FrontCameraOn", "GiggleLevel", "Selfie", "GrabTrigger", "PickUpTrigger", "ThrowItem"},
       {"Idle", "Apprehended", "GameOver", "Class_Listening", "Class_Sleeping", "Class_LookingAtWindowToRight",
        "Class_LookingAtWindowToLeft", "Class_ReadingBook", "Class_WritingText", "PettingCat", "Poisoning",
        "UnscrewFence", "LeanOnFence", "StabFromFront", "StabFromBehind", "BashOneHand", "SmashFromBehind",
        "AttackKatana", "PushingFromRooftop", "Cutscene1"}},
      {"Animators/NPC",
       {"Move", "Run", "Sit", "IsTalkingToNPC", "PhoneEquipped", "NPCID", "AttackTrigger", "TalkAnim", "task"},
       {"Idle", "InspectingCorpse", "InspectingSuspiciousThing", "GuardingLookingAround", "ApprehendingPlayer",
        "WaitingSomeone", "Smoke", "FrozenIdle", "DeathFromCurse", "Death_StabbedFromTheFront", "Cutscene1",
        "Talking1", "StalkingCharacter", "SitBroken", "EatingBento", "SitCrossLegPhone", "Class_Sleeping",
        "Class_Listening", "Class_LookingAtWindowToLeft", "Class_LookingAtWindowToRight", "Class_ReadingBook",
        "Class_WritingText", "Confused", "Confused2", "Confused3", "Confused4", "StabFromFront", "AttackKatana"}},
  };
  for (const auto& c : cases) {
    auto ctl = AnimatorController::load(w.engine.resources(), c.path);
    ASSERT_TRUE(ctl) << c.path;
    for (auto* p : c.parameters) EXPECT_GE(ctl->parameterIndex(p), 0) << c.path << " " << p;
    for (auto* s : c.states) EXPECT_GE(ctl->stateIndex(0, s), 0) << c.path << " " << s;
  }
}

// Seated poses are entered by cross-fade, not by the "Sit" bool, so nothing but "Move" can take
// an NPC out of one when it walks off without a reset.
TEST(Animator, npc_in_a_seated_pose_walks_off_when_it_starts_moving) {
  for (const char* seat : {"Class_Sleeping", "Class_Listening", "Class_LookingAtWindowToLeft", "Class_LookingAtWindowToRight",
                           "Class_ReadingBook", "Class_WritingText", "SitCrossLegPhone"}) {
    SCOPED_TRACE(seat);
    TestWorld w;
    auto* anim = w.make("Npc")->addComponent<Animator>();
    ASSERT_TRUE(anim->loadController("Animators/NPC"));
    anim->crossFadeInFixedTime(seat, 0.4f);
    w.step(60);
    ASSERT_TRUE(anim->currentState().isName(seat));
    anim->setBool("Move", true);
    w.step(30);
    EXPECT_TRUE(anim->currentState().isName("Walk"));
  }
}

// The game's own data: an NPC putting its phone away lowers the arm and head over the fade and
// ends on the base layer's idle pose, with no jump when the fade completes.
TEST(Animator, npc_putting_the_phone_away_lowers_the_arm_smoothly_onto_the_idle_pose) {
  TestWorld w;
  GameObject* npc = w.make("Npc");
  auto* anim = npc->addComponent<Animator>();
  ASSERT_TRUE(anim->loadController("Animators/NPC"));
  auto lib = AnimationClipLibrary::load(w.engine.resources(), "AnimationClips/Humanoid");
  ASSERT_TRUE(lib);
  anim->setClipLibrary(lib);
  const BoneClip* phone = lib->find("PhoneInHand");
  const BoneClip* idle = lib->find("Idle");
  ASSERT_TRUE(phone && idle);
  Transform* root = &w.make("Root", &npc->transform())->transform();
  std::vector<Transform*> bones;
  for (const auto& t : phone->tracks) bones.push_back(&w.make(t.bone, root)->transform());
  anim->setBool("PhoneEquipped", true);
  w.step(60);
  anim->setBool("PhoneEquipped", false);
  std::vector<Quat> last;
  for (auto* b : bones) last.push_back(b->localRotation());
  float worst = 0;
  for (int f = 0; f < 40; ++f) {
    w.step();
    for (std::size_t i = 0; i < bones.size(); ++i) {
      worst = std::max(worst, Quat::angle(last[i], bones[i]->localRotation()));
      last[i] = bones[i]->localRotation();
    }
  }
  EXPECT_LT(worst, kSmoothStep);
  ASSERT_FALSE(anim->isInTransition(1));
  auto base = anim->currentState(0);
  float t = static_cast<float>(std::fmod(base.time / base.length * idle->length, static_cast<double>(idle->length)));
  for (std::size_t i = 0; i < bones.size(); ++i)
    for (const auto& track : idle->tracks) {
      if (track.bone == phone->tracks[i].bone) {
        EXPECT_LT(Quat::angle(bones[i]->localRotation(), track.sample(t)), 0.5f) << track.bone;
      }
    }
}

TEST(Animator, player_throw_releases_and_ends_through_its_events_on_the_throw_layer) {
  TestWorld w;
  GameObject* model = w.make("PlayerModel");
  auto* anim = model->addComponent<Animator>();
  ASSERT_TRUE(anim->loadController("Animators/Player"));
  auto* rec = model->addComponent<Recorder>();
  rec->anim = anim;
  rec->layer = 8;
  rec->listen("ThrowItemAction");
  // As the tool slots do it: the end event puts the layer's weight back to 0.
  rec->bindMessage("ThrowItemActionEnd", [&](const MessageArg&) {
    rec->hits.push_back({"ThrowItemActionEnd", {}, 0, ""});
    anim->setLayerWeight(8, 0);
  });
  w.engine.setTimeScale(0.2f);  // the throw also ends under a knock-out's slow motion
  anim->setLayerWeight(8, 1);
  anim->setTrigger("ThrowItem");
  w.step(static_cast<int>(1.5 / (TestWorld::kDt * 0.2)));
  EXPECT_EQ(rec->count("ThrowItemAction"), 1);
  EXPECT_EQ(rec->count("ThrowItemActionEnd"), 1);
  EXPECT_FLOAT_EQ(anim->layerWeight(8), 0.0f);
  EXPECT_TRUE(anim->currentState(8).isName("Empty"));
}

TEST(Animator, an_event_on_a_frame_boundary_fires_once) {
  AnimatorWorld a;
  a.anim->play("Throw");
  // Quarter-second frames land exactly on the release (0.5) and the end (1.0).
  a.w.engine.stepFrames(4, 0.25);
  EXPECT_EQ(a.rec->count("ThrowBegin"), 1);
  EXPECT_EQ(a.rec->count("ThrowItemAction"), 1);
  EXPECT_EQ(a.rec->count("ThrowItemActionEnd"), 1);
  a.anim->setBool("MoveBool", true);
  a.anim->play("Walk");
  a.w.engine.stepFrames(8, 0.25);  // loops of 0.5 s: the start lands on every second frame
  EXPECT_EQ(a.rec->count("WalkStart"), 5);
  EXPECT_EQ(a.rec->count("StepSound"), 4);
}

TEST(Animator, pose_hook_sees_each_frame_the_clip_and_time_it_should_pose) {
  AnimatorWorld a;
  std::vector<std::pair<std::string, double>> seen;
  a.anim->setPoseHook([&](Animator& an) { seen.emplace_back(an.currentState().clip, an.currentState().time); });
  a.anim->play("Throw");
  a.w.engine.stepFrames(2, 0.25);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].first, "Throw");
  EXPECT_DOUBLE_EQ(seen[1].second, 0.5);
}

TEST(Animator, swapping_the_controller_inside_the_frame_keeps_the_events_already_due) {
  AnimatorWorld a;  // the animator holds the only reference to its controller
  int calls = 0;
  a.anim->setPoseHook([&](Animator& an) {
    if (++calls == 2) an.setController(AnimatorController::fromJson(controllerJson(), "Again"));
  });
  a.anim->play("Throw");
  a.w.engine.stepFrames(2, 0.25);  // the second frame passes the release, then swaps
  EXPECT_EQ(a.rec->count("ThrowItemAction"), 1);
  EXPECT_TRUE(a.anim->currentState().isName("Idle"));
}

// The doors of a school each load the same controller: they share one copy, while the data it
// came from stays loaded. Once the assets are released, the next load reads the data again
// and the animators already playing keep theirs.
TEST(Animator, animators_loading_one_controller_share_it_until_the_assets_are_released) {
  TestWorld w{"shared-controllers"};
  auto animatorOn = [&](const char* name) { return w.make(name)->addComponent<Animator>(); };
  Animator* first = animatorOn("DoorA");
  Animator* second = animatorOn("DoorB");
  Animator* other = animatorOn("Policeman");
  ASSERT_TRUE(first->loadController("Doors/Animator"));
  ASSERT_TRUE(second->loadController("Doors/Animator"));
  ASSERT_TRUE(other->loadController("Animators/Policeman"));
  EXPECT_EQ(first->controller(), second->controller());
  EXPECT_NE(first->controller(), other->controller());

  const auto before = first->controller();
  w.engine.resources().unloadUnusedAssets();
  Animator* later = animatorOn("DoorC");
  ASSERT_TRUE(later->loadController("Doors/Animator"));
  EXPECT_NE(later->controller(), before);
  EXPECT_EQ(first->controller(), before);
  EXPECT_EQ(second->controller(), before);
  EXPECT_EQ(later->controller()->layers().size(), before->layers().size());
}

// A track sampled with a remembered key gives what the search from the first key gives, bit for
// bit, whatever the remembered key says: last frame's span, the next, a span behind (a loop
// came round), keys sharing a time, or a key past the end.
TEST(BoneTrack, sampling_from_any_remembered_key_gives_the_bits_of_a_fresh_search) {
  BoneTrack track;
  track.bone = "Arm";
  const float times[] = {0.0f, 0.25f, 0.5f, 0.5f, 0.9f, 1.4f, 2.0f};
  for (std::size_t i = 0; i < std::size(times); ++i)
    track.keys.push_back({times[i], Quat::euler(10.0f * static_cast<float>(i), 35.0f * static_cast<float>(i), -20.0f * static_cast<float>(i))});
  auto bits = [](const Quat& q) {
    std::uint32_t b[4];
    std::memcpy(b, &q, sizeof b);
    return std::vector<std::uint32_t>(b, b + 4);
  };
  for (bool prepared : {false, true}) {
    if (prepared) track.prepare();
    else track.spans.clear();
    for (float t = -0.1f; t < 2.2f; t += 0.037f)
      for (float at : {t, 0.5f, std::nextafter(0.5f, 0.0f), 0.25f, 2.0f}) {
        const auto want = bits(track.sample(at));
        for (std::uint16_t start : {0, 1, 2, 3, 4, 5, 6, 7, 9, 0xffff}) {
          std::uint16_t key = start;
          EXPECT_EQ(bits(track.sample(at, key)), want) << "time " << at << " from key " << start << (prepared ? " with spans" : "");
          // What it keeps is a key that starts the span the time falls in.
          if (at > 0 && at < 2.0f) EXPECT_TRUE(track.keys[key].time <= at && at < track.keys[key + 1u].time) << at;
        }
      }
  }
}
