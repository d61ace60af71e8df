// The shared humanoid clips against the animators that play them and the bones they move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimationClipLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/data/Resources.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// Each bone's path under "Root", parents first, as the clips key their tracks.
std::string belowRoot(const char* path) { return std::string(path).substr(std::string(humanoid::kRoot).size() + 1); }
const std::vector<std::string> kBonePaths = [] {
  std::vector<std::string> paths;
  for (const auto& bone : humanoid::kAllBones)
    if (std::string_view(bone.path) != humanoid::kRoot) paths.push_back(belowRoot(bone.path));
  return paths;
}();

std::string leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::set<std::string> boneNames() {
  std::set<std::string> names;
  for (const auto& p : kBonePaths) names.insert(leaf(p));
  return names;
}

bool isLowerBody(const std::string& bone) {
  return bone == humanoid::kHips || bone.find("Leg") != std::string::npos || bone.find("Foot") != std::string::npos;
}

const BoneTrack* track(const BoneClip& clip, const std::string& bone) {
  for (const auto& t : clip.tracks)
    if (t.bone == bone) return &t;
  return nullptr;
}

Quat at(const BoneClip& clip, const std::string& bone, float time) {
  const BoneTrack* t = track(clip, bone);
  return t ? t->sample(time) : Quat::identity();
}

// Which way a limb that hangs straight down at rest points, in the hips' space.
Vec3 limb(const BoneClip& clip, std::initializer_list<const char*> chain, float time) {
  Quat q = Quat::identity();
  for (const char* b : chain) q = q * at(clip, b, time);
  return q * Vec3{0, -1, 0};
}

struct GameClips {
  TestWorld w{"clips"};
  std::shared_ptr<const AnimationClipLibrary> lib = AnimationClipLibrary::load(w.engine.resources(), "AnimationClips/Humanoid");
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;

  GameClips() {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(w.engine.resources().pathOf("data/Animators"))) {
      if (e.path().extension() != ".json") continue;
      std::string path = "Animators/" + e.path().stem().string();
      controllers[path] = AnimatorController::load(w.engine.resources(), path);
    }
  }
  const BoneClip& clip(const std::string& name) const {
    const BoneClip* c = lib ? lib->find(name) : nullptr;
    if (!c) throw std::runtime_error("no clip " + name);
    return *c;
  }
};

TEST(AnimationClips, every_state_of_every_game_animator_has_its_clip) {
  GameClips g;
  ASSERT_TRUE(g.lib);
  ASSERT_GE(g.controllers.size(), 2u);
  ASSERT_TRUE(g.controllers.count("Animators/Player"));
  ASSERT_TRUE(g.controllers.count("Animators/NPC"));
  for (const auto& [path, ctl] : g.controllers) {
    ASSERT_TRUE(ctl) << path;
    for (const auto& layer : ctl->layers())
      for (const auto& s : layer.states) EXPECT_TRUE(g.lib->find(s.clip)) << path << " layer " << layer.name << " state " << s.name;
  }
}

TEST(AnimationClips, every_track_names_a_humanoid_bone_and_keeps_its_keys_inside_the_clip) {
  GameClips g;
  ASSERT_TRUE(g.lib);
  const auto bones = boneNames();
  ASSERT_EQ(bones.size(), 20u);
  std::set<std::string> seen;
  for (const auto& [path, ctl] : g.controllers)
    for (const auto& layer : ctl->layers())
      for (const auto& s : layer.states) {
        const BoneClip* c = g.lib->find(s.clip);
        if (!c || !seen.insert(c->name).second) continue;
        for (const auto& t : c->tracks) {
          EXPECT_TRUE(bones.count(t.bone)) << c->name << " moves an unknown bone " << t.bone;
          EXPECT_GE(t.keys.front().time, 0.0f) << c->name << " " << t.bone;
          EXPECT_LE(t.keys.back().time, c->length + 1e-4f) << c->name << " " << t.bone;
        }
      }
}

// A full-body clip that left a bone out would leave that bone in the previous state's pose
// once a cross-fade ends (a sitting knee on a walking character); an upper-body layer that
// moved the legs would freeze a walk under it.
TEST(AnimationClips, base_states_pose_every_bone_and_upper_body_layers_leave_the_legs_alone) {
  GameClips g;
  ASSERT_TRUE(g.lib);
  const auto bones = boneNames();
  for (const auto& [path, ctl] : g.controllers)
    for (std::size_t l = 0; l < ctl->layers().size(); ++l)
      for (const auto& s : ctl->layers()[l].states) {
        const BoneClip* c = g.lib->find(s.clip);
        if (!c) continue;
        if (l == 0) {
          std::set<std::string> moved;
          for (const auto& t : c->tracks) moved.insert(t.bone);
          EXPECT_EQ(moved, bones) << path << " " << s.name;
        } else {
          for (const auto& t : c->tracks) EXPECT_FALSE(isLowerBody(t.bone)) << path << " layer " << l << " " << s.name << " moves " << t.bone;
        }
      }
}

