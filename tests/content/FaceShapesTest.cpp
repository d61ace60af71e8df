/*
 * Sets expression weights on a character's face, steps the world and reads back where the eyes,
 * brows and mouth ended up. Weights reach the pieces only in a step, so the shared fixture clears
 * the old weights, sets the new ones and steps before a pose is read. It also stops the model's
 * own blinking, which would otherwise move the eyes in the middle of a measurement. Expected
 * values come from poses taken before the first weight is set. The later tests work on whole
 * models instead: natural blinking, levels of detail, ragdolls and many faces in one world.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/characters/CharacterRig.h"
#include "content/characters/FaceShapes.h"
#include "platform/anim/AvatarBlinker.h"
#include "platform/anim/BlendShapeProxy.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/LodGroup.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

using namespace content::characters;
using hv::BlendShapeProxy;
using hv::Vec3;
using hvtest::TestWorld;
using Piece = FaceShapes::Piece;

namespace {

const std::string kHead = hv::humanoid::kHeadPath;

// The values are local to the head bone, so movement of the head or body does not show up in them.
struct Pose {
  Vec3 position, scale;
  hv::Quat rotation;
  // Compares floats exactly. The tests need this to prove that a face returns to its built pose
  // without rounding drift; where small errors are allowed they use EXPECT_NEAR on single fields.
  bool operator==(const Pose&) const = default;
};

// A near model whose face shows only the weights a test sets.
struct Face {
  TestWorld w{"faces"};
  hv::GameObject* model = nullptr;
  BlendShapeProxy* proxy = nullptr;

  explicit Face(const std::string& name = "Lirette Quenby") {
    model = w.engine.resources().instantiate("Characters/" + name + "/" + name);
    proxy = model->getComponent<BlendShapeProxy>();
    // Must come before the first step, or a blink could overlap the weights under test.
    model->getComponent<hv::AvatarBlinker>()->setBlinking(false);
  }
  // Looks the piece up by path on each call and dereferences the result, so it suits only models
  // that have the full face.
  hv::Transform& piece(Piece p) const { return *model->transform().find(kHead + "/" + FaceShapes::pieceName(p)); }
  Pose pose(Piece p) const {
    hv::Transform& t = piece(p);
    return {t.localPosition(), t.localScale(), t.localRotation()};
  }
  // The array index is the Piece value, which is why tests can write
  // built[static_cast<std::size_t>(eye)].
  std::array<Pose, FaceShapes::kPieceCount> poses() const {
    std::array<Pose, FaceShapes::kPieceCount> out;
    for (int i = 0; i < FaceShapes::kPieceCount; ++i) out[static_cast<std::size_t>(i)] = pose(static_cast<Piece>(i));
    return out;
  }
  // Clearing first keeps the weights of an earlier call from adding to this one, so an empty map
  // shows the built face. The step comes last because nothing moves until then.
  void show(const std::map<std::string, float>& weights) {
    proxy->clear();
    for (const auto& [k, v] : weights) proxy->setValue(k, v);
    w.step();
  }
  // A point of a piece given in its own unit primitive's frame, in the head bone's frame.
  Vec3 at(Piece p, Vec3 local) const {
    // Scales, then rotates, then shifts. A unit primitive reaches 0.5 from its centre, so {0, 0,
    // 0.5} is the middle of its front: with a depth of 0.02 and no rotation, that is 0.01 ahead of
    // the centre.
    Pose q = pose(p);
    return q.position + q.rotation * Vec3::scale(q.scale, local);
  }
  // Height of a brow's inner end above its outer end: positive when it slopes up to the middle.
  float browSlope(Piece brow) const {
    // A brow at negative x has its inner end at local +0.5, one at positive x at -0.5. The flip
    // gives mirrored brows the same sign of slope.
    float toMiddle = pose(brow).position.x < 0 ? 0.5f : -0.5f;
    return at(brow, {toMiddle, 0, 0}).y - at(brow, {-toMiddle, 0, 0}).y;
  }
};

}  // namespace

TEST(FaceShapes, the_near_model_has_every_face_piece_and_a_face_that_moves_them) {
  Face f;
  ASSERT_NE(f.proxy, nullptr);
  auto* shapes = f.model->getComponent<FaceShapes>();
  ASSERT_NE(shapes, nullptr);
  for (int i = 0; i < FaceShapes::kPieceCount; ++i) {
    auto p = static_cast<Piece>(i);
    // The component must hold the very objects found by path, not other pieces with a similar
    // place or name.
    EXPECT_EQ(shapes->piece(p), &f.piece(p).gameObject()) << FaceShapes::pieceName(p);
  }
  // Brows above the eyes, the mouth below them, the left ones on the character's left (-X).
  EXPECT_GT(f.pose(Piece::BrowLeft).position.y, f.pose(Piece::EyeLeft).position.y);
  EXPECT_LT(f.pose(Piece::Mouth).position.y, f.pose(Piece::EyeLeft).position.y);
  EXPECT_LT(f.pose(Piece::BrowLeft).position.x, 0);
  EXPECT_GT(f.pose(Piece::BrowRight).position.x, 0);
}

TEST(FaceShapes, a_blink_closes_both_eyes_and_zero_weights_put_every_piece_back_exactly) {
  Face f;
  const auto built = f.poses();
  // Steps without any weight must leave the face untouched, compared exactly.
  f.w.step(3);
  EXPECT_EQ(f.poses(), built);

  f.show({{"Blink", 1}});
  for (Piece eye : {Piece::EyeLeft, Piece::EyeRight}) {
    Pose p = f.pose(eye), b = built[static_cast<std::size_t>(eye)];
    EXPECT_NEAR(p.scale.y, b.scale.y * FaceShapes::kClosedEyeHeight, 1e-6f);
    EXPECT_FLOAT_EQ(p.scale.x, b.scale.x);
    // Closed from the top: the lower edge stays where it was.
    EXPECT_LT(p.position.y, b.position.y);
    // The lower edge is the centre minus half the height. If an eye 0.04 high at y 0.10 shrank to
    // 0.004, its centre would have to drop to 0.082 to keep the edge at 0.08.
    EXPECT_NEAR(p.position.y - p.scale.y / 2, b.position.y - b.scale.y / 2, 1e-6f);
    EXPECT_FLOAT_EQ(p.position.x, b.position.x);
  }
  for (Piece still : {Piece::BrowLeft, Piece::BrowRight, Piece::Mouth}) EXPECT_EQ(f.pose(still), built[static_cast<std::size_t>(still)]);

  // Whatever was shown, the built face comes back to the last bit once the weights are gone.
  f.show({{"Joy", 0.7f}, {"Angry", 0.4f}, {"Sorrow", 0.2f}, {"A", 1}, {"O", 0.6f}, {"Blink_L", 1}});
  // Shows that the mixture really moved something; without it the return to the built face would
  // prove nothing.
  EXPECT_NE(f.poses(), built);
  f.show({});
  EXPECT_EQ(f.poses(), built);
}

TEST(FaceShapes, one_sided_blinks_close_their_own_eye_and_overlapping_closings_take_the_further) {
  struct Case {
    std::map<std::string, float> weights;
    float left, right;  // how far each eye is closed, 0 open to 1 shut
  };
  // Where two weights close the same eye the larger one counts, not the sum. Blink 0.3 with
  // Blink_L 1 gives 1 on the left and 0.3 on the right; Blink 0.9 with Blink_R 0.2 leaves the
  // right at 0.9, not 1.1.
  const Case cases[] = {
      {{{"Blink_L", 1}}, 1, 0},
      {{{"Blink_R", 1}}, 0, 1},
      {{{"Blink", 0.5f}}, 0.5f, 0.5f},
      {{{"Blink", 0.3f}, {"Blink_L", 1}}, 1, 0.3f},
      {{{"Blink", 0.9f}, {"Blink_R", 0.2f}}, 0.9f, 0.9f},
  };
  Face f;
  // Taken from the left eye before any weight is set and used for both, so the two eyes must be
  // built equally high.
  const float open = f.pose(Piece::EyeLeft).scale.y;
  // Turns an eye's height back into the amount it is closed. If the closed height were 0.1 of the
  // open one, an eye at 0.55 of its height would give 0.45 / 0.9 = 0.5.
  auto closedBy = [&](Piece eye) { return (1 - f.pose(eye).scale.y / open) / (1 - FaceShapes::kClosedEyeHeight); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.weights));
    f.show(c.weights);
    EXPECT_NEAR(closedBy(Piece::EyeLeft), c.left, 1e-4f);
    EXPECT_NEAR(closedBy(Piece::EyeRight), c.right, 1e-4f);
  }
}

// Each expression moves the pieces that carry it, the right way; the rest stay put.
TEST(FaceShapes, each_expression_moves_its_pieces_the_way_it_should) {
  struct Case {
    const char* preset;
    int mouthWidth, mouthHeight, mouthRise;  // -1 less/lower, 0 unchanged, +1 more/higher
    int browRise;
    int browSlope;  // +1 the inner ends rise above the outer ones, -1 they sink below them
    bool squint;
  };
  // Each row is shown alone at full weight. Neutral is the control: its weight is set like the
  // others, yet nothing may move.
  const Case cases[] = {
      {"Joy", +1, +1, +1, +1, +1, true},   {"Fun", +1, 0, +1, +1, 0, false},   {"Angry", -1, -1, -1, -1, -1, false},
      {"Sorrow", -1, 0, -1, +1, +1, false}, {"Neutral", 0, 0, 0, 0, 0, false}, {"A", +1, +1, -1, 0, 0, false},
      {"I", +1, +1, 0, 0, 0, false},       {"U", -1, +1, -1, 0, 0, false},     {"E", +1, +1, -1, 0, 0, false},
      {"O", -1, +1, -1, 0, 0, false},
  };
  Face f;
  const auto built = f.poses();
  const Pose mouth0 = built[static_cast<std::size_t>(Piece::Mouth)];
  // Slopes are judged by their change from the built one, so the checks hold even if the brows are
  // tilted to begin with.
  const float slope0 = f.browSlope(Piece::BrowLeft);
  // The one slope0 stands for both brows below, so the test stops here if they differ.
  ASSERT_NEAR(slope0, f.browSlope(Piece::BrowRight), 1e-6f);
  // Differences up to 1e-6 count as unchanged, so float rounding is not taken for movement.
  auto sign = [](float d) { return d > 1e-6f ? 1 : d < -1e-6f ? -1 : 0; };
  std::set<std::pair<float, float>> vowelShapes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    f.show({{c.preset, 1}});
    const Pose mouth = f.pose(Piece::Mouth);
    EXPECT_EQ(sign(mouth.scale.x - mouth0.scale.x), c.mouthWidth);
    EXPECT_EQ(sign(mouth.scale.y - mouth0.scale.y), c.mouthHeight);
    EXPECT_EQ(sign(mouth.position.y - mouth0.position.y), c.mouthRise);
    EXPECT_EQ(mouth.rotation, mouth0.rotation);
    EXPECT_FLOAT_EQ(mouth.position.x, 0);
    for (Piece brow : {Piece::BrowLeft, Piece::BrowRight}) {
      SCOPED_TRACE(FaceShapes::pieceName(brow));
      const Pose b0 = built[static_cast<std::size_t>(brow)];
      EXPECT_EQ(sign(f.pose(brow).position.y - b0.position.y), c.browRise);
      EXPECT_EQ(sign(f.browSlope(brow) - slope0), c.browSlope);
      // A brow never drifts outward off the face.
      EXPECT_LE(std::abs(f.pose(brow).position.x), std::abs(b0.position.x) + 1e-6f);
    }
    // Both brows do the same, mirrored.
    EXPECT_NEAR(f.browSlope(Piece::BrowLeft), f.browSlope(Piece::BrowRight), 1e-5f);
    // The face is centred on x = 0, so mirrored brows have opposite x values.
    EXPECT_NEAR(f.pose(Piece::BrowLeft).position.x, -f.pose(Piece::BrowRight).position.x, 1e-6f);
    for (Piece eye : {Piece::EyeLeft, Piece::EyeRight}) {
      // The eye's height as a share of its built height: 1 is fully open, and a squint has to land
      // between 0.4 and 0.9.
      float h = f.pose(eye).scale.y / built[static_cast<std::size_t>(eye)].scale.y;
      if (c.squint) {
        EXPECT_LT(h, 0.9f);
        EXPECT_GT(h, 0.4f);  // narrowed, not shut
      } else {
        EXPECT_FLOAT_EQ(h, 1.0f);
      }
    }
    // The presets with one-letter names are the vowels. The set drops repeated width and height
    // pairs, so five entries at the end mean no two vowels share a mouth shape.
    if (std::string(c.preset).size() == 1) vowelShapes.insert({mouth.scale.x, mouth.scale.y});
  }
  EXPECT_EQ(vowelShapes.size(), 5u);
  // "A" is the widest open of the vowels and "I" the least.
  f.show({{"A", 1}});
  float a = f.pose(Piece::Mouth).scale.y;
  f.show({{"I", 1}});
  float i = f.pose(Piece::Mouth).scale.y;
  EXPECT_GT(a, i * 1.5f);
}

TEST(FaceShapes, weights_blend_linearly_from_the_built_face) {
  Face f;
  const Pose m0 = f.pose(Piece::Mouth), b0 = f.pose(Piece::BrowRight);
  // Two expressions are used together to show that their effects add up. If the weights were
  // scaled to a total of one, half of each would give the same face as all of each, and the
  // midpoint checks would fail.
  f.show({{"Joy", 1}, {"Angry", 1}});
  const Pose mFull = f.pose(Piece::Mouth), bFull = f.pose(Piece::BrowRight);
  f.show({{"Joy", 0.5f}, {"Angry", 0.5f}});
  const Pose mHalf = f.pose(Piece::Mouth), bHalf = f.pose(Piece::BrowRight);
  // Half the weights must land halfway: a mouth 0.04 wide as built and 0.06 at full weight has to
  // be 0.05 wide here.
  EXPECT_NEAR(mHalf.scale.x, (m0.scale.x + mFull.scale.x) / 2, 1e-6f);
  EXPECT_NEAR(mHalf.position.y, (m0.position.y + mFull.position.y) / 2, 1e-6f);
  EXPECT_NEAR(bHalf.position.y, (b0.position.y + bFull.position.y) / 2, 1e-6f);
  EXPECT_NEAR(bHalf.position.x, (b0.position.x + bFull.position.x) / 2, 1e-6f);
  // Rotations are compared by their angle from the built pose, doubled for the half weights, with
  // a looser tolerance than the positions.
  EXPECT_NEAR(hv::Quat::angle(b0.rotation, bHalf.rotation) * 2, hv::Quat::angle(b0.rotation, bFull.rotation), 0.05f);
}

// A face piece inside the head or under the fringe is a face nobody sees.
TEST(FaceShapes, the_brows_and_mouth_show_in_front_of_the_head_and_the_hair_in_every_expression) {
  for (const char* name : {"Lirette Quenby", "Mirel Castwell"}) {
    SCOPED_TRACE(name);
    Face f(name);
    // Divides the offset from the centre by the radius on each axis and adds the squares; below 1
    // is inside. A point 0.11 straight ahead of a radius of 0.1 gives 1.21, so it is outside. The
    // radius is half the scale, and the sphere's own rotation is not considered, so it must be
    // unrotated. The point has to be in the head bone's frame.
    auto inside = [&](const char* sphere, Vec3 p) {
      hv::Transform* t = f.model->transform().find(kHead + "/" + sphere);
      Vec3 d = p - t->localPosition(), r = t->localScale() * 0.5f;
      return (d.x / r.x) * (d.x / r.x) + (d.y / r.y) * (d.y / r.y) + (d.z / r.z) * (d.z / r.z) < 1;
    };
    for (const char* preset : {"Neutral", "Joy", "Fun", "Angry", "Sorrow", "A", "I", "U", "E", "O", "Blink"}) {
      SCOPED_TRACE(preset);
      f.show({{preset, 1}});
      // The points lie on the front of each piece. Both ends of each brow are tested because a
      // tilted bar can sink into the curved head at one end while the rest still shows.
      std::vector<std::pair<Piece, Vec3>> points = {{Piece::Mouth, {0, 0, 0.5f}},     {Piece::BrowLeft, {0, 0, 0.5f}},
                                                    {Piece::BrowLeft, {-0.5f, 0, 0.5f}}, {Piece::BrowLeft, {0.5f, 0, 0.5f}},
                                                    {Piece::BrowRight, {-0.5f, 0, 0.5f}}, {Piece::BrowRight, {0.5f, 0, 0.5f}},
                                                    {Piece::EyeLeft, {0, 0, 0.5f}},   {Piece::EyeRight, {0, 0, 0.5f}}};
      for (auto [piece, local] : points) {
        Vec3 p = f.at(piece, local);
        EXPECT_FALSE(inside("Part_Head", p)) << FaceShapes::pieceName(piece) << " " << local.x;
        EXPECT_FALSE(inside("Part_HairCap", p)) << FaceShapes::pieceName(piece) << " " << local.x;
      }
    }
  }
}

TEST(FaceShapes, a_spawned_near_model_blinks_on_its_own_within_a_few_seconds) {
  TestWorld w{"faces-blink"};
  const std::string path = "Characters/Nessaly Ferrow/Nessaly Ferrow";
  hv::GameObject* holder = w.make("NPC");
  hv::GameObject* model = w.engine.resources().instantiate(path, &holder->transform());
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->getComponents<hv::AvatarBlinker>().size(), 1u);
  hv::Transform* left = model->transform().find(kHead + "/Part_EyeLeft");
  hv::Transform* right = model->transform().find(kHead + "/Part_EyeRight");
  // Read before the first step, while the eyes are still as built.
  const float open = left->localScale().y;
  int closedFrames = 0, reopenedAfter = 0;
  // 360 steps, which is six seconds at sixty steps a second.
  for (int frame = 0; frame < 6 * 60; ++frame) {
    w.step();
    // Shut means both eyes below a fifth of their open height in the same frame, so a wink would
    // not count.
    bool shut = left->localScale().y < open * 0.2f && right->localScale().y < open * 0.2f;
    // Counts only frames after a closing, and only when both eyes are back at exactly the built
    // height, so eyes that open partly do not pass.
    if (shut) closedFrames++;
    else if (closedFrames > 0 && left->localScale().y == open && right->localScale().y == open) reopenedAfter++;
  }
  EXPECT_GT(closedFrames, 0);
  EXPECT_GT(reopenedAfter, 0);  // and opens them again
}

// The model students wear at school is the whole figure, face included, with levels of detail:
// close up the face shows and moves, a few metres off only the distant pieces are drawn.
TEST(FaceShapes, the_school_model_shows_its_face_close_up_and_drops_it_in_the_distance) {
  TestWorld w{"faces-lod"};
  hv::GameObject* lod = w.engine.resources().instantiate("Characters/Tovali Quenby/Tovali Quenby LOD");
  ASSERT_NE(lod, nullptr);
  ASSERT_NE(lod->getComponent<FaceShapes>(), nullptr);
  ASSERT_NE(lod->getComponent<hv::AvatarBlinker>(), nullptr);
  hv::Transform* mouth = lod->transform().find(kHead + "/Part_Mouth");
  ASSERT_NE(mouth, nullptr);
  auto* group = lod->getComponent<hv::LodGroup>();
  ASSERT_NE(group, nullptr);
  // Level 0 is the near figure with its face, level 1 the distant one.
  ASSERT_EQ(group->lodCount(), 2);

  hv::GameObject* camObject = w.make("Main Camera");
  auto* cam = camObject->addComponent<hv::Camera>();
  // Puts the camera in front of the face at height 1.4, looking back along Z, and returns the
  // level chosen. Calling apply directly updates the culling marks at once, so no step is needed
  // between distances.
  auto lookFrom = [&](float metres) {
    camObject->transform().setPosition({0, 1.4f, metres});
    camObject->transform().lookAt(Vec3{0, 1.4f, 0});
    return group->apply(*cam);
  };
  auto* mouthRenderer = mouth->gameObject().getComponent<hv::MeshRenderer>();
  // The torso stands for the pieces that must stay drawn far away, in contrast to the mouth.
  auto* torso = lod->transform().find(std::string(hv::humanoid::kUpperChestPath) + "/Part_UpperChest");
  ASSERT_NE(torso, nullptr);
  auto* torsoRenderer = torso->gameObject().getComponent<hv::MeshRenderer>();
  EXPECT_EQ(lookFrom(1.5f), 0);
  EXPECT_FALSE(mouthRenderer->culledByLod);
  EXPECT_EQ(lookFrom(40.0f), 1);
  EXPECT_TRUE(mouthRenderer->culledByLod);
  EXPECT_FALSE(torsoRenderer->culledByLod);
  EXPECT_EQ(lookFrom(400.0f), 1);  // the distant figure never disappears
  EXPECT_FALSE(torsoRenderer->culledByLod);

  // The distant level draws exactly the pieces of the plain distant model.
  auto namesOf = [](const std::vector<hv::MeshRenderer*>& rs) {
    std::multiset<std::string> names;
    for (hv::MeshRenderer* r : rs) names.insert(r->gameObject().name());
    return names;
  };
  std::vector<hv::MeshRenderer*> far;
  for (auto& r : group->lods[1].renderers) far.push_back(r.get());
  // The LOD model now carries the whole figure, so the ragdoll form of it is used as the model
  // made of distant pieces alone.
  hv::GameObject* plain = w.engine.resources().instantiate("Characters/Tovali Quenby/Tovali Quenby LOD Ragdoll");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(namesOf(far), namesOf(plain->getComponentsInChildren<hv::MeshRenderer>(true)));
}

TEST(FaceShapes, dead_models_carry_no_face_and_a_face_without_pieces_does_nothing) {
  TestWorld w{"faces-dead"};
  auto build = [&](const std::string& suffix) { return w.engine.resources().instantiate("Characters/Tovali Quenby/Tovali Quenby" + suffix); };
  hv::GameObject* ragdoll = build(" Ragdoll");
  EXPECT_EQ(ragdoll->getComponentInChildren<FaceShapes>(true), nullptr);
  EXPECT_EQ(ragdoll->getComponentInChildren<hv::AvatarBlinker>(true), nullptr);
  // The ragdoll wears the same face as the living model, so a body looks like who it was.
  EXPECT_NE(ragdoll->transform().find(kHead + "/Part_Mouth"), nullptr);

  // A face put by hand on the distant body, which has none, finds nothing to move and leaves
  // the head alone.
  hv::GameObject* lod = build(" LOD Ragdoll");
  // Checked before one is added by hand, so the face tested below is the only one on this body.
  EXPECT_EQ(lod->getComponentInChildren<FaceShapes>(true), nullptr);
  auto* proxy = lod->addComponent<BlendShapeProxy>();
  auto* shapes = lod->addComponent<FaceShapes>();
  // Full weights give the face something to apply in each step, so standing still is not just the
  // result of having no input.
  for (const char* p : {"Blink", "Joy", "Angry", "Sorrow", "A", "O", "Blink_L"}) proxy->setValue(p, 1);
  hv::Transform* head = lod->transform().find(kHead);
  // Stored by child index, so the comparison depends on the head's children keeping their order
  // during the steps.
  std::vector<std::pair<Vec3, Vec3>> before;
  for (int i = 0; i < head->childCount(); ++i) before.push_back({head->child(i)->localPosition(), head->child(i)->localScale()});
  w.step(3);
  for (int i = 0; i < FaceShapes::kPieceCount; ++i) EXPECT_EQ(shapes->piece(static_cast<Piece>(i)), nullptr);
  for (int i = 0; i < head->childCount(); ++i) {
    EXPECT_EQ(head->child(i)->localPosition(), before[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(head->child(i)->localScale(), before[static_cast<std::size_t>(i)].second);
  }
}

// Many faces in one world, switched off, destroyed, switched back on and made anew between
// frames in a mixed order: each face still shows its own weights, frame after frame.
TEST(FaceShapes, faces_switched_off_destroyed_and_back_on_in_any_order_keep_showing_their_own_weights) {
  TestWorld w{"faces-many"};
  // An entry keeps its place for the whole test. Destroyed models stay in the list with a null
  // root and new ones go to the end, so the indices in the table of changes remain valid.
  struct Model {
    hv::GameObject* root;
    FaceShapes* shapes;
    float blink;
    float builtHeight;  // the left eye's height as built
  };
  std::vector<Model> models;
  // The built height is read before the weight is set and before any step, so it is the open
  // height even for faces made late in the test.
  auto spawn = [&](float blink) {
    hv::GameObject* g = w.engine.resources().instantiate("Characters/Lirette Quenby/Lirette Quenby");
    g->getComponent<hv::AvatarBlinker>()->setBlinking(false);
    auto* shapes = g->getComponent<FaceShapes>();
    const float built = shapes->piece(Piece::EyeLeft)->transform().localScale().y;
    g->getComponent<BlendShapeProxy>()->setValue("Blink", blink);
    models.push_back({g, shapes, blink, built});
  };
  // The first eight faces get weights from 0.1 to 0.8, all different, so a face that showed a
  // neighbour's weight would be noticed.
  for (int i = 0; i < 8; ++i) spawn(0.1f * static_cast<float>(i + 1));
  auto expectShown = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Model& m : models) {
      // The root is tested first because the shapes pointer of a destroyed model must not be used.
      // Faces switched off are skipped, since only running ones have to follow their weight.
      if (!m.root || !m.shapes->enabled()) continue;
      const float height = m.shapes->piece(Piece::EyeLeft)->transform().localScale().y;
      // The height runs from the built one at weight 0 to kClosedEyeHeight of it at weight 1. With
      // a closed height of 0.1, a blink of 0.5 would leave 0.55 of the eye.
      EXPECT_NEAR(height, m.builtHeight * hv::lerp(1.0f, FaceShapes::kClosedEyeHeight, m.blink), 1e-5f) << m.blink;
    }
  };
  w.step(2);
  expectShown("all on");
  struct Change {
    const char* name;
    std::vector<std::size_t> off, destroyed, on;
    int spawned;
  };
  // Indices refer to the list of models, which starts with 0 to 7. After the third row only face 1
  // is still running. The fourth row brings back 0, 4 and 6 and adds 8, 9 and 10, so the last row
  // can destroy 9.
  const Change changes[] = {
      {"two off", {1, 4}, {}, {}, 0},
      {"one destroyed, one back on", {}, {2}, {1}, 0},
      {"most off, so the order drops the places left", {0, 3, 5, 6}, {7}, {}, 0},
      {"back on, and new faces", {}, {}, {0, 4, 6}, 3},
      {"the first and the last destroyed", {}, {0, 9}, {3, 5}, 1},
  };
  for (const Change& c : changes) {
    // Everything in a row happens between two steps, so the faces see the switching, destroying
    // and spawning together at the next step.
    for (std::size_t i : c.off) models[i].shapes->setEnabled(false);
    for (std::size_t i : c.on) models[i].shapes->setEnabled(true);
    for (std::size_t i : c.destroyed) {
      w.engine.destroy(models[i].root);
      // Marks the entry as gone for expectShown; erasing it would shift the indices of the later
      // rows.
      models[i].root = nullptr;
    }
    // The weight follows from the list's size before the new face is added: the first one made
    // here, at size 8, gets 0.4 and the next 0.45.
    for (int k = 0; k < c.spawned; ++k) spawn(0.05f * static_cast<float>(models.size()));
    w.step(2);
    expectShown(c.name);
  }
}
