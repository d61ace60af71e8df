/*
 * Checks what the hub remembers about its NPCs: who died, who went home, who a look-up still
 * finds, and who notices a theft. DeathsWorld wraps the hub fixture, so loops over cases can build
 * a fresh world per case, while the Deaths fixture hands the other tests a single one. Services
 * held in GameServices are replaced by small recorders that write into counters and vectors owned
 * by the tests. Objects leave the world through w.step(), so tests step before asking what has
 * gone. The last test repeats the main checks on a school day started the normal way.
 */
#include <gtest/gtest.h>

#include <set>

#include "HubFixture.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/data/Localization.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Image.h"
#include "support/SchoolStart.h"

namespace {

using hubtest::def;
using G = NPCScript::Gender;

// Holds only a reference to the counter, so a test can read the total without keeping a pointer to
// the service that the hub calls.
struct ObjectiveCounter : SchoolHud {
  int& completed;
  explicit ObjectiveCounter(int& c) : completed(c) {}
  void mainObjectiveCompleted() override { completed++; }
};
// Stores the name from the NPC's definition, which means a reported Interactable must have its npc
// set.
struct StealingWitnesses : Witnesses {
  std::vector<std::string>& seen;
  explicit StealingWitnesses(std::vector<std::string>& s) : seen(s) {}
  void onStealingWitness(Interactable& n) override { seen.push_back(n.npc->npcName); }
};
// Stores the name of the row object, not of the NPC, so a recorded pair also proves which row the
// hub looked up.
struct ContactRows : Phone {
  std::vector<std::pair<std::string, int>>& shown;
  explicit ContactRows(std::vector<std::pair<std::string, int>>& s) : shown(s) {}
  void setContactRelationship(hv::GameObject& row, int r) override { shown.emplace_back(row.name(), r); }
};

// Kept separate from ::testing::Test so that a test body can create further worlds as plain
// locals.
struct DeathsWorld : hubtest::HubFixture {
  int objectivesCompleted = 0;
  DeathsWorld() : HubFixture("deaths") {
    GameServices::of(w.engine).hud = std::make_shared<ObjectiveCounter>(objectivesCompleted);
  }
  // Defaults to a male at the origin, so a test that draws from the female NPCs has to pass
  // G::Female itself.
  Interactable* spawn(int id, const std::string& name, G g = G::Male, hv::Vec3 at = {}) {
    return hub->SpawnASpecificCharacter(def(id, name, g), at, false, true);
  }
  // Makes one child per name, with the object name equal to the NPC's name, because that is how a
  // row is found. Until this is called the hub has no contact list at all, which some tests rely
  // on.
  hv::GameObject* makeContactList(std::initializer_list<std::string> names) {
    hv::GameObject* list = w.make("ContactsContent");
    for (const auto& n : names) w.make(n, &list->transform());
    hub->contactsContentList = list->ref();
    return list;
  }
  // Counts the direct children of the named row that carry an Image. A missing row also gives 0,
  // so 0 alone does not tell a row without a cross from no row. It is static so that a test
  // without a DeathsWorld can use it.
  static int crosses(hv::GameObject* list, const std::string& name) {
    hv::Transform* row = list->transform().find(name);
    if (!row) return 0;
    int n = 0;
    for (int i = 0; i < row->childCount(); ++i) n += row->child(i)->gameObject().getComponent<hv::Image>() != nullptr;
    return n;
  }
};
// Members such as hub and w are reachable by bare name in a TEST_F body, and they mean this world,
// not one the body creates itself.
struct Deaths : ::testing::Test, DeathsWorld {};

// NPCDied runs twice for one victim, yet each list gets one entry and the row one cross. For the
// rival objectivesCompleted ends at 1, not 2, and for the others at 0.
TEST_F(Deaths, each_death_is_recorded_once_crossed_out_and_only_the_rivals_completes_the_objective) {
  struct Case {
    std::string who;
    bool contact;
    int objectives;
    // True when the death should empty teacherslist, which happens for the teacher alone because
    // the list holds just that entry.
    bool leavesTeachers;
  };
  const std::vector<Case> cases = {
      {"Rival Girl", true, 1, false},
      {"Plain Boy", true, 0, false},
      {"Old Teacher", true, 0, true},
      {"Rival Girl", false, 1, false},
      {"Plain Boy", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who + (c.contact ? " with contact" : " without contact"));
    // Everything below must go through f. The bare names hub and w would reach the fixture's own
    // world, which has none of these NPCs.
    DeathsWorld f;
    Interactable* rival = f.spawn(24, "Rival Girl", G::Female);
    f.spawn(22, "Plain Boy");
    Interactable* teacher = f.spawn(47, "Old Teacher");
    f.hub->teacherslist = {teacher->self<Interactable>()};
    // rival refers to the NPC in the world and rivalInfo to its definition. They are separate
    // because the definition has to stay known after the NPC has left.
    f.hub->rival = rival->self<Interactable>();
    f.hub->rivalInfo = rival->npc;
    // Null in the cases without contact, so the same deaths also run through a hub that has no
    // list to mark.
    hv::GameObject* list = c.contact ? f.makeContactList({"Rival Girl", "Plain Boy", "Old Teacher"}) : nullptr;

    Interactable* victim = f.npc(c.who);
    f.hub->NPCDied(*victim);
    f.hub->NPCDied(*victim);  // the same death reported by a second caller

    EXPECT_EQ(f.hub->deadStudents, std::vector<std::string>{c.who});
    EXPECT_EQ(f.hub->listOfStudentsWhoDiedThisDay, std::vector<std::string>{c.who});
    EXPECT_TRUE(f.hub->DidSomeoneDie());
    EXPECT_TRUE(f.hub->WasCharacterKilledToday(c.who));
    // Asks about someone who did not die. Plain Boy serves for that unless he is the victim, and
    // then Rival Girl takes his place.
    EXPECT_FALSE(f.hub->WasCharacterKilledToday(c.who == "Plain Boy" ? "Rival Girl" : "Plain Boy"));
    EXPECT_EQ(f.objectivesCompleted, c.objectives);
    EXPECT_EQ(f.hub->teacherslist.empty(), c.leavesTeachers);
    if (list) {
      EXPECT_EQ(crosses(list, c.who), 1);
      // The rows are made without children, so the cross is child 0.
      hv::Transform* cross = list->transform().find(c.who)->child(0);
      EXPECT_EQ(cross->gameObject().getComponent<hv::Image>()->sprite, "UI/Cross");
      // These are values relative to the row: the cross has to sit exactly on it at unit scale
      // after being parented.
      EXPECT_EQ(cross->localPosition(), hv::Vec3::zero());
      EXPECT_EQ(cross->localScale(), (hv::Vec3{1, 1, 1}));
    }
  }
}

TEST_F(Deaths, a_name_without_a_contact_row_gets_no_cross_and_nothing_breaks) {
  hv::GameObject* list = makeContactList({"Someone Else"});
  hub->MarkThisNPCAsDead("Nobody Listed");
  EXPECT_EQ(crosses(list, "Someone Else"), 0);
  // Only the hub's reference is dropped. The list object stays in the world with a matching row,
  // so the last count shows that this row was not reached by another way.
  hub->contactsContentList = nullptr;
  hub->MarkThisNPCAsDead("Someone Else");
  EXPECT_EQ(crosses(list, "Someone Else"), 0);
}

// Adding skips a name that is already listed. From one earlier name, two additions of Prisoner
// give two entries, and a single removal brings the list back to one. A duplicate could outlive
// that removal and keep counting a living person as dead.
TEST_F(Deaths, a_body_recorded_twice_is_one_entry_so_one_removal_clears_a_prisoner_found_alive) {
  hub->deadStudents = {"Earlier Girl"};
  hub->AddNPCToDeadStudentsList("Prisoner");  // the police screen's hidden person
  hub->AddNPCToDeadStudentsList("Prisoner");  // and the investigation's
  EXPECT_EQ(hub->deadStudents, (std::vector<std::string>{"Earlier Girl", "Prisoner"}));
  hub->RemoveNPCFromDeadStudentsList("Prisoner");
  EXPECT_EQ(hub->deadStudents, std::vector<std::string>{"Earlier Girl"});
  // Removing a name that is absent has to leave the list unchanged.
  hub->RemoveNPCFromDeadStudentsList("Never Listed");
  EXPECT_EQ(hub->deadStudents, std::vector<std::string>{"Earlier Girl"});
  // The answer follows the list: true while one name is left, false once the last has been
  // removed.
  EXPECT_TRUE(hub->DidSomeoneDie());
  hub->RemoveNPCFromDeadStudentsList("Earlier Girl");
  EXPECT_FALSE(hub->DidSomeoneDie());
}

TEST_F(Deaths, lookups_after_a_departure_and_a_death_give_only_npcs_still_in_the_world) {
  Interactable* rival = spawn(24, "Rival Girl", G::Female);
  Interactable* gone = spawn(21, "Gone Girl", G::Female);
  Interactable* dying = spawn(25, "Dying Girl", G::Female);
  Interactable* living = spawn(26, "Living Girl", G::Female);
  hub->rival = rival->self<Interactable>();
  hub->rivalInfo = rival->npc;

  hub->NPCGoneHome(*gone);
  // This NPC stays in the world but must drop out of the random picks, while the list of those in
  // school still includes it at the end.
  dying->isBeingKilled = true;
  // The departure is still pending this frame: the look-ups must not offer it already.
  EXPECT_EQ(hub->GetInteractableByName("Gone Girl"), nullptr);
  w.step();
  EXPECT_EQ(hub->GetInteractableByName("Gone Girl"), nullptr);
  EXPECT_EQ(hub->GetInteractableByName("Living Girl"), living);
  EXPECT_EQ(hub->GetInteractableByName("Nobody"), nullptr);
  EXPECT_TRUE(hub->DidCharacterEscape("Gone Girl"));
  // Fatal on a wrong size, because the next line reads element 0.
  ASSERT_EQ(hub->GetWitnessesThatLeftSchool().size(), 1u);
  EXPECT_EQ(hub->GetWitnessesThatLeftSchool()[0].npcName, "Gone Girl");

  std::set<Interactable*> picked;
  // Two candidates remain. If both are equally likely, 60 draws miss one of them with a chance of
  // about 2 in 2^60, so the set shows who can be picked as well as who cannot.
  for (int i = 0; i < 60; ++i) picked.insert(hub->GetRandomFemaleNPC());
  EXPECT_EQ(picked, (std::set<Interactable*>{rival, living}));

  EXPECT_EQ(hub->GetRivalInteractable(), rival);
  hub->NPCGoneHome(*rival);
  w.step();
  EXPECT_EQ(hub->GetRivalInteractable(), nullptr);
  EXPECT_EQ(hub->GetInteractableByName("Rival Girl"), nullptr);
  // The rival's definition and name stay known after it left.
  EXPECT_TRUE(hub->IsThisNPCTheRival("Rival Girl"));
  EXPECT_EQ(hub->GetRivalName(), std::optional<std::string>("Rival Girl"));

  // Now no candidate is left: two have gone home, one is being killed and this one is dead. The
  // pick has to answer null instead of falling back on one of them.
  living->isDead = true;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(hub->GetRandomFemaleNPC(), nullptr);
  // This list follows a wider rule than the random pick: the dying and the dead count as long as
  // they are in the world. Sets are compared because the order is not part of the check.
  std::vector<Interactable*> present = hub->GetWitnessesInSchool();
  EXPECT_EQ(std::set<Interactable*>(present.begin(), present.end()), (std::set<Interactable*>{dying, living}));
}

// Unlike NPCGoneHome, which makes DidCharacterEscape true and adds a witness who left, this way
// out leaves the gone and dead lists empty.
TEST_F(Deaths, a_student_leaving_school_takes_its_ragdoll_and_leaves_no_record) {
  Interactable* n = spawn(22, "Leaving Boy");
  hv::GameObject* ragdoll = w.make("Leaving Boy Ragdoll");
  n->ragdollModel = ragdoll->ref();
  // Taken before the call, because n must not be used once its object is destroyed, while a Ref
  // can still be asked whether its target is alive.
  hv::Ref<hv::GameObject> body = n->gameObject().ref();
  hub->StudentLeavesSchool(n->gameObject());
  w.step();
  EXPECT_FALSE(body.alive());
  EXPECT_FALSE(ragdoll->ref().alive());
  EXPECT_TRUE(hub->goneStudents.empty());
  EXPECT_TRUE(hub->infoFromGoneStudents.empty());
  EXPECT_TRUE(hub->deadStudents.empty());
}

// With no NPC spawned and no rival set, each query has to take its empty path: null for objects,
// nullopt for the name, false for the yes-or-no questions.
TEST_F(Deaths, without_a_rival_its_queries_answer_none) {
  EXPECT_EQ(hub->GetRival(), nullptr);
  EXPECT_EQ(hub->GetRivalName(), std::nullopt);
  EXPECT_EQ(hub->GetRivalInteractable(), nullptr);
  EXPECT_FALSE(hub->IsThisNPCTheRival("Anyone"));
  EXPECT_EQ(hub->GetRandomFemaleNPC(), nullptr);
  EXPECT_FALSE(hub->DidSomeoneDie());
}

TEST_F(Deaths, the_question_mark_sits_over_the_head_and_needs_one) {
  Interactable* withHead = spawn(22, "Head Boy", G::Male, {3, 0, 4});
  // The turn gives the rotation check below something to find: a mark that simply inherited its
  // parent's rotation would be a quarter turn away from identity.
  withHead->gameObject().transform().setEulerAngles({0, 90, 0});
  hv::Transform* head = withHead->animatedModel->transform().find(hv::humanoid::kHeadPath);
  ASSERT_NE(head, nullptr);
  // Puts the head at a known height. The mark is then expected at 1.95, which is 0.45 above the
  // head's 1.5.
  head->setPosition({3, 1.5f, 4});

  hv::GameObject* mark = hub->AddQuestionMarkToNPCAboveHead(withHead);
  ASSERT_NE(mark, nullptr);
  // The mark hangs from the NPC's root, although its height is taken from the head.
  EXPECT_EQ(mark->transform().parent(), &withHead->gameObject().transform());
  EXPECT_NEAR(mark->transform().position().y, 1.95f, 1e-4f);
  EXPECT_NEAR(mark->transform().position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(hv::Quat::angle(mark->transform().rotation(), hv::Quat::identity()), 0.0f, 1e-3f);

  auto bare = def(23, "Bare Boy");
  // Both model paths name a model in which no head is found, so the result does not depend on
  // which of the two is loaded.
  bare->LOD_ModelPath = bare->normalModelPath = "TestModels/Bare";
  Interactable* headless = hub->SpawnASpecificCharacter(bare, {}, false, true);
  // Counted beforehand, so that an equal count later shows a refused mark leaves no stray child
  // behind.
  const int childrenBefore = headless->gameObject().transform().childCount();
  EXPECT_EQ(hub->AddQuestionMarkToNPCAboveHead(headless), nullptr);
  EXPECT_EQ(headless->gameObject().transform().childCount(), childrenBefore);
  EXPECT_EQ(hub->AddQuestionMarkToNPCAboveHead(nullptr), nullptr);

  // The sleeping effect goes under the head, and without a head nowhere.
  const int headChildren = head->childCount();
  hub->TryToAddSleepingEffect(*withHead->animatedModel);
  EXPECT_EQ(head->childCount(), headChildren + 1);
  hub->TryToAddSleepingEffect(headless->gameObject());
  EXPECT_EQ(headless->gameObject().transform().childCount(), childrenBefore);
}

TEST_F(Deaths, forgetting_the_player_clears_every_npcs_alarm) {
  Interactable* a = spawn(22, "Alarmed Boy");
  Interactable* b = spawn(21, "Following Girl", G::Female);
  for (Interactable* n : {a, b})
    n->isRunningToTeacherToReportCrime = n->hasSeenPlayerCommittingAMurder = n->isSuspiciousOfPlayer = n->isFollowingPlayer =
        n->disableVision = true;
  hub->MakeNPCSForgetPlayer();
  for (Interactable* n : {a, b}) {
    // One flag left set on either NPC makes the whole expression true, so five flags must be
    // cleared on both.
    EXPECT_FALSE(n->isRunningToTeacherToReportCrime || n->hasSeenPlayerCommittingAMurder || n->isSuspiciousOfPlayer ||
                 n->isFollowingPlayer || n->disableVision);
  }
}

TEST_F(Deaths, contact_relationship_and_the_crouch_blocker_follow_the_scene_they_are_in) {
  std::vector<std::pair<std::string, int>> shown;
  GameServices::of(w.engine).phone = std::make_shared<ContactRows>(shown);
  Interactable* listed = spawn(22, "Listed Boy");
  Interactable* unlisted = spawn(23, "Unlisted Boy");
  // Of the three calls only the middle one may reach the phone. This one finds no list, and the
  // last finds no row for its NPC, so shown ends with the single pair Listed Boy and 2.
  hub->SetRelationshipUISpecificNPC(*listed, 1);  // no contact list (home, town)
  makeContactList({"Listed Boy"});
  hub->SetRelationshipUISpecificNPC(*listed, 2);
  hub->SetRelationshipUISpecificNPC(*unlisted, 1);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"Listed Boy", 2}}));

  hub->ToggleStructureBlocker(true);  // none in the scene: nothing happens
  hv::GameObject* blocker = w.make("CrouchStructureTrigger");
  hub->crouchStructureTrigger = blocker->ref();
  // Switched off first and on afterwards, so the second check cannot pass merely on the state the
  // object was made with.
  hub->ToggleStructureBlocker(false);
  EXPECT_FALSE(blocker->activeSelf());
  hub->ToggleStructureBlocker(true);
  EXPECT_TRUE(blocker->activeSelf());
}