TEST(AnimationClips, looping_states_start_and_end_on_the_same_pose) {
  GameClips g;
  ASSERT_TRUE(g.lib);
  int loops = 0;
  for (const auto& [path, ctl] : g.controllers)
    for (const auto& layer : ctl->layers())
      for (const auto& s : layer.states) {
        const BoneClip* c = g.lib->find(s.clip);
        if (!c || !s.loop) continue;
        ++loops;
        for (const auto& t : c->tracks)
          EXPECT_LT(Quat::angle(t.sample(0), t.sample(c->length)), 0.5f) << path << " " << s.name << " " << t.bone;
      }
  EXPECT_GT(loops, 30);
}

// How far the left foot is ahead of the right one, along +Z, in units of leg length.
float feetApart(const BoneClip& c, float time) {
  Vec3 l = limb(c, {humanoid::kLeftUpperLeg, humanoid::kLeftLowerLeg}, time) + limb(c, {humanoid::kLeftUpperLeg}, time);
  Vec3 r = limb(c, {humanoid::kRightUpperLeg, humanoid::kRightLowerLeg}, time) + limb(c, {humanoid::kRightUpperLeg}, time);
  return (l.z - r.z) * 0.5f;
}

TEST(AnimationClips, walking_swings_the_legs_against_each_other_and_each_arm_against_its_leg) {
  GameClips g;
  ASSERT_TRUE(g.lib);
  struct Case {
    const char* clip;
    bool armsSwing;
    bool legsAboutUpright;  // stride about the vertical, not about a crouch
  };
  for (const Case& c : {Case{"Walk", true, true}, Case{"Run", true, true}, Case{"CrouchWalk", true, false},
                        Case{"PullingCorpse", false, true}, Case{"CarryingCorpse", false, true}}) {
    const BoneClip& clip = g.clip(c.clip);
    for (float phase : {0.25f, 0.75f}) {
      float t = phase * clip.length;
      float sign = phase < 0.5f ? 1.0f : -1.0f;  // the left foot leads first
      Vec3 lLeg = limb(clip, {humanoid::kLeftUpperLeg}, t);
      Vec3 rLeg = limb(clip, {humanoid::kRightUpperLeg}, t);
      EXPECT_GT(sign * (lLeg.z - rLeg.z), 0.25f) << c.clip << " at " << phase;
      if (c.legsAboutUpright) {
        EXPECT_GT(sign * lLeg.z, 0.1f) << c.clip << " at " << phase;
        EXPECT_LT(sign * rLeg.z, -0.1f) << c.clip << " at " << phase;
      }
      if (c.armsSwing) {
        Vec3 lArm = limb(clip, {humanoid::kLeftUpperArm}, t);
        Vec3 rArm = limb(clip, {humanoid::kRightUpperArm}, t);
        EXPECT_LT(sign * (lArm.z - rArm.z), -0.1f) << c.clip << " arms at " << phase;
      }
    }
  }
  // A run reads as faster from afar: longer strides and a forward lean.
  const BoneClip& walk = g.clip("Walk");
  const BoneClip& run = g.clip("Run");
  EXPECT_GT(feetApart(run, run.length / 4), feetApart(walk, walk.length / 4) * 1.3f);
  EXPECT_GT(Quat::angle(at(run, humanoid::kSpine, 0), Quat::identity()), Quat::angle(at(walk, humanoid::kSpine, 0), Quat::identity()) + 5);
}

// The footstep sounds of the controllers are timed for the moments a foot lands, which in
// these cycles is when the feet are furthest apart.
TEST(AnimationClips, footstep_events_fall_where_the_feet_are_furthest_apart) {
  GameClips g;
  ASSERT_TRUE(g.lib);
  int steps = 0;
  for (const auto& [path, ctl] : g.controllers)
    for (const auto& s : ctl->layers()[0].states) {
      const BoneClip* c = g.lib->find(s.clip);
      if (!c) continue;
      float widest = 0;
      for (int i = 0; i < 64; ++i) widest = std::max(widest, std::fabs(feetApart(*c, c->length * i / 64.0f)));
      for (const auto& e : s.events) {
        if (e.function != "StepSound") continue;
        ++steps;
        float t = e.time / s.length * c->length;
        EXPECT_GT(std::fabs(feetApart(*c, t)), 0.85f * widest) << path << " " << s.name << " step at " << e.time;
      }
    }
  EXPECT_GE(steps, 8);
}

