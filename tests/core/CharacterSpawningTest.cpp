/*
 * Runs the hub's spawners on small hand-made rosters and checks who appears, how an NPC is put
 * together and what it is connected to. A spawner is a routine that builds its NPCs and fills the
 * hub's lists as soon as it is started, then waits and ties desks to the NPCs present. Teachers
 * are spawned before students, who are handed the teacher list. Spawning a single character takes
 * a shorter road that adds no icon, key or skirt.
 */
#include <gtest/gtest.h>

#include "core/DeskScript.h"
#include "core/StudentMapIconScript.h"
#include "HubFixture.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "player/ItemInteractable.h"

namespace {

using hubtest::def;
using G = NPCScript::Gender;

// The test base supplies SetUp, HubFixture the world, hub and handler. The rosters hold characters
// for each reason to be left out (dead, gone, kidnapped, played, puppet) beside ones that must
// appear, so 7 of the 14 are spawned when the dead are excluded.
struct Spawning : ::testing::Test, hubtest::HubFixture {
  Spawning() : HubFixture("spawning") {}
  void SetUp() override {
    hub->teachers = {{def(47, "Teacher Dead")}, {def(48, "Teacher Keys", G::Female)}, {def(50, "Staff Keys")}, {def(49, "Teacher Kidnapped")}};
    hub->playableCharactersList = {{def(3, "Played Girl", G::Female, true)}, {def(4, "Story Dead", G::Female, true)}, {def(5, "Story Gone", G::Female, true)},
                                   {def(6, "Story Girl", G::Female, true)}};
    hub->studentInformation = {{def(36, "Blind Girl", G::Female, true)}, {def(14, "Key Boy")},          {def(21, "Living Girl", G::Female, true)},
                               {def(22, "Dead Boy")},                     {def(23, "Puppet Boy")},        {def(24, "Rival Girl", G::Female, true)}};
    hub->playerName = "Played Girl";
    hub->deadStudents = {"Teacher Dead", "Staff Keys", "Story Dead", "Dead Boy"};
    hub->goneStudents = {"Story Gone"};
    handler->kidnappedCharacter = "Teacher Kidnapped";
    handler->controlledPuppetCharacterInfo = {true, "Puppet Boy", nullptr};
    // Items 0 to 13, because the keys are taken from this list by index and the highest used is
    // 13.
    for (int i = 0; i < 14; ++i) hub->gameItems.push_back(std::make_shared<ItemScript>(ItemScript{i, "Item" + std::to_string(i), ""}));
  }
  // startRoutine runs a routine up to its first wait, so the NPCs exist when this returns, without
  // a step. The order matters: students receive the teachers already in the hub's list.
  void spawnAll(std::optional<std::string> rivalName) {
    hub->startRoutine(hub->SpawnTeachers());
    hub->startRoutine(hub->SpawnMajorCharacters(true, rivalName));
    hub->startRoutine(hub->SpawnNPCS(true, rivalName));
  }
};

TEST_F(Spawning, spawners_skip_the_dead_the_taken_and_the_player_and_fill_their_lists_at_once) {
  spawnAll(std::string("Rival Girl"));
  // Staff member 50 comes dead or not and is no teacher; the dead and the kidnapped teachers stay away.
  EXPECT_TRUE(has(hub->listofnpcs, "Staff Keys"));
  EXPECT_FALSE(has(hub->teacherslist, "Staff Keys"));
  EXPECT_FALSE(npc("Staff Keys")->isATeacher);
  EXPECT_TRUE(npc("Teacher Keys")->isATeacher);
  EXPECT_FALSE(has(hub->listofnpcs, "Teacher Dead"));
  EXPECT_FALSE(has(hub->listofnpcs, "Teacher Kidnapped"));
  for (const char* absent : {"Played Girl", "Story Dead", "Story Gone", "Dead Boy", "Puppet Boy"}) EXPECT_FALSE(has(hub->listofnpcs, absent)) << absent;
  EXPECT_TRUE(has(hub->listOfNpcsExcludingTeachers, "Story Girl"));
  EXPECT_FALSE(has(hub->listOfNpcsExcludingTeachers, "Teacher Keys"));
  // Id 36 is spawned but is neither a candidate rival nor a living female student.
  EXPECT_TRUE(has(hub->listofnpcs, "Blind Girl"));
  EXPECT_FALSE(has(hub->listOfNpcsExcludingTeachers, "Blind Girl"));
  EXPECT_FALSE(has(hub->aliveFemaleStudents, "Blind Girl"));
  EXPECT_TRUE(has(hub->aliveFemaleStudents, "Living Girl"));
  EXPECT_FALSE(has(hub->aliveFemaleStudents, "Key Boy"));
  // Story characters are not counted as living female students.
  EXPECT_FALSE(has(hub->aliveFemaleStudents, "Story Girl"));
  ASSERT_TRUE(hub->rival.live());
  EXPECT_EQ(hub->rival->npc->npcName, "Rival Girl");
  EXPECT_EQ(hub->rivalInfo->npcName, "Rival Girl");
  // Two staff, one story character and four students: Teacher Keys, Staff Keys, Story Girl, Blind
  // Girl, Key Boy, Living Girl and Rival Girl.
  EXPECT_EQ(hub->listofnpcs.size(), 7u);
}

TEST_F(Spawning, dead_story_characters_and_students_come_when_the_dead_are_not_excluded_except_a_dead_rival) {
  // The rival asked for is dead too. With false the other dead do spawn, which shows that the
  // rival is held back by a check of its own.
  hub->deadStudents.push_back("Rival Girl");
  hub->startRoutine(hub->SpawnMajorCharacters(false, std::nullopt));
  hub->startRoutine(hub->SpawnNPCS(false, std::string("Rival Girl")));
  EXPECT_TRUE(has(hub->listofnpcs, "Story Dead"));
  EXPECT_TRUE(has(hub->listofnpcs, "Dead Boy"));
  EXPECT_FALSE(has(hub->listofnpcs, "Rival Girl"));
  EXPECT_FALSE(hub->rival.live());
}

TEST_F(Spawning, an_npc_is_assembled_in_order_with_its_constants_model_ragdoll_skirt_and_icon) {
  spawnAll(std::string("Rival Girl"));
  Interactable* girl = npc("Rival Girl");
  ASSERT_NE(girl, nullptr);
  hv::GameObject& obj = girl->gameObject();
  EXPECT_EQ(obj.layer(), GameScript::kNPCLayer);
  EXPECT_EQ(obj.tag(), "NPC");
  // Collider, body, agent, NPC and voice come in this order.
  std::vector<int> order;
  // Separate ifs record each match, so a component added twice would lengthen the list and fail,
  // as would a wrong order.
  for (auto& c : obj.components()) {
    if (dynamic_cast<hv::CapsuleCollider*>(c.get())) order.push_back(0);
    if (dynamic_cast<hv::Rigidbody*>(c.get())) order.push_back(1);
    if (dynamic_cast<hv::NavMeshAgent*>(c.get())) order.push_back(2);
    if (dynamic_cast<Interactable*>(c.get())) order.push_back(3);
    if (dynamic_cast<hv::AudioSource*>(c.get())) order.push_back(4);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  auto* capsule = obj.getComponent<hv::CapsuleCollider>();
  EXPECT_FLOAT_EQ(capsule->height, 2.0f);
  EXPECT_FLOAT_EQ(capsule->radius, 0.3f);
  EXPECT_EQ(capsule->center, (hv::Vec3{0, 1, 0}));
  EXPECT_TRUE(obj.getComponent<hv::Rigidbody>()->isKinematic);
  auto* agent = obj.getComponent<hv::NavMeshAgent>();
  EXPECT_FLOAT_EQ(agent->speed(), 1.5f);
  EXPECT_FLOAT_EQ(agent->radius(), 0.25f);
  EXPECT_FLOAT_EQ(agent->stoppingDistance(), 0.0f);
  EXPECT_EQ(agent->priority(), 50);
  auto* voice = obj.getComponent<hv::AudioSource>();
  EXPECT_EQ(voice->spatialBlend, 1.0f);
  EXPECT_EQ(voice->maxDistance, 8.0f);
  EXPECT_EQ(girl->soundSource.live(), voice);

  hv::Transform* shadow = obj.transform().find("ShadowProjector");
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->localPosition(), (hv::Vec3{0, 0.845f, 0.14f}));
  hv::GameObject* model = girl->animatedModel.live();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->transform().parent(), &obj.transform());
  auto* animator = model->getComponent<hv::Animator>();
  EXPECT_TRUE(animator->hasController());
  EXPECT_EQ(animator->cullingMode(), hv::AnimatorCullingMode::CullCompletely);
  // The ragdoll waits unparented at the origin.
  hv::GameObject* ragdoll = girl->ragdollModel.live();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(ragdoll->transform().parent(), nullptr);
  EXPECT_EQ(ragdoll->transform().position(), hv::Vec3::zero());
  // The skirt's bones were merged onto both bodies.
  EXPECT_NE(model->transform().findDeep(std::string(hv::humanoid::kHips) + "_Skirt"), nullptr);
  EXPECT_NE(ragdoll->transform().findDeep(std::string(hv::humanoid::kHips) + "_Skirt"), nullptr);
  // The counterpart without a skirt, so the bones found above come from the skirt and not from the
  // model itself.
  EXPECT_EQ(npc("Key Boy")->animatedModel->transform().findDeep(std::string(hv::humanoid::kHips) + "_Skirt"), nullptr);
  // Hair physics of every model is collected.
  ASSERT_FALSE(hub->modelvisuals.empty());
  EXPECT_EQ(hub->modelvisuals.front().size(), 2u);