// The mode is read when the text is asked for: changing gameMode on the same hub turns the
// sentence into an empty string.
TEST_F(Deaths, the_arrest_text_adds_never_having_senpai_only_in_yandere) {
  hub->gameMode = GameScript::GameMode::Yandere;
  const std::string line = hub->GetNeverHaveSenpaiStringIfYandere();
  EXPECT_EQ(line, "And you will never have Senpai.");
  hub->gameMode = GameScript::GameMode::Yangire;
  EXPECT_EQ(hub->GetNeverHaveSenpaiStringIfYandere(), "");
  hub->playerName = "Played Girl";
  EXPECT_EQ(hub->GetPlayerName(), "Played Girl");
}

// The player at the origin picks something up; one NPC stands where the case puts it.
TEST_F(Deaths, a_theft_is_seen_within_eight_metres_on_the_same_floor_facing_the_player_with_a_clear_line) {
  // For id 50, distraction, spooking, blindness and a height difference do not prevent seeing, but
  // being killed, facing away or a wall still do. The flags after id default to false, so a row
  // that stopped early would also get sees as false.
  struct Case {
    std::string name;
    hv::Vec3 at;
    bool facing = true;
    bool wall = false;
    int id = 22;
    bool distracted = false, spooked = false, blind = false, beingKilled = false;
    bool sees;
  };
  // The values lie on either side of each limit: 7.6 is seen and 8.6 is not, 1.9 up is seen and
  // 2.1 is not. At height 2.1 and depth 5 the straight distance is about 5.4, so the height rule
  // rejects that case, not the distance.
  const std::vector<Case> cases = {
      {"near and facing", {0, 0, 5}, true, false, 22, false, false, false, false, true},
      {"inside eight metres", {0, 0, 7.6f}, true, false, 22, false, false, false, false, true},
      {"beyond eight metres", {0, 0, 8.6f}, true, false, 22, false, false, false, false, false},
      {"up to two metres above", {0, 1.9f, 5}, true, false, 22, false, false, false, false, true},
      {"a floor above", {0, 2.1f, 5}, true, false, 22, false, false, false, false, false},
      {"a floor below", {0, -2.1f, 5}, true, false, 22, false, false, false, false, false},
      {"turned away", {0, 0, 5}, false, false, 22, false, false, false, false, false},
      {"behind a wall", {0, 0, 5}, true, true, 22, false, false, false, false, false},
      {"distracted", {0, 0, 5}, true, false, 22, true, false, false, false, false},
      {"spooked", {0, 0, 5}, true, false, 22, false, true, false, false, false},
      {"blind", {0, 0, 5}, true, false, 22, false, false, true, false, false},
      {"being killed", {0, 0, 5}, true, false, 22, false, false, false, true, false},
      {"watchful staff distracted", {0, 0, 5}, true, false, 50, true, false, false, false, true},
      {"watchful staff spooked", {0, 0, 5}, true, false, 50, false, true, false, false, true},
      {"watchful staff blind", {0, 0, 5}, true, false, 50, false, false, true, false, true},
      {"watchful staff a floor above", {0, 2.1f, 5}, true, false, 50, false, false, false, false, true},
      {"watchful staff being killed", {0, 0, 5}, true, false, 50, false, false, false, true, false},
      {"watchful staff turned away", {0, 0, 5}, false, false, 50, true, false, false, false, false},
      {"watchful staff behind a wall", {0, 0, 5}, true, true, 50, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeathsWorld f;
    std::vector<std::string> seen;
    GameServices::of(f.w.engine).witnesses = std::make_shared<StealingWitnesses>(seen);
    f.hub->player->transform().setPosition({0, 0, 0});
    Interactable* n = f.spawn(c.id, "Witness", G::Male, c.at);
    // The NPCs stand at positive z and the player at the origin, so a forward of -1 in z looks at
    // the player and +1 looks away.
    n->gameObject().transform().setForward(c.facing ? hv::Vec3{0, 0, -1} : hv::Vec3{0, 0, 1});
    n->isDistracted = c.distracted;
    n->isSpooked = c.spooked;
    n->disableVision = c.blind;
    n->isBeingKilled = c.beingKilled;
    if (c.wall) {
      hv::GameObject* wall = f.w.make("Wall");
      wall->setLayer(hv::Layers::kStructure);
      // Halfway between the player at z 0 and the NPC at z 5. Centred at 1.5 with a height of 3,
      // the wall covers heights 0 to 3, so a level line between the two crosses it.
      wall->transform().setPosition({0, 1.5f, 2.5f});
      wall->addComponent<hv::BoxCollider>()->size = {4, 3, 0.2f};
    }
    f.hub->OnStealingItemCheck();
    // Comparing the count also catches a witness who is reported twice for one theft.
    EXPECT_EQ(seen.size(), c.sees ? 1u : 0u);
  }
}

TEST(DeathsInTheSchool, the_real_school_day_looks_up_living_npcs_and_records_a_death) {
  hvtest::TestWorld w{"deaths-school"};
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  Interactable* first = hub->listofnpcs.front().live();
  ASSERT_NE(first, nullptr);
  // Copied now, because the name is still needed after the NPC has been destroyed.
  const std::string name = first->npc->npcName;
  EXPECT_EQ(hub->GetInteractableByName(name), first);
  hub->NPCDied(*first);
  // The test removes the body itself, so the checks that follow show that the death is kept by
  // name and does not need the NPC.
  w.engine.destroy(&first->gameObject());
  w.step();
  EXPECT_EQ(hub->GetInteractableByName(name), nullptr);
  EXPECT_TRUE(hub->WasCharacterKilledToday(name));
  EXPECT_EQ(std::count(hub->deadStudents.begin(), hub->deadStudents.end(), name), 1);
  hv::GameObject* list = hub->contactsContentList.live();
  ASSERT_NE(list, nullptr);
  // Here the list comes from the school start, so its rows must already carry the NPCs' names for
  // the cross to land.
  EXPECT_EQ(DeathsWorld::crosses(list, name), 1);
}

}  // namespace