TEST(AnimationClips, seated_poses_bend_hips_and_knees_to_right_angles_and_crouches_bend_the_knees) {
  GameClips g;
  ASSERT_TRUE(g.lib);
  for (const char* name : {"Sitting", "Sit", "SitBroken", "EatingBento", "Class_Sleeping", "Class_Listening", "Class_LookingAtWindowToLeft",
                           "Class_LookingAtWindowToRight", "Class_ReadingBook", "Class_WritingText"}) {
    const BoneClip& c = g.clip(name);
    for (const char* side : {"L", "R"}) {
      const char* up = *side == 'L' ? humanoid::kLeftUpperLeg : humanoid::kRightUpperLeg;
      const char* low = *side == 'L' ? humanoid::kLeftLowerLeg : humanoid::kRightLowerLeg;
      Vec3 thigh = limb(c, {up}, 0);
      Vec3 shin = limb(c, {up, low}, 0);
      EXPECT_GT(thigh.z, 0.95f) << name << " " << side << " thigh points forward";
      EXPECT_LT(shin.y, -0.95f) << name << " " << side << " shin hangs down";
    }
  }
  for (const char* name : {"CrouchIdle", "CrouchWalk"}) {
    const BoneClip& c = g.clip(name);
    for (const char* knee : {humanoid::kLeftLowerLeg, humanoid::kRightLowerLeg}) EXPECT_GT(Quat::angle(at(c, knee, 0), Quat::identity()), 60.0f) << name << " " << knee;
  }
  // Looking out of a window turns the head the way the name says: +Y turns to the right.
  float left = (at(g.clip("Class_LookingAtWindowToLeft"), humanoid::kHead, 0) * Vec3{0, 0, 1}).x;
  float right = (at(g.clip("Class_LookingAtWindowToRight"), humanoid::kHead, 0) * Vec3{0, 0, 1}).x;
  EXPECT_LT(left, -0.3f);
  EXPECT_GT(right, 0.3f);
}

// A model built from the bone paths, driven by the player's animator with these clips: the
// walk moves the legs and, once the player stops, the fade back to idle leaves no stride behind.
TEST(AnimationClips, the_player_animator_poses_a_model_built_from_the_bone_paths) {
  TestWorld w("clips-model");
  GameObject* model = w.make("PlayerModel");
  std::map<std::string, Transform*> bones;
  Transform* root = &w.make("Root", &model->transform())->transform();
  for (const auto& p : kBonePaths) {
    auto slash = p.rfind('/');
    Transform* parent = slash == std::string::npos ? root : bones[p.substr(0, slash)];
    bones[p] = &w.make(leaf(p), parent)->transform();
  }
  auto* anim = model->addComponent<Animator>();
  ASSERT_TRUE(anim->loadController("Animators/Player"));
  anim->setClipLibrary(AnimationClipLibrary::load(w.engine.resources(), "AnimationClips/Humanoid"));
  ASSERT_TRUE(anim->clipLibrary());
  Transform* lThigh = bones[belowRoot(humanoid::kLeftUpperLegPath)];
  Transform* rThigh = bones[belowRoot(humanoid::kRightUpperLegPath)];
  anim->setBool("MoveBool", true);
  w.step(60 + 15);  // past the fade into the walk, then a quarter cycle more
  ASSERT_TRUE(anim->currentState().isName("Walk"));
  Vec3 l = lThigh->localRotation() * Vec3{0, -1, 0};
  Vec3 r = rThigh->localRotation() * Vec3{0, -1, 0};
  EXPECT_GT(std::fabs(l.z - r.z), 0.3f);
  EXPECT_LT(l.z * r.z, 0.0f);
  anim->setBool("MoveBool", false);
  w.step(60);
  ASSERT_TRUE(anim->currentState().isName("Idle"));
  EXPECT_LT(Quat::angle(lThigh->localRotation(), Quat::identity()), 3.0f);
  EXPECT_LT(Quat::angle(rThigh->localRotation(), Quat::identity()), 3.0f);
}

}  // namespace