  // Map icons: students, story characters and teachers; white for the rival.
  EXPECT_EQ(hub->studentMapIcons.size(), hub->listofnpcs.size());
  for (auto& icon : hub->studentMapIcons) {
    ASSERT_TRUE(icon.live());
    bool isRival = icon->npc->npcName == "Rival Girl";
    EXPECT_EQ(icon->color, isRival ? StudentMapIconScript::kRivalColor : StudentMapIconScript::kOtherColor) << icon->npc->npcName;
    EXPECT_EQ(icon->transform().localPosition(), hv::Vec3::zero());
  }
  // Students know the teachers; teachers are not handed the list.
  EXPECT_EQ(npc("Living Girl")->teachers.size(), hub->teacherslist.size());
  EXPECT_TRUE(npc("Teacher Keys")->teachers.empty());
  EXPECT_EQ(npc("Living Girl")->goHomeNpcGO.live(), hub->goToHomeNPCDoor.live());
}

TEST_F(Spawning, a_missing_model_or_ragdoll_leaves_the_npc_without_it_and_students_warn) {
  struct Case { const char* what; bool student; std::string model, ragdoll; int warnings; };
  // Only students warn, once for each missing part, and the NPC is spawned either way. A model
  // path that names no template counts the same as no path; the ragdoll is still made.
  const Case cases[] = {{"student, no model path", true, "", "TestModels/Ragdoll", 1},
                        {"student, model template missing", true, "Missing/Nobody LOD", "TestModels/Ragdoll", 1},
                        {"student, neither", true, "", "", 2},
                        {"teacher, neither", false, "", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fixture of its own, without the rosters of SetUp, so Lonely is the only one to spawn.
    hubtest::HubFixture f("spawning-missing");
    auto d = def(30, "Lonely");
    d->LOD_ModelPath = c.model;
    d->ragdollModelPath = c.ragdoll;
    (c.student ? f.hub->studentInformation : f.hub->teachers) = {{d}};
    hvtest::LogCounter warnings(hv::LogLevel::Warning);
    f.hub->startRoutine(c.student ? f.hub->SpawnNPCS(true, std::nullopt) : f.hub->SpawnTeachers());
    Interactable* n = f.npc("Lonely");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->animatedModel.live());
    EXPECT_EQ(n->ragdollModel.live() != nullptr, !c.ragdoll.empty());
    EXPECT_EQ(warnings.count, c.warnings);
    // With both parts missing the ragdoll's warning is the last one, since the model is dealt with
    // first. The text for a path without a template is not compared.
    if (c.model.empty() && c.student) {
      EXPECT_EQ(warnings.last, c.ragdoll.empty() ? "Lonely doesn't have a ragdoll." : "Lonely doesn't have an original model.");
    }
  }
}

