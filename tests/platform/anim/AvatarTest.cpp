/*
 * Steps small scenes frame by frame and checks what the avatar components leave behind: blend
 * shape weights on a face, the turn of a head, the bend of a hair chain. Each test builds its own
 * TestWorld, so nothing carries over from one to the next. Frame counts stand for time, 60 to the
 * second. Most changes are made between steps and read after the next one, but switching the hair
 * off must show at once.
 */
#include <gtest/gtest.h>

#include "platform/anim/AvatarBlinker.h"
#include "platform/anim/AvatarLookAtHead.h"
#include "platform/anim/BlendShapeProxy.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/anim/SpringBoneHair.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

TEST(BlendShapeProxy, presets_are_clamped_and_a_zero_weight_removes_them) {
  TestWorld w;
  auto* face = w.make("Face")->addComponent<BlendShapeProxy>();
  face->setValue(BlendShapeProxy::kFun, 1.4f);
  EXPECT_FLOAT_EQ(face->value("Fun"), 1.0f);
  // Writing zero drops the entry instead of storing it, so values() ends empty while value() still
  // reads 0 for the absent name.
  face->setValue("Fun", 0);
  EXPECT_FLOAT_EQ(face->value("Fun"), 0.0f);
  EXPECT_TRUE(face->values().empty());
}

TEST(AvatarBlinker, blinks_on_its_timer_in_scaled_time_and_stops_when_switched_off) {
  TestWorld w;
  GameObject* model = w.make("Model");
  auto* face = w.make("Face", &model->transform())->addComponent<BlendShapeProxy>();
  auto* blink = model->addComponent<AvatarBlinker>();
  blink->setTiming({2.0f, 2.0f, 0.06f, 0.04f, 0.1f});
  w.step(1);
  // Cycles of 2 s open and 0.2 s of blinking: blinks begin at 2.0, 4.2, 6.4 and 8.6 s.
  float maxClosed = 0;
  int closedFrames = 0;
  // 600 frames are 10 s. The fifth blink would begin at 10.8 s, so the count of four has slack on
  // both sides and does not hang on a single frame.
  for (int i = 0; i < 600; ++i) {
    w.step();
    maxClosed = std::max(maxClosed, face->value(BlendShapeProxy::kBlink));
    closedFrames += blink->phase() == AvatarBlinker::Phase::Closed;
  }
  EXPECT_EQ(blink->blinkCount(), 4);
  EXPECT_FLOAT_EQ(maxClosed, 1.0f);
  // The eyes stay closed for 0.04 s, about 2.4 frames, so each of the four blinks must be seen
  // closed in at least one frame.
  EXPECT_GE(closedFrames, 4);
  w.engine.setTimeScale(0);
  w.step(600);
  EXPECT_EQ(blink->blinkCount(), 4);
  w.engine.setTimeScale(1);
  // Switching off has to do more than stop the counter: the weight must read zero too, or the face
  // could be left with its eyes partly shut.
  blink->setBlinking(false);
  w.step(600);
  EXPECT_EQ(blink->blinkCount(), 4);
  EXPECT_FLOAT_EQ(face->value(BlendShapeProxy::kBlink), 0.0f);
}

