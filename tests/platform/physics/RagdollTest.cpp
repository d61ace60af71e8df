/*
 * Builds stick figures from named bones, turns them into ragdolls and checks their structure,
 * their fall and the ways of moving a pose between figures. Ragdoll::build works on a finished
 * hierarchy, so each test makes the figure first. Poses are compared bone by bone in world space,
 * which makes a figure's starting place matter. The later tests save a pose and set it on another
 * body, copy one from a model, and build from an incomplete skeleton.
 */
#include <gtest/gtest.h>

#include "platform/anim/HumanoidBones.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Ragdoll.h"
#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;
using namespace hvtest;

namespace {

// A stick figure with the humanoid bone names, standing at `at`, plus a bone the ragdoll
// does not use.
GameObject* makeFigure(TestWorld& w, const std::string& name, const Vec3& at) {
  GameObject* root = w.make(name);
  root->transform().setPosition(at);
  GameObject* rig = w.make("Root", &root->transform());
  // Offsets are relative to the parent bone, so heights add up along the chain: the head sits 0.1
  // + 0.12 + 0.12 + 0.15 + 0.08 = 0.57 m above the hips.
  auto bone = [&](GameObject* parent, const char* n, Vec3 local) {
    GameObject* g = w.make(n, &parent->transform());
    g->transform().setLocalPosition(local);
    return g;
  };
  GameObject* hips = bone(rig, hv::humanoid::kHips, {0, 1.0f, 0});
  GameObject* rul = bone(hips, hv::humanoid::kRightUpperLeg, {-0.1f, -0.05f, 0});
  bone(rul, hv::humanoid::kRightLowerLeg, {0, -0.45f, 0});
  GameObject* lul = bone(hips, hv::humanoid::kLeftUpperLeg, {0.1f, -0.05f, 0});
  bone(lul, hv::humanoid::kLeftLowerLeg, {0, -0.45f, 0});
  GameObject* spine = bone(hips, hv::humanoid::kSpine, {0, 0.1f, 0});
  GameObject* chest = bone(spine, hv::humanoid::kChest, {0, 0.12f, 0});
  GameObject* upper = bone(chest, hv::humanoid::kUpperChest, {0, 0.12f, 0});
  GameObject* neck = bone(upper, hv::humanoid::kNeck, {0, 0.15f, 0});
  bone(neck, hv::humanoid::kHead, {0, 0.08f, 0});
  GameObject* ls = bone(upper, hv::humanoid::kLeftShoulder, {0.05f, 0.1f, 0});
  GameObject* lua = bone(ls, hv::humanoid::kLeftUpperArm, {0.1f, 0, 0});
  bone(lua, hv::humanoid::kLeftLowerArm, {0.25f, 0, 0});
  GameObject* rs = bone(upper, hv::humanoid::kRightShoulder, {-0.05f, 0.1f, 0});
  GameObject* rua = bone(rs, hv::humanoid::kRightUpperArm, {-0.1f, 0, 0});
  GameObject* rla = bone(rua, hv::humanoid::kRightLowerArm, {-0.25f, 0, 0});
  // The end of the longest chain, used to check that a copied pose carries right through to it.
  bone(rla, hv::humanoid::kRightHand, {-0.2f, 0, 0});
  return root;
}

// Returns the worst single bone, not a sum, so one stray limb cannot hide among good ones.
// Rotation is scaled to compare with metres: an angle of 1 weighs as much as 0.01 m.
float poseDistance(const RagdollPose& a, const RagdollPose& b) {
  float worst = 0;
  for (int i = 0; i < kRagdollBoneCount; ++i) {
    worst = std::max(worst, Vec3::distance(a[i].position, b[i].position));
    worst = std::max(worst, Quat::angle(a[i].rotation, b[i].rotation) * 0.01f);
  }
  return worst;
}

float positionDistance(const RagdollPose& a, const RagdollPose& b) {
  float worst = 0;
  for (int i = 0; i < kRagdollBoneCount; ++i) worst = std::max(worst, Vec3::distance(a[i].position, b[i].position));
  return worst;
}

}  // namespace

TEST(PhysicsRagdoll, building_gives_every_bone_a_body_and_every_bone_but_the_hips_a_joint) {
  TestWorld w("physics-ragdoll-build");
  GameObject* fig = makeFigure(w, "Body", {0, 0, 0});
  Ragdoll* rd = Ragdoll::build(*fig);
  ASSERT_NE(rd, nullptr);
  for (int i = 0; i < kRagdollBoneCount; ++i) {
    auto b = static_cast<HumanBone>(i);
    // ASSERT stops the test here, because the lines below dereference this bone. The path in the
    // message tells which one is missing.
    ASSERT_NE(rd->bone(b), nullptr) << hv::humanoid::bonePath(b);
    EXPECT_NE(rd->body(b), nullptr) << hv::humanoid::bonePath(b);
    EXPECT_NE(rd->bone(b)->gameObject().getComponent<Collider>(), nullptr);
    EXPECT_EQ(rd->bone(b)->gameObject().getComponent<CharacterJoint>() != nullptr, b != HumanBone::Hips);
  }
  EXPECT_EQ(rd->bone(HumanBone::Head)->gameObject().name(), hv::humanoid::kHead);
}