TEST_F(Spawning, keys_hang_from_the_bone_root_of_ids_14_48_and_50_with_their_items) {
  spawnAll(std::nullopt);
  struct Case { const char* name; int item; };
  // The item is chosen by the character's id: 14 gets item 12, 48 item 11 and 50 item 13. Staff
  // Keys is also among the dead and gets its key all the same.
  for (const Case& c : {Case{"Key Boy", 12}, Case{"Teacher Keys", 11}, Case{"Staff Keys", 13}}) {
    SCOPED_TRACE(c.name);
    hv::Transform* root = npc(c.name)->animatedModel->transform().find("Root");
    ASSERT_NE(root, nullptr);
    hv::Transform* key = root->find("KeyPrefabOnLeg");
    ASSERT_NE(key, nullptr);
    auto* item = key->gameObject().getComponent<ItemInteractable>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->item, hub->gameItems[c.item]);
    EXPECT_TRUE(item->alertNpcsAroundIfStolen);
  }
  EXPECT_EQ(npc("Living Girl")->animatedModel->transform().findDeep("KeyPrefabOnLeg"), nullptr);
  // A model without a bone root, or no model at all, gets no key.
  hv::GameObject* bare = w.engine.resources().instantiate("TestModels/Bare");
  EXPECT_EQ(hub->AddKeyToNPC(12, bare), nullptr);
  EXPECT_EQ(hub->AddKeyToNPC(12, nullptr), nullptr);
}