// The blinker leaves a face alone while it holds the blinker's last write, so each way the face
// can change between two frames must bring the blink back on it. The eyes here close at once
// and stay closed, so every frame the blinker has the same weight to show.
TEST(AvatarBlinker, a_face_changed_between_frames_shows_the_blink_again_on_the_next) {
  // The lambdas below capture nothing, which lets them convert to the plain function pointer held
  // here. All they need comes in through the parameters.
  struct Case {
    const char* what;
    // Changes the face, and returns the one that should show the blink after the next frame.
    BlendShapeProxy* (*change)(TestWorld& w, GameObject* model, BlendShapeProxy* face, AvatarBlinker* blink);
  };
  const Case cases[] = {
      {"nothing changed", [](TestWorld&, GameObject*, BlendShapeProxy* f, AvatarBlinker*) { return f; }},
      {"other code opened the eyes", [](TestWorld&, GameObject*, BlendShapeProxy* f, AvatarBlinker*) {
         f->setValue(BlendShapeProxy::kBlink, 0);
         return f;
       }},
      {"other code half opened them", [](TestWorld&, GameObject*, BlendShapeProxy* f, AvatarBlinker*) {
         f->setValue(BlendShapeProxy::kBlink, 0.3f);
         return f;
       }},
      {"the face was cleared", [](TestWorld&, GameObject*, BlendShapeProxy* f, AvatarBlinker*) {
         f->clear();
         return f;
       }},
      {"another face was given", [](TestWorld& w, GameObject* model, BlendShapeProxy*, AvatarBlinker* b) {
         auto* other = w.make("Other", &model->transform())->addComponent<BlendShapeProxy>();
         b->setFace(other);
         return other;
       }},
      {"the face's object was made again", [](TestWorld& w, GameObject* model, BlendShapeProxy* f, AvatarBlinker*) {
         w.engine.destroy(&f->gameObject());
         // A frame runs between destroying the old face and adding the new one. After that f must
         // not be used, which is why the case returns the new component.
         w.step();
         return w.make("Face", &model->transform())->addComponent<BlendShapeProxy>();
       }},
      {"the face alone was made again", [](TestWorld& w, GameObject*, BlendShapeProxy* f, AvatarBlinker*) {
         // The owner is fetched before the destroy, because f can't be asked for it afterwards.
         GameObject* at = &f->gameObject();
         w.engine.destroy(f);
         w.step();
         return at->addComponent<BlendShapeProxy>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    GameObject* model = w.make("Model");
    auto* face = w.make("Face", &model->transform())->addComponent<BlendShapeProxy>();
    auto* blink = model->addComponent<AvatarBlinker>();
    // No wait, no closing time and a 100 s hold: three frames are enough to reach Closed, and the
    // few frames of a case can't leave it.
    blink->setTiming({0.0f, 0.0f, 0.0f, 100.0f, 0.0f});
    w.step(3);
    // These two are ASSERTs because a case proves nothing unless the blink was already on the face
    // before the change.
    ASSERT_EQ(blink->phase(), AvatarBlinker::Phase::Closed);
    ASSERT_FLOAT_EQ(face->value(BlendShapeProxy::kBlink), 1.0f);
    BlendShapeProxy* shows = c.change(w, model, face, blink);
    w.step();
    // Read from the returned face, since in some cases the first one has been replaced or no
    // longer exists.
    EXPECT_FLOAT_EQ(shows->value(BlendShapeProxy::kBlink), 1.0f);
  }
}

namespace {
// Members are initialised in the order they are declared, so the world comes first and each parent
// exists before its child. The neck at 1.5 and the head 0.1 above it put the head at 1.6, the
// height of the targets in the test, so only sideways turning is asked for.
struct HeadRig {
  TestWorld w;
  GameObject* model = w.make("Model");
  GameObject* neck = w.make(hv::humanoid::kNeck, &model->transform());
  GameObject* head = w.make(hv::humanoid::kHead, &neck->transform());
  GameObject* target = w.make("Target");
  AvatarLookAtHead* look = model->addComponent<AvatarLookAtHead>();
  HeadRig() {
    neck->transform().setLocalPosition({0, 1.5f, 0});
    head->transform().setLocalPosition({0, 0.1f, 0});
  }
  float yaw() const { return (head->transform().rotation() * Vec3::forward()).x; }
};
}  // namespace

TEST(AvatarLookAtHead, head_turns_toward_the_target_by_its_weight_without_drifting) {
  HeadRig r;
  r.target->transform().setPosition({1, 1.6f, 1});  // 45 degrees to the right
  r.look->setTarget(&r.target->transform());
  r.w.step();
  Vec3 fwd = r.head->transform().rotation() * Vec3::forward();
  EXPECT_NEAR(Vec3::angle(fwd, Vec3{1, 0, 1}), 0.0f, 0.5f);
  r.look->setWeight(0.5f);
  r.w.step(10);  // the same half turn every frame, not a creep toward the full one
  fwd = r.head->transform().rotation() * Vec3::forward();
  // Half of 45 degrees is 22.5. If each frame blended on from the last result, ten frames would
  // give 45 × (1 − 0.5^10), about 44.96.
  EXPECT_NEAR(Vec3::angle(fwd, Vec3::forward()), 22.5f, 0.5f);
  r.target->transform().setPosition({0, 1.6f, -1});  // behind: held at the yaw limit
  r.look->setWeight(1);
  r.look->setLimits(70, 40);
  r.w.step();
  fwd = r.head->transform().rotation() * Vec3::forward();
  // The target is 180 degrees away, so either side is an equally good turn. The unsigned angle
  // accepts both.
  EXPECT_NEAR(Vec3::angle(fwd, Vec3::forward()), 70.0f, 0.5f);
  r.look->setTarget(nullptr);  // released: back to the pose the head had
  r.w.step();
  EXPECT_NEAR(Quat::angle(r.head->transform().localRotation(), Quat::identity()), 0.0f, 0.01f);
}

namespace {
// Three bones hang in a line under HairRoot, each 0.1 below the one before. The gravity strength
// in the settings is zero, so only the body's movement bends the hair.
struct HairRig {
  TestWorld w;
  GameObject* body = w.make("Body");
  GameObject* root = w.make("HairRoot", &body->transform());
  std::vector<GameObject*> chain;
  SpringBoneHair* hair = body->addComponent<SpringBoneHair>();
  HairRig() {
    Transform* parent = &root->transform();
    for (int i = 0; i < 3; ++i) {
      GameObject* b = w.make("Hair" + std::to_string(i), parent);
      b->transform().setLocalPosition({0, -0.1f, 0});
      chain.push_back(b);
      parent = &b->transform();
    }
    hair->addRoot(&root->transform());
    hair->setSettings({2.0f, 0.3f, {0, -1, 0}, 0.0f, 0.07f});
  }
  // A quick sideways swing of the body over `frames` frames.
  void swing(int frames) {
    for (int i = 0; i < frames; ++i) {
      body->transform().translate({0.05f, 0, 0});
      w.step();
    }
  }
};
}  // namespace

TEST(SpringBoneHair, hair_lags_a_moving_body_and_settles_back_at_rest) {
  HairRig r;
  r.w.step();
  // Four transforms stand in the chain, HairRoot and three hairs, but they make three joints.
  EXPECT_EQ(r.hair->jointCount(), 3u);
  r.swing(10);
  EXPECT_GT(r.hair->maxAngleFromRest(), 5.0f);
  r.w.step(300);
  EXPECT_LT(r.hair->maxAngleFromRest(), 0.5f);
}

TEST(SpringBoneHair, switched_off_hair_goes_back_to_rest_and_stays_there) {
  HairRig r;
  r.w.step();
  r.swing(5);
  ASSERT_GT(r.hair->maxAngleFromRest(), 1.0f);
  r.hair->setEnabled(false);
  // No frame is stepped between switching off and this check, so setEnabled(false) itself must put
  // the bones back.
  EXPECT_FLOAT_EQ(r.hair->maxAngleFromRest(), 0.0f);
  r.swing(10);
  EXPECT_FLOAT_EQ(r.hair->maxAngleFromRest(), 0.0f);
  // The body moved 10 × 0.05 = 0.5 units while the hair was off, so the hair is set up again at
  // the new place before it is switched on.
  r.hair->setup();
  r.hair->setEnabled(true);
  r.w.step();  // set up afresh where the body now stands: no leftover swing
  EXPECT_LT(r.hair->maxAngleFromRest(), 0.5f);
}

TEST(SpringBoneHair, gravity_bends_the_hair_to_a_steady_sag) {
  HairRig r;
  r.hair->setSettings({1.0f, 0.4f, {1, 0, 0}, 0.5f, 0.07f});  // a side wind
  r.w.step(300);
  float a = r.hair->maxAngleFromRest();
  // One more frame must change the angle by no more than 0.01 degrees, which tells a settled sag
  // from hair that is still swinging through a large angle.
  r.w.step();
  EXPECT_GT(a, 5.0f);
  EXPECT_NEAR(r.hair->maxAngleFromRest(), a, 0.01f);
}