TEST(PhysicsRagdoll, collapses_onto_the_floor_in_one_piece) {
  TestWorld w("physics-ragdoll-fall");
  addBox(w, "floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* fig = makeFigure(w, "Body", {0, 0.2f, 0});
  Ragdoll* rd = Ragdoll::build(*fig);
  // The figure is built flat in the plane z = 0, so this push gives it a clear direction to
  // topple.
  rd->body(HumanBone::Chest)->setVelocity({0, 0, 1});
  w.step(240);
  Vec3 hips = rd->bone(HumanBone::Hips)->position();
  Vec3 head = rd->bone(HumanBone::Head)->position();
  // The hips start at 1.2 m and the head at 1.77 m, so these limits are met only after a real
  // collapse. The lower limit allows 5 cm of sinking into the floor, whose top is at y = 0.
  EXPECT_LT(hips.y, 0.5f);
  EXPECT_GT(hips.y, -0.05f);
  EXPECT_LT(head.y, 0.6f);
  // The joints hold: the head stays about as far from the hips as it was standing.
  EXPECT_NEAR(Vec3::distance(hips, head), 0.57f, 0.15f);
}

TEST(PhysicsRagdoll, a_saved_pose_set_back_stays_where_it_was_put) {
  TestWorld w("physics-ragdoll-pose");
  addBox(w, "floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* fig = makeFigure(w, "Body", {0, 0.2f, 0});
  Ragdoll* rd = Ragdoll::build(*fig);
  w.step(200);
  // Held in a local pose, so it remains usable after the figure it came from is destroyed on the
  // next line. With that figure gone, its bodies cannot push the copy away from the same spot.
  RagdollPose saved = rd->worldPose();
  w.engine.destroy(fig);

  // A fresh body at the origin takes the saved pose, as a loaded game does.
  GameObject* copy = makeFigure(w, "Copy", {5, 1, 5});
  Ragdoll* rd2 = Ragdoll::build(*copy);
  // Lets the new bodies enter the simulation at their old place first, so setting the pose has to
  // move running bodies as well as bones.
  w.step(2);
  copy->transform().setPosition({0, 0, 0});
  rd2->setWorldPose(saved);
  // Read back before any step, so this tests the assignment alone, rotations included.
  EXPECT_LT(poseDistance(rd2->worldPose(), saved), 1e-4f);
  // The bodies were moved with their bones: resting on the floor, the pose barely changes.
  w.step(30);
  // (Slender bones may still roll about their own length as the body settles.)
  EXPECT_LT(positionDistance(rd2->worldPose(), saved), 0.05f);
}

TEST(PhysicsRagdoll, pose_is_copied_from_an_animated_model_by_name_and_by_child_index) {
  TestWorld w("physics-ragdoll-copy");
  GameObject* model = makeFigure(w, "Model", {2, 0, 0});
  // Bending the spine moves the head and arms, so a copy that merely shifted the figure would not
  // match.
  model->transform().find(hv::humanoid::kSpinePath)->setLocalRotation(Quat::euler(30, 0, 0));
  GameObject* fig = makeFigure(w, "Body", {0, 0, 0});
  Ragdoll* rd = Ragdoll::build(*fig);
  rd->setKinematic(true);
  // The second argument does not offset the pose: the head is expected exactly at the model's
  // head, not 2 m along Z from it.
  rd->copyPoseFrom(model->transform(), {0, 0, 2});
  Transform* src = model->transform().find(hv::humanoid::bonePath(HumanBone::Head));
  EXPECT_LT(Vec3::distance(rd->bone(HumanBone::Head)->position(), src->position()), 1e-4f);

  GameObject* other = makeFigure(w, "Other", {-3, 0, 0});
  // Matching by child index needs both hierarchies to list their children in the same order, which
  // holds as makeFigure built both. The figures start 5 m apart, so equal world positions for the
  // hands mean the placement was carried over along with the bend.
  Ragdoll::copyPoseByIndex(model->transform(), other->transform());
  Transform* hand = other->transform().find(hv::humanoid::kRightHandPath);
  Transform* srcHand = model->transform().find(hv::humanoid::kRightHandPath);
  ASSERT_TRUE(hand && srcHand);
  EXPECT_LT(Vec3::distance(hand->position(), srcHand->position()), 1e-4f);
}

TEST(PhysicsRagdoll, a_hierarchy_missing_bones_still_builds_with_what_it_has) {
  TestWorld w("physics-ragdoll-partial");
  GameObject* root = w.make("Stub");
  GameObject* rig = w.make("Root", &root->transform());
  GameObject* hips = w.make(hv::humanoid::kHips, &rig->transform());
  GameObject* spine = w.make(hv::humanoid::kSpine, &hips->transform());
  spine->transform().setLocalPosition({0, 0.2f, 0});
  Ragdoll* rd = Ragdoll::build(*root);
  EXPECT_NE(rd->body(HumanBone::Hips), nullptr);
  EXPECT_NE(rd->body(HumanBone::Spine), nullptr);
  EXPECT_EQ(rd->body(HumanBone::Head), nullptr);
  RagdollPose p = rd->worldPose();
  // A bone that was not found still has an entry in the pose, filled with the root's position.
  EXPECT_EQ(p[static_cast<int>(HumanBone::Head)].position, root->transform().position());
  // No check follows: the partial ragdoll just has to get through the steps.
  w.step(5);
}