TEST_F(Spawning, desks_bind_to_their_npcs_after_each_spawners_wait_and_only_once) {
  // Hangs a desk under the hub's desk root and gives it the owner's roster definition. The
  // definition is enough, so the desk can be set up before its NPC exists.
  auto deskFor = [&](const std::string& owner) {
    hv::GameObject* d = w.make("Desk", &hub->desks->transform());
    auto* desk = d->addComponent<DeskScript>();
    for (auto* roster : {&hub->teachers, &hub->playableCharactersList, &hub->studentInformation})
      for (auto& s : *roster)
        if (s.NPC->npcName == owner) desk->SetNPC(s.NPC);
    return desk;
  };
  DeskScript* teacherDesk = deskFor("Teacher Keys");
  DeskScript* storyDesk = deskFor("Story Girl");
  DeskScript* studentDesk = deskFor("Living Girl");
  DeskScript* absentDesk = deskFor("Dead Boy");
  EXPECT_EQ(studentDesk->gameObject().name(), "Living Girl's Desk");
  spawnAll(std::nullopt);
  auto bound = [&] { return std::vector<bool>{teacherDesk->isAssignedToAnNPC, storyDesk->isAssignedToAnNPC, studentDesk->isAssignedToAnNPC}; };
  EXPECT_EQ(bound(), (std::vector<bool>{false, false, false}));
  w.step(1);  // 1/60 s: past the teachers' 0.01 s
  // One step of about 0.017 s is past the teachers' wait but not the 0.1 s and 1 s of the other
  // two. All three desks are bound all the same, since the assignment covers the NPCs already
  // present from the other spawners, and not just the teachers.
  EXPECT_EQ(bound(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(npc("Living Girl")->schoolDesk.live(), &studentDesk->gameObject());
  EXPECT_FALSE(absentDesk->isAssignedToAnNPC);
  // A desk whose NPC turns up later binds at a later call; a bound desk keeps its NPC.
  hub->SpawnASpecificCharacter(absentDesk->npc, {0, 0, 0}, false, true);
  hub->AssignDesksToNPCS();
  EXPECT_TRUE(absentDesk->isAssignedToAnNPC);
  EXPECT_EQ(npc("Dead Boy")->schoolDesk.live(), &absentDesk->gameObject());
}

TEST_F(Spawning, desk_assignment_runs_after_0_01_0_1_and_1_second) {
  // One spawner at a time, with a desk whose NPC appears only after the spawner's wait began.
  struct Case { int spawner; double wait; };
  for (const Case& c : {Case{0, 0.01}, Case{1, 0.1}, Case{2, 1.0}}) {
    SCOPED_TRACE(c.wait);
    // The rosters are empty here, so nobody but Latecomer can take the desk, and one spawner runs
    // so that a single wait is measured.
    hubtest::HubFixture f("spawning-waits");
    auto owner = def(60, "Latecomer");
    hv::GameObject* d = f.w.make("Desk", &f.hub->desks->transform());
    auto* desk = d->addComponent<DeskScript>();
    desk->SetNPC(owner);
    if (c.spawner == 0) f.hub->startRoutine(f.hub->SpawnTeachers());
    if (c.spawner == 1) f.hub->startRoutine(f.hub->SpawnMajorCharacters(true, std::nullopt));
    if (c.spawner == 2) f.hub->startRoutine(f.hub->SpawnNPCS(true, std::nullopt));
    // Spawned after the routine has started, so the desk can only be bound by the assignment at
    // the end of its wait.
    f.hub->SpawnASpecificCharacter(owner, {0, 0, 0}, false, true);
    double t = 0;
    // Small steps of 0.005 s time the wait: 0.1 s takes about 20 of them. The tolerance of 0.0075
    // allows one step more or less. A desk that is never bound ends the loop at 2 s, which misses
    // even the longest wait.
    while (!desk->isAssignedToAnNPC && t < 2.0) {
      f.w.engine.step(0.005);
      t += 0.005;
    }
    EXPECT_NEAR(t, c.wait, 0.0075);
  }
}

TEST_F(Spawning, one_npc_spawned_by_itself_gets_no_icon_key_skirt_or_relationship) {
  // Key Boy would have a relationship, a key and a door if spawned with his roster; each is
  // prepared here so that its absence means something.
  handler->relationshipDatas = {{"Key Boy", 2}};
  hub->goToHomeNPCDoor = w.make("NpcDoor")->ref();
  // 1 is a place in the student roster and not an id: it picks Key Boy, whose id is 14. 99 lies
  // past the end and gives null below.
  Interactable* n = hub->SpawnASpecificCharacter(1, {6.15f, 26.5f, -71.54f}, true, true);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->transform().position(), (hv::Vec3{6.15f, 26.5f, -71.54f}));
  EXPECT_TRUE(n->disablePathfinding);
  EXPECT_EQ(hub->trackedNPC.live(), n);
  EXPECT_TRUE(hub->studentMapIcons.empty());
  EXPECT_EQ(n->animatedModel->transform().findDeep("KeyPrefabOnLeg"), nullptr);
  EXPECT_EQ(n->relationship, Interactable::Relationship::Neutral);
  EXPECT_FALSE(n->goHomeNpcGO.live());
  EXPECT_EQ(hub->SpawnASpecificCharacter(99, {}, false, false), nullptr);
  // A girl spawned by herself counts as a living female; no skirt even with the flag.
  Interactable* girl = hub->SpawnASpecificCharacter(2, {}, false, false);
  EXPECT_TRUE(has(hub->aliveFemaleStudents, "Living Girl"));
  EXPECT_EQ(girl->animatedModel->transform().findDeep(std::string(hv::humanoid::kHips) + "_Skirt"), nullptr);
  // A controlled puppet wears its full model and sees nothing.
  auto puppet = def(23, "Puppet Boy");
  // The bare template has no child named Root, as the key test shows, so finding Root below proves
  // the puppet was built from its full model and not this one.
  puppet->LOD_ModelPath = "TestModels/Bare";
  Interactable* p = hub->SpawnASpecificCharacter(puppet, GameScript::kPuppetSpawn, false, true, true);
  EXPECT_TRUE(p->isAControlledPuppet);
  EXPECT_TRUE(p->disableVision);
  EXPECT_NE(p->animatedModel->transform().find("Root"), nullptr);
}

TEST_F(Spawning, an_npc_model_by_name_is_only_the_model_with_the_npc_controller) {
  hv::GameObject* model = hub->SpawnNPCByName("Living Girl");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->getComponent<Interactable>(), nullptr);
  EXPECT_TRUE(model->getComponent<hv::Animator>()->hasController());
  // A teacher's name gives null just like an unknown one, so a roster teacher cannot be had this
  // way, and callers need a null check.
  EXPECT_EQ(hub->SpawnNPCByName("Teacher Keys"), nullptr);
  EXPECT_EQ(hub->SpawnNPCByName("Nobody"), nullptr);
  // Nothing is added to the hub's NPC list, so the caller has to keep track of the model.
  EXPECT_TRUE(hub->listofnpcs.empty());
}

