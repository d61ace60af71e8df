/*
 * Builds character models from resource paths and checks the skeleton, body pieces, gloves and
 * ragdoll that come out. A character name and a variant suffix are joined into a path, the path is
 * instantiated in the test's own world, and the result is inspected by walking transforms along
 * fixed bone paths. The world is stepped only where gloves have to catch up with a bone; the other
 * checks read the model as built. Looks are registered by name outside any world, so the test that
 * adds one also clears it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/characters/BodyPart.h"
#include "content/characters/CharacterLook.h"
#include "content/characters/CharacterRig.h"
#include "content/characters/CharacterTemplates.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/data/Resources.h"
#include "platform/physics/Ragdoll.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

using namespace content::characters;
using namespace hv::humanoid;
using hvtest::TestWorld;

namespace {

const char* kPlayable[6] = {"Idrina Havercroft", "Tovali Quenby",    "Lirette Quenby",
                            "Yselde Dornquist",  "Mirel Castwell",   "Essaly Torvanelle"};

// The name is used twice, as folder and as file, and the suffix brings its own leading space:
// "Student07" with " LOD" gives "Characters/Student07/Student07 LOD".
std::string modelPath(const std::string& name, const std::string& suffix = "") {
  return "Characters/" + name + "/" + name + suffix;
}

// A refused path yields null, which is passed straight on to the caller.
hv::GameObject* build(TestWorld& w, const std::string& path) { return w.engine.resources().instantiate(path); }

}  // namespace

// All five variants live in one world at once, so each lookup starts from the model's own
// transform and cannot pick up a bone of another variant.
TEST(CharacterModel, every_variant_has_every_named_bone_and_the_hair_holder) {
  TestWorld w;
  for (const char* suffix : {"", " WGloves", " Ragdoll", " LOD", " LOD Ragdoll"}) {
    SCOPED_TRACE(suffix);
    hv::GameObject* m = build(w, modelPath("Lirette Quenby", suffix));
    ASSERT_NE(m, nullptr);
    for (const auto& bone : kAllBones) EXPECT_NE(m->transform().find(bone.path), nullptr) << bone.path;
    EXPECT_NE(m->transform().find(kHairPhysicsHolder), nullptr);
    // Root has to be the first child, not merely present: poses are handed over by child index, so
    // a piece placed ahead of it would shift the pairing.
    EXPECT_EQ(m->transform().child(0)->gameObject().name(), "Root");
  }
}

TEST(CharacterModel, no_body_piece_shares_a_bone_name_so_a_rig_merge_finds_the_bone) {
  TestWorld w;
  hv::GameObject* m = build(w, modelPath("Mirel Castwell", " WGloves"));
  std::set<std::string> bones;
  for (const auto& bone : kAllBones) bones.insert(bone.name);
  // A multiset keeps repeats, so a name used twice counts 2 and fails, and a bone that is missing
  // counts 0 and fails as well.
  std::multiset<std::string> seen;
  m->visit([&](hv::GameObject& g) {
    if (bones.count(g.name())) seen.insert(g.name());
    return true;
  });
  for (const std::string& b : bones) EXPECT_EQ(seen.count(b), 1u) << b;
}

// The positions are read before any step, so they come from the build alone.
TEST(CharacterModel, the_rest_pose_has_the_right_hand_on_the_right_and_the_head_on_top) {
  TestWorld w;
  hv::GameObject* m = build(w, modelPath("Yselde Dornquist", " WGloves"));
  // These are world positions, and checks such as x above 0 rely on the model still standing where
  // it was built. The path must exist, because the result is dereferenced.
  auto at = [&](const char* p) { return m->transform().find(p)->position(); };
  // Facing +Z in a left-handed frame, the character's right is +X.
  EXPECT_GT(at(kRightHandPath).x, 0.1f);
  EXPECT_LT(at(kLeftHandPath).x, -0.1f);
  // The arms hang straight down, the rest pose the humanoid clips are keyed from.
  EXPECT_LT(at(kRightHandPath).y, at(kRightUpperArmPath).y - 0.35f);
  EXPECT_NEAR(at(kRightHandPath).x, at(kRightUpperArmPath).x, 1e-4f);
  EXPECT_GT(at(kRightUpperLegPath).x, 0.0f);
  EXPECT_GT(at(kHeadPath).y, at(kNeckPath).y);
  EXPECT_GT(at(kNeckPath).y, at(kUpperChestPath).y);
  EXPECT_GT(at(kUpperChestPath).y, at(kHipsPath).y);
  EXPECT_GT(at(kHipsPath).y, at(kRightLowerLegPath).y);
  // The band is 0.04 to 0.10: the foot bone sits a little above y = 0, not on it.
  EXPECT_NEAR(at(kLeftFootPath).y, 0.07f, 0.03f);
  // The top of the head is computed from the look while the head bone is measured on the built
  // model, so the two must agree on the character's height.
  float top = restHeadTop(characterLookFor("Yselde Dornquist"));
  EXPECT_GT(top - at(kHeadPath).y, 0.1f);
  EXPECT_LT(top - at(kHeadPath).y, 0.3f);
}

// A pose is handed from a model to its ragdoll child by child; both trees must line up
// wherever both have a child, or a bone takes another bone's pose.
TEST(CharacterModel, a_model_and_its_ragdoll_line_up_child_by_child) {
  TestWorld w;
  hv::GameObject* ragdoll = build(w, modelPath("Tovali Quenby", " Ragdoll"));
  for (const char* suffix : {"", " WGloves", " LOD"}) {
    SCOPED_TRACE(suffix);
    hv::GameObject* model = build(w, modelPath("Tovali Quenby", suffix));
    int compared = 0;
    std::function<void(hv::Transform&, hv::Transform&)> walk = [&](hv::Transform& a, hv::Transform& b) {
      // Only the children both sides have are compared. With five children against three, the
      // first three must match by name and the last two are ignored, so extra pieces have to come
      // after the shared ones.
      int n = std::min(a.childCount(), b.childCount());
      for (int i = 0; i < n; ++i) {
        // A failed ASSERT leaves only this call of walk. The callers go on with the next sibling,
        // so one run can report mismatches in several branches.
        ASSERT_EQ(a.child(i)->gameObject().name(), b.child(i)->gameObject().name()) << a.path() << " #" << i;
        compared++;
        walk(*a.child(i), *b.child(i));
      }
    };
    walk(model->transform(), ragdoll->transform());
    // Two trees that share no children would pass the walk without a single comparison; this rules
    // that out.
    EXPECT_GT(compared, 40);
  }
}

TEST(CharacterModel, the_six_playable_characters_all_look_different) {
  std::vector<CharacterLook> looks;
  for (const char* n : kPlayable) looks.push_back(characterLookFor(n));
  // Starting j at i + 1 compares each pair once, 15 pairs for six names.
  for (std::size_t i = 0; i < looks.size(); ++i)
    for (std::size_t j = i + 1; j < looks.size(); ++j) EXPECT_FALSE(looks[i] == looks[j]) << kPlayable[i] << " / " << kPlayable[j];
  // Across a crowd, the derived looks use every hair style and both skirts and trousers.
  std::set<int> styles;
  std::set<bool> skirts;
  for (int i = 0; i < 40; ++i) {
    CharacterLook l = characterLookFor("Student " + std::to_string(i));
    styles.insert(static_cast<int>(l.hair));
    skirts.insert(l.skirt);
  }
  // Five is the full number of hair styles, so adding a style means changing this number, and
  // perhaps the crowd of 40 if the new one does not turn up in it.
  EXPECT_EQ(styles.size(), 5u);
  EXPECT_EQ(skirts.size(), 2u);
}

TEST(CharacterModel, the_built_body_shows_the_look_of_its_name) {
  TestWorld w;
  // Turns a model into a list of piece names with colours to two decimals. Two lists are equal
  // only if the same pieces come in the same order, and colour differences lost in the rounding do
  // not count.
  auto colours = [&](const std::string& name) {
    std::vector<std::string> out;
    hv::GameObject* m = build(w, modelPath(name));
    for (BodyPart* p : m->getComponentsInChildren<BodyPart>(true)) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%s %.2f %.2f %.2f", p->gameObject().name().c_str(), p->color.r, p->color.g, p->color.b);
      out.push_back(buf);
    }
    return out;
  };
  EXPECT_EQ(colours("Lirette Quenby"), colours("Lirette Quenby"));
  EXPECT_NE(colours("Lirette Quenby"), colours("Essaly Torvanelle"));

  // Starts from an existing look and changes two fields, so the rest stays valid. It must be
  // registered before the build, which looks it up by the name in the path.
  CharacterLook custom = characterLookFor("Essaly Torvanelle");
  custom.hair = HairStyle::TwinTails;
  custom.skirt = true;
  setCharacterLook("Custom Look", custom);
  hv::GameObject* m = build(w, modelPath("Custom Look"));
  EXPECT_NE(m->transform().find(std::string(kHeadPath) + "/Part_HairTailLeft"), nullptr);
  EXPECT_NE(m->transform().find(std::string(kHipsPath) + "/Part_Skirt"), nullptr);
  // Without this the custom look would still be registered for tests that run later in the same
  // process.
  clearCharacterLooks();
}

TEST(CharacterModel, the_gloves_variant_wears_gloves_that_follow_the_hands) {
  TestWorld w;
  hv::GameObject* bare = build(w, modelPath("Idrina Havercroft"));
  EXPECT_EQ(bare->transform().find(kGlovesHolder), nullptr);
  hv::GameObject* gloved = build(w, modelPath("Idrina Havercroft", " WGloves"));
  hv::Transform* holder = gloved->transform().find(kGlovesHolder);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->childCount(), 2);

  // The body moves about 3.6 units and the hand is bent after the build, so a glove placed once
  // and never updated would fail both checks below.
  gloved->transform().setPosition({3, 0, -2});
  hv::Transform* hand = gloved->transform().find(kRightHandPath);
  hand->setLocalEulerAngles({0, 0, -70});
  // The gloves hang under their own holder, not under the hand, so they reach the new hand pose
  // only through a step.
  w.step();
  hv::Transform* right = holder->find("Part_GloveRight");
  EXPECT_LT(hv::Vec3::distance(right->position(), hand->position()), 0.1f);
  EXPECT_LT(hv::Quat::angle(right->rotation(), hand->rotation()), 0.5f);
}

TEST(CharacterModel, clothing_rigs_merged_by_bone_name_sit_on_the_wearers_bones) {
  TestWorld w;
  hv::GameObject* body = build(w, modelPath("Lirette Quenby"));
  hv::GameObject* gloves = w.engine.resources().instantiate(kGlovesPrefabPath, &body->transform());
  hv::GameObject* skirt = w.engine.resources().instantiate(kCensorSkirtPath, &body->transform());
  ASSERT_NE(gloves, nullptr);
  ASSERT_NE(skirt, nullptr);
  // The merge as the game does it: each clothing bone goes under the first character bone of
  // the same name, deepest first, at that bone's origin.
  auto merge = [&](hv::GameObject& clothing) {
    // The bones are collected first and moved afterwards, because reparenting them during the
    // visit would change the tree being walked.
    std::vector<hv::Transform*> list;
    clothing.transform().find("Armature")->gameObject().visit([&](hv::GameObject& g) {
      list.push_back(&g.transform());
      return true;
    });
    // If a parent moved first, its children would arrive inside the body's Root still carrying
    // plain bone names, and the search below could find a clothing bone instead of the wearer's.
    // The renaming after each move does the same job for the next garment.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      hv::Transform* target = body->transform().find("Root")->findDeep((*it)->gameObject().name());
      // A clothing object with no namesake on the body stays under its own parent.
      if (!target) continue;
      (*it)->setParent(target, false);
      (*it)->setLocalPosition({});
      (*it)->gameObject().setName((*it)->gameObject().name() + "_Gloves");
    }
  };
  merge(*gloves);
  merge(*skirt);
  hv::Transform* hips = body->transform().find(kHipsPath);
  EXPECT_NE(hips->find(std::string(kHips) + "_Gloves/Part_CensorSkirt"), nullptr);
  w.step();
  // Only the bones were moved. The glove piece is still under the clothing object and has to
  // follow its bone from there.
  hv::Transform* left = gloves->transform().find("Gloves/Part_GloveLeft");
  EXPECT_LT(hv::Vec3::distance(left->position(), body->transform().find(kLeftHandPath)->position()), 0.1f);
  // The wearer's own bones are still found by their paths after the merge.
  EXPECT_NE(body->transform().find(kRightHandPath), nullptr);
}

TEST(CharacterModel, model_paths_name_a_character_and_a_variant_or_are_refused) {
  struct Case {
    const char* path;
    bool ok;
    const char* name;
    bool gloves, ragdoll, lod;
  };
  // The file must repeat the folder name, then may add known words, each once and after a single
  // space. So "Student08" in folder "Student07", "Hat", a second "LOD" and a double space are all
  // refused.
  const Case cases[] = {
      {"Characters/Lirette Quenby/Lirette Quenby", true, "Lirette Quenby", false, false, false},
      {"Characters/Lirette Quenby/Lirette Quenby WGloves", true, "Lirette Quenby", true, false, false},
      {"Characters/Lirette Quenby/Lirette Quenby Ragdoll", true, "Lirette Quenby", false, true, false},
      {"Characters/Student07/Student07 LOD", true, "Student07", false, false, true},
      {"Characters/Student07/Student07 Ragdoll LOD", true, "Student07", false, true, true},
      {"Characters/Student07/Student08", false, "", false, false, false},
      {"Characters/Student07/Student07 Hat", false, "", false, false, false},
      {"Characters/Student07/Student07 LOD LOD", false, "", false, false, false},
      {"Characters/Student07/Student07  LOD", false, "", false, false, false},
      {"Characters/Student07", false, "", false, false, false},
      {"Characters//Student07", false, "", false, false, false},
      {"Characters/A/A/A", false, "", false, false, false},
      {"Props/Student07/Student07", false, "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto p = parseCharacterModelPath(c.path);
    // ASSERT stops before an empty result could be dereferenced below.
    ASSERT_EQ(p.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(p->characterName, c.name);
    EXPECT_EQ(p->gloves, c.gloves);
    EXPECT_EQ(p->ragdoll, c.ragdoll);
    EXPECT_EQ(p->lowDetail, c.lod);
  }
}

TEST(CharacterModel, an_unknown_character_path_builds_nothing_and_logs_one_error) {
  TestWorld w;
  // Created after the world, so anything logged while the world starts is not counted.
  hvtest::LogCounter errors(hv::LogLevel::Error);
  EXPECT_EQ(w.engine.resources().instantiate("Characters/Nobody/Somebody"), nullptr);
  EXPECT_EQ(errors.count, 1);
  // The error was provoked on purpose, so the log's own counts are cleared before other tests run.
  hv::Log::resetCounts();
}

TEST(CharacterModel, every_piece_is_drawn_by_a_character_renderer_rooted_at_the_bone_root) {
  TestWorld w;
  hv::GameObject* m = build(w, modelPath("Essaly Torvanelle"));
  hv::Transform* root = m->transform().find(kRoot);
  int parts = 0;
  for (BodyPart* p : m->getComponentsInChildren<BodyPart>(true)) {
    SCOPED_TRACE(p->gameObject().name());
    auto* r = p->gameObject().getComponent<hv::SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rootBone.get(), &root->gameObject());
    EXPECT_EQ(r->sharedMaterial()->shader(), kCharacterShader);
    EXPECT_EQ(r->sharedMaterial()->color(), p->color);
    parts++;
  }
  EXPECT_GT(parts, 20);
  // The head is drawn about 20 cm across, whatever the primitive's own size.
  auto* head = m->transform().find(std::string(kHeadPath) + "/Part_Head")->gameObject().getComponent<hv::SkinnedMeshRenderer>();
  // Extents are half sizes, hence the doubling: an extent of 0.1 is a head 0.2 wide.
  hv::Bounds hb = head->worldBounds();
  EXPECT_GT(hb.extents.x * 2, 0.15f);
  EXPECT_LT(hb.extents.x * 2, 0.3f);
}

TEST(CharacterModel, the_ragdoll_variant_has_a_body_on_each_of_the_sixteen_bones) {
  TestWorld w;
  hv::GameObject* r = build(w, modelPath("Sabeth Lunwick", " Ragdoll"));
  auto* ragdoll = r->getComponent<hv::Ragdoll>();
  ASSERT_NE(ragdoll, nullptr);
  // The loop casts 0 to kRagdollBoneCount - 1 to bones, so the ragdoll's bones must be the first
  // values of the enum, without gaps.
  for (int i = 0; i < hv::kRagdollBoneCount; ++i) {
    auto b = static_cast<hv::HumanBone>(i);
    EXPECT_NE(ragdoll->body(b), nullptr) << i;
    EXPECT_EQ(ragdoll->bone(b), r->transform().find(bonePath(b))) << i;
  }
  EXPECT_EQ(build(w, modelPath("Sabeth Lunwick"))->getComponent<hv::Ragdoll>(), nullptr);
}

// Every model the NPC roster names is one the character kit builds.
TEST(CharacterModel, every_model_path_of_the_roster_builds_a_character) {
  TestWorld w;
  auto roster = w.engine.resources().loadJson("ListOfNPCS");
  if (!roster) GTEST_SKIP() << "no roster in this content folder";
  std::vector<std::string> paths;
  // Follows objects and arrays to any depth, so a path is found wherever the roster nests it.
  // Strings and numbers match neither branch and end the recursion.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // Matches keys that end in "ModelPath". The length is tested first because size() - 9 is
        // unsigned and would wrap for a short key such as "Path". Empty values are left out.
        if (k.size() >= 9 && k.compare(k.size() - 9, 9, "ModelPath") == 0 && it->is_string() && !it->get<std::string>().empty())
          paths.push_back(it->get<std::string>());
        walk(*it);
      }
    } else if (j.is_array()) {
      for (const auto& x : j) walk(x);
    }
  };
  walk(*roster);
  // A roster whose keys were renamed would otherwise pass with nothing checked.
  ASSERT_FALSE(paths.empty());
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    // Parsing is checked ahead of building, so a badly written path is told apart from a model
    // that fails to build.
    ASSERT_TRUE(parseCharacterModelPath(p).has_value());
    hv::GameObject* m = build(w, p);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->transform().find(kRightHandPath), nullptr);
  }
}
