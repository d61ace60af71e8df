/*
 * Checks what students see on a real first school day: a corpse, a classmate who dies, and an
 * openly armed player. The fixture starts the day, replaces the witness service with a recorder
 * and steps once. Each sighting test then picks a student with a clear view ahead, places
 * something there, steps the world and searches the recorder for that student's reactions. Another
 * test checks that each NPC is linked to its vision volume and its arrow on the HUD.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NPCColliderScript.h"
#include "platform/core/Engine.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "player/InteractionScript.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/DetectionArrow.h"

namespace {

using Kind = SightReaction;

struct SchoolSight : ::testing::Test {
  hvtest::TestWorld w{"school-sight"};
  GameScript* hub = nullptr;
  std::shared_ptr<hvtest::RecordingWitnesses> seen = std::make_shared<hvtest::RecordingWitnesses>();

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr);
    // The recorder gets its engine before it is installed and before the first step, so a reaction
    // in that step already finds it complete.
    seen->engine = &w.engine;
    GameServices::of(w.engine).witnesses = seen;
    w.step();
  }
  // A student that sees, from its eyes, the spot `ahead` metres in front of it.
  Interactable* studentSeeing(float ahead) {
    // Takes the first student in list order that passes, skipping teachers, NPCs without sight and
    // references no longer live. The result can be null, so callers assert on it. It holds for the
    // present moment only, as the student may walk on.
    for (auto& r : hub->listofnpcs) {
      Interactable* n = r.live();
      NPCColliderScript* s = n ? n->sightCollider.live() : nullptr;
      if (!s || n->isATeacher || n->disableVision) continue;
      if (s->CheckIfTargetVectorVisible(n->transform().position() + n->transform().forward() * ahead)) return n;
    }
    return nullptr;
  }
};

TEST_F(SchoolSight, every_npc_of_the_day_has_eyes_a_vision_volume_and_its_arrow_on_the_hud) {
  hv::GameObject* parent = hub->detectionArrowParent.live();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->transform().parent(), &w.engine.find("Canvas")->transform());
  ASSERT_FALSE(hub->listofnpcs.empty());
  for (auto& r : hub->listofnpcs) {
    Interactable* n = r.live();
    if (!n) continue;
    SCOPED_TRACE(n->npc->npcName);
    ASSERT_TRUE(n->sightCollider.alive());
    EXPECT_EQ(n->shape->layer(), hv::Layers::kNPCSight);
    EXPECT_NE(n->transform().find("EyesPositionTransform"), nullptr);
    // The arrow is reached through the sight collider, so the name and parent checks below prove
    // that each NPC has its own arrow and that it hangs under the shared HUD parent.
    DetectionArrow* arrow = n->sightCollider->detectionArrow.live();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->gameObject().name(), n->npc->npcName + "'s DA");
    EXPECT_EQ(arrow->transform().parent(), &parent->transform());
    EXPECT_FALSE(arrow->isActive);
  }
}

TEST_F(SchoolSight, a_student_notices_a_body_lying_in_front_of_it) {
  Interactable* student = studentSeeing(4);
  ASSERT_NE(student, nullptr);
  hv::GameObject* hips = w.make("Hips");
  hips->setTag("Corpse");
  hips->setLayer(hv::Layers::kCorpse);
  hips->transform().setPosition(student->transform().position() + student->transform().forward() * 4 + hv::Vec3{0, 0.2f, 0});
  // With its centre 0.2 m up and a radius of 0.2 m, the sphere rests on the student's ground level
  // and reaches 0.4 m high, like something lying down.
  hips->addComponent<hv::SphereCollider>()->radius = 0.2f;
  auto* props = hips->addComponent<CorpsePropertiesScript>();
  props->bodyState = CorpsePropertiesScript::BodyState::Dead;
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(w.engine);
  ASSERT_NE(registry, nullptr);
  // The body is registered by hand because it was built from parts and did not come from a dying
  // NPC.
  registry->AddCorpse(*props);
  w.step(20);  // more than one pass
  bool noticed = false;
  // Kind and object must both match, so a notice of something else does not count.
  for (const auto& r : seen->of(student)) noticed |= r.kind == Kind::OnCorpseNotice && r.finding == hips;
  EXPECT_TRUE(noticed);
}

TEST_F(SchoolSight, a_student_notices_a_classmate_who_died_in_front_of_it) {
  Interactable* witness = studentSeeing(4);
  ASSERT_NE(witness, nullptr);
  Interactable* victim = nullptr;
  // There is no break, so the last suitable student in the list becomes the victim; the witness
  // and teachers are passed over.
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && n != witness && !n->isATeacher) victim = n;
  ASSERT_NE(victim, nullptr);
  victim->transform().setPosition(witness->transform().position() + witness->transform().forward() * 4);
  // Brings the physics world up to date with the moved transform before the next step works with
  // it.
  hv::PhysicsWorld::of(w.engine)->syncTransforms();
  w.step();  // the model's pose follows the move before the body takes it over
  victim->Die();
  w.step(30);
  bool noticed = false;
  // The finding is recognised by its tag, since the object reported need not be the victim's root
  // object.
  for (const auto& r : seen->of(witness))
    noticed |= r.kind == Kind::OnCorpseNotice && r.finding && r.finding->compareTag("Corpse");
  EXPECT_TRUE(noticed);
}

TEST_F(SchoolSight, a_visibly_armed_player_in_front_of_a_student_fills_its_arrow_until_it_reacts) {
  Interactable* student = studentSeeing(3);
  ASSERT_NE(student, nullptr);
  InteractionScript* hands = InteractionScript::Singleton(w.engine);
  ASSERT_NE(hands, nullptr);
  DetectionArrow* arrow = student->sightCollider->detectionArrow.live();
  ASSERT_NE(arrow, nullptr);
  bool shown = false;
  float longest = 0;
  // Stops at the student's first reaction, or after 180 frames without one. The arrow is sampled
  // in each frame, because it may already have changed by the time the loop ends.
  for (int i = 0; i < 60 * 3 && seen->of(student).empty(); ++i) {
    // Held in front of the student as it walks, with a knife out.
    hands->transform().setPosition(student->transform().position() + student->transform().forward() * 3);
    hands->isHoldingAWeapon = hands->isHoldingAVisiblyHarmfulWeapon = true;
    hv::PhysicsWorld::of(w.engine)->syncTransforms();
    w.step();
    shown |= arrow->isActive;
    longest = std::max(longest, arrow->arrowTransform->transform().localScale().y);
  }
  // Must come before front(), which is undefined on an empty list.
  ASSERT_FALSE(seen->of(student).empty());
  EXPECT_EQ(seen->of(student).front().kind, Kind::OnPlayerArmed);
  EXPECT_TRUE(shown);
  // The greatest length seen has to exceed the resting one, which shows that the arrow filled up
  // and did not merely appear.
  EXPECT_GT(longest, DetectionArrow::kRestScale.y);
  EXPECT_EQ(arrow->reactionsStarted, 1);
}

}  // namespace