TEST_F(Spawning, npc_models_share_one_controller_but_keep_their_own_parameters_and_states) {
  spawnAll(std::string("Rival Girl"));
  ASSERT_GE(hub->listofnpcs.size(), 2u);
  std::vector<hv::Animator*> animators;
  for (auto& ref : hub->listofnpcs) animators.push_back(ref->animatedModel->getComponent<hv::Animator>());
  hv::GameObject* byName = hub->SpawnNPCByName("Living Girl");
  ASSERT_NE(byName, nullptr);
  animators.push_back(byName->getComponent<hv::Animator>());
  // Pointer equality: one controller object serves every model, including one made by name. What
  // differs between NPCs therefore has to live in the animator, which the calls below check.
  for (hv::Animator* a : animators) EXPECT_EQ(a->controller(), animators.front()->controller());

  // What one NPC's animator is told stays its own.
  hv::Animator& first = *animators.front();
  hv::Animator& second = *animators[1];
  first.setBool("Move", true);
  first.crossFadeInFixedTime("Walk", 0);
  EXPECT_FALSE(second.getBool("Move"));
  EXPECT_NE(second.currentState().name, "Walk");

  // Another controller path is loaded anew, not handed the one shared so far.
  hub->controller = "Animators/Player";
  hv::GameObject* other = hub->SpawnNPCByName("Key Boy");
  ASSERT_NE(other, nullptr);
  auto* animator = other->getComponent<hv::Animator>();
  ASSERT_TRUE(animator->hasController());
  // The first animator still holds the earlier controller, so a reused one would compare equal
  // here.
  EXPECT_NE(animator->controller(), first.controller());
}

TEST_F(Spawning, a_burned_body_and_a_distant_animator_switch_as_asked) {
  spawnAll(std::nullopt);
  hv::GameObject* model = npc("Key Boy")->animatedModel.live();
  hub->SetBurnedMaterial(model);
  // Every slot of the renderer must hold the burned material; replacing just the first would leave
  // parts in their old look.
  for (auto& m : model->getComponentInChildren<MaterialRenderer>()->sharedMaterials) EXPECT_EQ(m, hub->blackMat);
  auto* animator = model->getComponent<hv::Animator>();
  hub->AddAnimatorSwitcher(model, animator, 12.0f);
  EXPECT_FALSE(animator->enabled());
  hv::Transform* sphere = model->transform().find("AnimatorSwitcherSphere");
  ASSERT_NE(sphere, nullptr);
  // The asked distance becomes the scale of a sphere under the model, 12 on each axis.
  EXPECT_EQ(sphere->localScale(), (hv::Vec3{12, 12, 12}));
}

}  // namespace
