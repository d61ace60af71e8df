/*
 * Checks the small helpers the rest of the game leans on: range tests and random picks, the
 * new-year season, touch counting, timeline stepping, walks over the object tree, merging clothing
 * bones into a character, the typewriter text and the roster lookup. Most tests build a small
 * world of their own and put in only the objects the helper needs. Device class, local time and
 * time scale are set by hand, so the results do not hang on the machine. The typewriter is a
 * routine and needs frames to advance.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/MathExtension.h"
#include "core/StaticFunctions.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/ui/Text.h"
#include "npc/NPCScript.h"
#include "platform/input/InputSystem.h"
#include "platform/timeline/PlayableDirector.h"
#include "support/TestWorld.h"

namespace {

TEST(MathExtension, range_test_includes_both_bounds_in_either_order) {
  struct Case { float v, a, b; bool in; };
  // The bounds come in both orders, with values on each edge and just outside. {5, 10, 0} must be
  // inside although the larger bound is first, and {3, 3, 3} shows that a range of zero width
  // still holds its one value.
  const Case cases[] = {{5, 10, 0, true}, {5, 0, 10, true}, {10, 0, 10, true}, {0, 10, 0, true},
                        {-0.01f, 0, 10, false}, {10.01f, 10, 0, false}, {3, 3, 3, true}, {-5, -10, -1, true}};
  for (const Case& c : cases) EXPECT_EQ(MathExtension::IsBetweenRange(c.v, c.a, c.b), c.in) << c.v << " in " << c.a << ".." << c.b;
}

TEST(MathExtension, random_pick_covers_the_list_and_gives_none_for_an_empty_one) {
  hvtest::TestWorld w("pick");
  // With one element the only valid index is 0. The result is an optional, and an empty one does
  // not equal 0, so this also proves that a value is returned.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(MathExtension::PickRandomValue(w.engine, 1), 0);
  std::set<int> seen;
  // With even odds, the chance that 400 draws miss one of four indices is about 4 in 10 to the
  // 50th, so the check on the set's size does not fail by bad luck.
  for (int i = 0; i < 400; ++i) {
    auto v = MathExtension::PickRandomValue(w.engine, 4);
    ASSERT_TRUE(v);
    ASSERT_GE(*v, 0);
    ASSERT_LT(*v, 4);
    seen.insert(*v);
  }
  EXPECT_EQ(seen.size(), 4u);
  // A count of zero or below has no valid index, so the result is empty and a caller must test it
  // before use.
  EXPECT_FALSE(MathExtension::PickRandomValue(w.engine, 0));
  EXPECT_FALSE(MathExtension::PickRandomValue(w.engine, -3));
}

TEST(StaticFunctions, new_year_season_runs_from_day_336_to_day_30) {
  struct Case { int dayOfYear; bool newYear; };
  // The season wraps around the turn of the year, so it is two ranges, not one. The pairs 30/31
  // and 335/336 sit on either side of its edges, and 366 covers the last day of a leap year.
  const Case cases[] = {{1, true}, {30, true}, {31, false}, {200, false}, {335, false}, {336, true}, {366, true}};
  for (const Case& c : cases) {
    hv::DateTime d;
    d.dayOfYear = c.dayOfYear;
    EXPECT_EQ(StaticFunctions::IsNewYear(d), c.newYear) << "day " << c.dayOfYear;
  }
  hvtest::TestWorld w("newyear");
  // Replacing localNow lets the clock-reading variant be tested on fixed days. The seventh value
  // is the day of the year, 30 and then 31, on either side of the season's end.
  w.engine.environment().localNow = [] { return hv::DateTime{2027, 1, 30, 12, 0, 0, 30, 6}; };
  EXPECT_TRUE(StaticFunctions::IsCurrentDateTimeNewYear(w.engine));
  w.engine.environment().localNow = [] { return hv::DateTime{2027, 1, 31, 12, 0, 0, 31, 0}; };
  EXPECT_FALSE(StaticFunctions::IsCurrentDateTimeNewYear(w.engine));
}

TEST(StaticFunctions, multi_touch_counts_only_on_handhelds) {
  hvtest::TestWorld w("touch");
  auto* input = w.engine.system<hv::InputSystem>();
  ASSERT_NE(input, nullptr);
  // Two touches with different ids are set, and the step lets the input system take them in before
  // they are counted.
  input->devices().setTouch(1, {10, 10}, hv::TouchPhase::Began);
  input->devices().setTouch(2, {50, 10}, hv::TouchPhase::Began);
  w.step();
  w.engine.environment().deviceClass = hv::DeviceClass::Desktop;
  EXPECT_FALSE(StaticFunctions::IsInputTouchCountMoreThanOne(w.engine));
  w.engine.environment().deviceClass = hv::DeviceClass::Handheld;
  EXPECT_EQ(StaticFunctions::IsInputTouchCountMoreThanOne(w.engine), input->devices().touchCount() > 1);
  // Without this the comparison above could pass with false on both sides; it proves that two
  // touches really were down.
  EXPECT_GT(input->devices().touchCount(), 1);
}

TEST(StaticFunctions, timeline_step_pauses_the_director_at_a_sixtieth_frame) {
  hvtest::TestWorld w("timeline");
  auto* director = w.make("Director")->addComponent<hv::PlayableDirector>();
  // Frame 90 at sixty frames a second is 90 / 60 = 1.5 s.
  StaticFunctions::SetTime(director, 90);
  EXPECT_FALSE(director->isPlaying());
  EXPECT_DOUBLE_EQ(director->time(), 1.5);
  StaticFunctions::SetTime(nullptr, 10);
}

TEST(StaticFunctions, all_children_lists_descendants_depth_first_without_the_root) {
  hvtest::TestWorld w("children");
  auto* root = w.make("Root");
  auto* a = w.make("A", &root->transform());
  w.make("A1", &a->transform());
  w.make("B", &root->transform());
  auto list = StaticFunctions::AllChildren(&root->transform());
  std::vector<std::string> names;
  for (auto* t : list) names.push_back(t->gameObject().name());
  // A1 standing before B is what shows the depth-first order; going level by level would give A,
  // B, A1.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "B"}));
  EXPECT_TRUE(StaticFunctions::AllChildren(a->transform().child(0)).empty());
}

TEST(StaticFunctions, layer_is_set_on_the_whole_hierarchy) {
  hvtest::TestWorld w("layer");
  auto* root = w.make("Body");
  auto* child = w.make("Bone", &root->transform());
  auto* grandchild = w.make("Tip", &child->transform());
  // Three levels are needed here: a version that reached only direct children would pass for Bone
  // and fail for Tip.
  StaticFunctions::SetLayerRecursively(root, 12);
  EXPECT_EQ(root->layer(), 12);
  EXPECT_EQ(child->layer(), 12);
  EXPECT_EQ(grandchild->layer(), 12);
}

// Builds the smallest rig the merge can work on: Character, Root, hips and right hand, each the
// child of the one before. The bones carry the humanoid names, since the merge pairs bones by
// name.
struct RigFixture {
  hvtest::TestWorld w{"rig"};
  hv::GameObject* character = nullptr;
  hv::GameObject* hips = nullptr;
  hv::GameObject* hand = nullptr;
  RigFixture() {
    character = w.make("Character");
    auto* root = w.make("Root", &character->transform());
    hips = w.make(hv::humanoid::kHips, &root->transform());
    hips->transform().setPosition({0, 1, 0});
    hand = w.make(hv::humanoid::kRightHand, &hips->transform());
    hand->transform().setPosition({0.5f, 1.2f, 0});
  }
};

TEST(StaticFunctions, rig_merge_moves_each_clothing_bone_under_its_namesake) {
  RigFixture f;
  auto* gloves = f.w.make("Gloves");
  auto* gRoot = f.w.make("Root", &gloves->transform());
  auto* gHips = f.w.make(hv::humanoid::kHips, &gRoot->transform());
  auto* gHand = f.w.make(hv::humanoid::kRightHand, &gHips->transform());
  auto* gExtra = f.w.make("GloveMesh", &gloves->transform());
  // The glove's hand starts far away and turned by 45 degrees, so that the checks can tell a
  // snapped position from one that was right already, and a kept rotation from one that was reset.
  gHand->transform().setPosition({9, 9, 9});
  hv::Quat turned = hv::Quat::euler(0, 45, 0);
  gHand->transform().setRotation(turned);

  StaticFunctions::InstantiateGlovesForCharacterIngame(f.character, gloves, false);

  // The hand ends under the character's hand and no longer under the glove's own hips, so each
  // bone is moved by itself and not merely carried along with its parent.
  EXPECT_EQ(gHand->transform().parent(), &f.hand->transform());
  EXPECT_EQ(gHips->transform().parent(), &f.hips->transform());
  EXPECT_NEAR(gHand->transform().position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(gHand->transform().position().y, 1.2f, 1e-4f);
  // Rotation is kept, position snapped.
  EXPECT_NEAR(hv::Quat::angle(gHand->transform().rotation(), turned), 0.0f, 0.5f);
  // The suffix is the name of the clothing's root object. It also keeps the moved bone from
  // sharing a plain bone name with the character's own.
  EXPECT_EQ(gHand->name(), std::string(hv::humanoid::kRightHand) + "_Gloves");
  EXPECT_EQ(gHips->name(), std::string(hv::humanoid::kHips) + "_Gloves");
  // "Root" of the gloves matches the character's "Root" too; the mesh has no namesake and stays.
  EXPECT_EQ(gExtra->transform().parent(), &gloves->transform());
  // A second merge finds nothing left to match on the already moved bones.
  auto* skirt = f.w.make("Skirt");
  // The character now has two hips below it, its own and the renamed one from the gloves. The
  // skirt's hips must land under the plain one.
  auto* sHips = f.w.make(hv::humanoid::kHips, &skirt->transform());
  StaticFunctions::InstantiateGlovesForCharacterIngame(f.character, skirt, true);
  EXPECT_EQ(sHips->transform().parent(), &f.hips->transform());
  EXPECT_EQ(sHips->name(), std::string(hv::humanoid::kHips) + "_Skirt");
}

TEST(StaticFunctions, rig_merge_with_no_matching_bones_leaves_the_character_unchanged) {
  RigFixture f;
  auto* odd = f.w.make("Odd");
  auto* bone = f.w.make("NotABone", &odd->transform());
  // The count of descendants is taken before the merge; an equal count afterwards means nothing
  // was added to the character or removed from it.
  auto before = StaticFunctions::AllChildren(&f.character->transform()).size();
  StaticFunctions::InstantiateGlovesForCharacterIngame(f.character, odd, false);
  EXPECT_EQ(StaticFunctions::AllChildren(&f.character->transform()).size(), before);
  EXPECT_EQ(bone->transform().parent(), &odd->transform());
  EXPECT_EQ(bone->name(), "NotABone");
}

TEST(StaticFunctions, typewriter_adds_one_code_point_per_thirtieth_of_real_time) {
  hvtest::TestWorld w("type");
  auto* obj = w.make("Clerk");
  auto* label = obj->addComponent<hv::Text>();
  label->setText("old");
  w.engine.setTimeScale(0);  // real time: a paused game still types
  // The second character takes two bytes. Cutting the string byte by byte would show half of it
  // for one step, which the expected list below would catch.
  const std::string text = "h\xC3\xA9llo";  // five characters, six bytes
  std::vector<std::string> seen;
  label->startRoutine(StaticFunctions::TypeDialogueText(label->self<hv::Text>(), text));
  // Taken before any frame has run, so the first entry shows that starting the routine already
  // clears the old text.
  seen.push_back(label->text());
  // Only changes are recorded, so a frame without a new character adds nothing. The limit of 40
  // frames ends the test if the text never completes.
  for (int frame = 0; frame < 40 && label->text() != text; ++frame) {
    w.engine.step(1.0 / 30.0);
    if (seen.back() != label->text()) seen.push_back(label->text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "h", "h\xC3\xA9", "h\xC3\xA9l", "h\xC3\xA9ll", text}));
  EXPECT_EQ(StaticFunctions::CodePointEnds(text).size(), 5u);
}

TEST(StaticFunctions, typewriter_shows_an_empty_text_at_once) {
  hvtest::TestWorld w("type-empty");
  auto* obj = w.make("Clerk");
  auto* label = obj->addComponent<hv::Text>();
  label->setText("old");
  auto h = label->startRoutine(StaticFunctions::TypeDialogueText(label->self<hv::Text>(), ""));
  EXPECT_EQ(label->text(), "");
  // No frame is stepped here: with nothing to type, the routine has to end within its own start.
  EXPECT_TRUE(h.finished());
}

TEST(StaticFunctions, roster_lookup_by_name_gives_the_definition_or_none) {
  hvtest::TestWorld w("lookup");
  auto def = StaticFunctions::GetNPCFromListOfNPCS(w.engine, "Adelrik Prane");
  ASSERT_TRUE(def);
  EXPECT_EQ(def->npcName, "Adelrik Prane");
  // Both an unknown name and an empty one give an empty result, not some default NPC.
  EXPECT_FALSE(StaticFunctions::GetNPCFromListOfNPCS(w.engine, "Nobody At All"));
  EXPECT_FALSE(StaticFunctions::GetNPCFromListOfNPCS(w.engine, ""));
  // The definition outlives the lookup's roster, with the other NPCs its schedule names.
  auto follower = StaticFunctions::GetNPCFromListOfNPCS(w.engine, "Tharic Venmoor");
  ASSERT_TRUE(follower);
  const NPCScript* followed = nullptr;
  // The schedule holds a plain pointer to the other NPC. Reading a name through it below works
  // only while that other definition is still alive.
  for (auto& s : follower->schedules)
    if (s.typeOfEvent == Schedule::TypeOfEvent::FollowStudent) followed = s.npc;
  ASSERT_NE(followed, nullptr);
  EXPECT_EQ(followed->npcName, "Wenna Ostrav");
}

}  // namespace
