// What a witness does: the shock of each reaction by personality, what follows it, and the
// runs to a teacher, home or after the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "npc/ParameterAnimator.h"
#include "npc/StraightLineAgent.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/TipScript.h"

namespace {

using P = NPCScript::Personality;
using Motive = Interactable::RunToTeacherMotive;

struct Watched : Witnesses {
  int senpai = 0;
  void onSenpaiDetection() override { senpai++; }
};
struct Granted : Achievements {
  std::vector<int> ids;
  void addAchievement(int id) override { ids.push_back(id); }
};
struct Lines : SchoolHud {
  std::vector<bool> flashes;
  void speedLines(bool red) override { flashes.push_back(red); }
};

// A bare school corridor: the player, an exit, a shared speech label and NPCs on straight-line
// agents with no schedule of their own.
struct ReactionWorld {
  hvtest::TestWorld w{"reactions"};
  hv::GameObject* player = nullptr;
  InteractionScript* hands = nullptr;
  hv::GameObject* exit = nullptr;
  hv::Text* label = nullptr;
  std::shared_ptr<Watched> witnesses = std::make_shared<Watched>();
  std::shared_ptr<Granted> achievements = std::make_shared<Granted>();
  std::shared_ptr<Lines> hud = std::make_shared<Lines>();

  ReactionWorld() {
    GameServices& s = GameServices::of(w.engine);
    s.witnesses = witnesses;
    s.achievements = achievements;
    s.hud = hud;
    player = w.make("Player");
    player->transform().setPosition({0, 0, 0});
    hands = player->addComponent<InteractionScript>();
    exit = w.make("GoHome");
    exit->transform().setPosition({0, 0, -40});
    label = w.make("PassiveText")->addComponent<hv::Text>();
  }

  Interactable* npc(P personality, hv::Vec3 at, const std::string& name = "Tamsin Leor", bool teacher = false) {
    auto def = std::make_shared<NPCScript>();
    def->npcName = name;
    def->npcID = 21;
    def->personality = personality;
    hv::GameObject* obj = w.make(name);
    obj->transform().setPosition(at);
    obj->addComponent<StraightLineAgent>();
    hv::GameObject* model = w.make("Model", &obj->transform());
    model->addComponent<ParameterAnimator>();
    auto* n = obj->addComponent<Interactable>();
    n->npc = def;
    n->disablePathfinding = true;
    n->animatedModel = model->ref();
    n->player = player->ref();
    n->interactionScript = hv::refOf(hands);
    n->goHomeNpcGO = exit->ref();
    n->passiveText = hv::refOf(label);
    n->isATeacher = teacher;
    return n;
  }
  void seconds(double s) { w.step(static_cast<int>(s * 60.0 + 0.5)); }
  // The label shows the localized text of one of the keys.
  bool says(const std::vector<std::string>& keys) {
    if (label->text().empty()) return false;
    for (const std::string& k : keys)
      if (label->text() == w.engine.localization().get("NPCSpeech", k)) return true;
    return false;
  }
};

enum class R { Crime, ArmedNearCorpse, BloodyAndArmed, Armed, Bloody, Strange, Stealing, Corpse, Blood };

void start(Interactable& n, R r, hv::Transform* finding) {
  switch (r) {
    case R::Crime: n.startRoutine(n.OnCrimeWitness()); break;
    case R::ArmedNearCorpse: n.startRoutine(n.OnPlayerArmedNearACorpse()); break;
    case R::BloodyAndArmed: n.startRoutine(n.OnPlayerSeenBloodyAndArmed()); break;
    case R::Armed: n.startRoutine(n.OnPlayerArmed()); break;
    case R::Bloody: n.startRoutine(n.OnPlayerSeenBloody()); break;
    case R::Strange: n.startRoutine(n.OnPlayerBehavingStrange()); break;
    case R::Stealing: n.startRoutine(n.OnStealingWitness()); break;
    case R::Corpse: n.startRoutine(n.OnCorpseNotice(*finding)); break;
    case R::Blood: n.startRoutine(n.OnBloodSeen(*finding)); break;
  }
}

enum class Then { Nothing, Home, Chase, Blind };

struct Row {
  R reaction;
  P personality;
  int reputation;
  std::vector<std::string> Interactable::*speech;  // null: the single stealing key
  bool shocked;                                     // during the wait
  bool spooked, crime, suspicious, corpse;          // afterwards
  Then then;
};

TEST(WitnessReactions, each_reaction_by_personality_costs_says_and_leads_on_as_designed) {
  using I = Interactable;
  const std::vector<Row> rows = {
      {R::Crime, P::Coward, 20, &I::witnessingAMurderReactions, true, true, true, false, false, Then::Home},
      {R::Crime, P::Snitch, 20, &I::witnessingAMurderReactions, true, true, true, false, false, Then::Home},  // no teachers
      {R::Crime, P::Brave, 20, &I::witnessingAMurderReactions, true, true, true, false, false, Then::Nothing},
      {R::Crime, P::Soulless, 20, &I::witnessingAMurderReactions, true, false, true, false, false, Then::Blind},
      {R::Crime, P::Responsible, 20, &I::responsibleSeeingPlayerNearCorpse, false, false, true, true, false, Then::Chase},
      {R::ArmedNearCorpse, P::Brave, 20, &I::seeingArmedBloodyPlayerNearACorpse, true, true, true, false, false, Then::Nothing},
      {R::ArmedNearCorpse, P::Responsible, 20, &I::responsibleSeeingPlayerNearCorpse, false, false, true, true, false, Then::Chase},
      {R::BloodyAndArmed, P::Coward, 10, &I::seeingArmedBloodyPlayer, true, true, true, false, false, Then::Home},
      {R::BloodyAndArmed, P::Responsible, 10, &I::responsibleSeeingAKnifeReactions, false, false, false, true, false, Then::Chase},
      {R::Armed, P::Coward, 10, &I::seeingAKnifeReactions, true, false, false, true, false, Then::Nothing},
      {R::Armed, P::Responsible, 10, &I::responsibleSeeingAKnifeReactions, false, false, false, true, false, Then::Chase},
      {R::Bloody, P::Brave, 10, &I::seeingBloodyPlayer, true, false, false, true, false, Then::Nothing},
      {R::Bloody, P::Responsible, 10, &I::responsibleSeeingPlayerBloody, false, false, false, true, false, Then::Chase},
      {R::Strange, P::Responsible, 10, &I::seeingPlayerLaugh, true, false, false, true, false, Then::Nothing},
      {R::Stealing, P::Coward, 20, nullptr, true, false, false, true, false, Then::Nothing},
      {R::Stealing, P::Responsible, 10, &I::responsibleSeeingPlayerSteal, false, false, false, true, false, Then::Chase},
      {R::Corpse, P::Coward, 0, &I::findingACorpseReactions, false, true, false, false, true, Then::Home},
      {R::Corpse, P::Brave, 0, &I::findingACorpseReactions, false, true, false, false, true, Then::Nothing},
      {R::Blood, P::Soulless, 0, &I::seeingBlood, true, false, false, false, true, Then::Blind},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "reaction " << static_cast<int>(row.reaction) << " personality "
                                      << static_cast<int>(row.personality));
    ReactionWorld t;
    // Far enough that no chase reaches the player within the table's few seconds.
    Interactable* n = t.npc(row.personality, {0, 0, 60});
    hv::GameObject* body = t.w.make("Body");
    body->transform().setPosition({0, 0, 62});
    t.w.step();
    start(*n, row.reaction, &body->transform());
    t.w.step();
    EXPECT_EQ(n->reputationToSubtract, row.reputation) << "the cost comes at once";
    EXPECT_EQ(n->isShocked, row.shocked);
    const std::vector<std::string> stealing{Interactable::kStealingSpeechKey};
    EXPECT_TRUE(t.says(row.speech ? n->*row.speech : stealing)) << t.label->text();
    t.seconds(4.5);
    EXPECT_FALSE(n->isShocked);
    EXPECT_EQ(n->isSpooked, row.spooked);
    EXPECT_EQ(n->hasSeenPlayerCommittingAMurder, row.crime);
    EXPECT_EQ(n->isSuspiciousOfPlayer, row.suspicious);
    EXPECT_EQ(n->hasSeenACorpse, row.corpse);
    EXPECT_EQ(n->isGoingHome, row.then == Then::Home);
    EXPECT_EQ(n->fleeingSchoolSpooked, row.then == Then::Home);
    EXPECT_EQ(n->isFollowingPlayer, row.then == Then::Chase);
    EXPECT_EQ(n->disableVision, row.then == Then::Chase || row.then == Then::Blind);
    if (row.then == Then::Home) EXPECT_EQ(n->thisAI->destination(), t.exit->transform().position());
    EXPECT_EQ(t.hands->hasTriggeredATeacher, row.then == Then::Chase);
    EXPECT_EQ(t.witnesses->senpai, 0);
  }
}

TEST(WitnessReactions, a_coward_who_sees_a_murder_costs_20_at_once_and_heads_for_the_exit_after_2_seconds) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Coward, {0, 0, 3});
  t.w.step();
  n->startRoutine(n->OnCrimeWitness());
  EXPECT_EQ(n->reputationToSubtract, 20);
  EXPECT_EQ(n->relationship, Interactable::Relationship::Negative);
  ASSERT_EQ(t.hud->flashes, std::vector<bool>{true});
  EXPECT_EQ(n->turnToTarget.get(), t.player);
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(n->anim)->currentState(), Interactable::kShockState);
  t.seconds(1.9);
  EXPECT_TRUE(n->isShocked);
  EXPECT_FALSE(n->isGoingHome);
  t.seconds(0.2);
  EXPECT_FALSE(n->isShocked);
  EXPECT_TRUE(n->isSpooked);
  EXPECT_TRUE(n->isGoingHome);
  t.seconds(1);
  EXPECT_LT(n->transform().position().z, 3.0f) << "running toward the exit";
  EXPECT_TRUE(t.label->text().empty()) << "the speech ends with the shock";
}

TEST(WitnessReactions, an_npc_killed_during_its_shock_does_nothing_more) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Coward, {0, 0, 3});
  t.w.step();
  n->startRoutine(n->OnCrimeWitness());
  t.seconds(1);
  // What an attack does to its victim: its routines end with it.
  n->isBeingKilled = true;
  n->stopAllRoutines();
  t.seconds(3);
  EXPECT_FALSE(n->isSpooked);
  EXPECT_FALSE(n->isGoingHome);
  EXPECT_EQ(n->reputationToSubtract, 20);
}

TEST(WitnessReactions, a_reaction_started_on_a_dead_dying_or_shocked_npc_does_nothing) {
  const std::vector<std::function<void(Interactable&)>> states = {
      [](Interactable& n) { n.isDead = true; }, [](Interactable& n) { n.isBeingKilled = true; },
      [](Interactable& n) { n.isShocked = true; }};
  for (std::size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    ReactionWorld t;
    Interactable* n = t.npc(P::Coward, {0, 0, 3});
    t.w.step();
    states[i](*n);
    n->startRoutine(n->OnStealingWitness());
    n->startRoutine(n->OnCrimeWitness());
    t.seconds(3);
    EXPECT_EQ(n->reputationToSubtract, 0);
    EXPECT_FALSE(n->isSuspiciousOfPlayer);
    EXPECT_FALSE(n->isGoingHome);
  }
}

TEST(WitnessReactions, a_brave_witness_stays_spooked_for_the_rest_of_the_day) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Brave, {0, 0, 3});
  t.w.step();
  n->startRoutine(n->OnCrimeWitness());
  t.seconds(60);
  EXPECT_TRUE(n->isSpooked);
  EXPECT_FALSE(n->isGoingHome);
}

TEST(WitnessReactions, the_senpai_and_the_stalker_hooks_run_for_a_crime) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Brave, {0, 0, 3});
  n->isSenpai = true;
  n->isStalking = true;
  t.w.step();
  n->startRoutine(n->OnCrimeWitness());
  EXPECT_EQ(t.witnesses->senpai, 1);
  EXPECT_EQ(t.achievements->ids, std::vector<int>{14});
}

TEST(WitnessReactions, a_snitch_whose_finding_was_removed_leads_the_teacher_to_where_it_lay) {
  ReactionWorld t;
  hvtest::LogCounter errors(hv::LogLevel::Error);
  Interactable* snitch = t.npc(P::Snitch, {0, 0, 3}, "Tamsin Leor");
  Interactable* teacher = t.npc(P::Responsible, {6, 0, 3}, "Mirel Daunt", true);
  snitch->teachers = {hv::refOf(teacher)};
  hv::GameObject* body = t.w.make("Body");
  body->transform().setPosition({0, 0, 8});
  t.w.step();
  snitch->startRoutine(snitch->OnCorpseNotice(body->transform()));
  t.seconds(1);
  t.w.engine.destroy(body);
  t.seconds(3.1);
  EXPECT_TRUE(snitch->isRunningToTeacherToReportCrime) << "off to the teacher";
  t.seconds(3);
  ASSERT_TRUE(snitch->isInvolvedInSecondaryAction) << "the two meet";
  EXPECT_TRUE(teacher->isInvolvedInSecondaryAction);
  t.seconds(3.1);
  EXPECT_EQ(snitch->thisAI->destination(), (hv::Vec3{0, 0, 8}));
  EXPECT_EQ(teacher->thisAI->destination(), (hv::Vec3{0, 0, 8}));
  t.seconds(6);
  EXPECT_FALSE(snitch->isInvolvedInSecondaryAction) << "a lead completed frees both";
  EXPECT_FALSE(teacher->isInvolvedInSecondaryAction);
  EXPECT_FALSE(snitch->isRunningToTeacherToReportCrime);
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(snitch->anim)->currentState(), snitch->guardBodyAnimState)
      << "without a desk the snitch guards where it stands";
  EXPECT_TRUE(snitch->isSpooked);
  EXPECT_EQ(errors.count, 0) << errors.last;
}

TEST(Reporting, a_snitch_with_no_teacher_left_runs_home_and_a_dead_teacher_is_never_chosen) {
  ReactionWorld t;
  Interactable* snitch = t.npc(P::Snitch, {0, 0, 3});
  Interactable* dead = t.npc(P::Brave, {5, 0, 0}, "Mirel Daunt", true);
  Interactable* gone = t.npc(P::Brave, {5, 0, 5}, "Oska Venn", true);
  Interactable* alive = t.npc(P::Brave, {-5, 0, 0}, "Hale Corrin", true);
  snitch->teachers = {hv::refOf(dead), hv::refOf(gone), hv::refOf(alive)};
  dead->isDead = true;
  t.w.engine.destroy(&gone->gameObject());
  t.w.step();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(snitch->PickTeacher(), alive);
  alive->isDead = true;
  snitch->startRoutine(snitch->RunToTeacher(Motive::InformPlayerCommittedCrime));
  t.w.step();
  EXPECT_TRUE(snitch->isGoingHome);
  EXPECT_FALSE(snitch->isRunningToTeacherToReportCrime);
}

TEST(Reporting, a_chase_stops_without_an_arrest_when_the_player_sits_in_class) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Responsible, {0, 0, 20});
  t.w.step();
  n->startRoutine(n->OnPlayerArmed());
  t.seconds(1);
  t.hands->attendingClasses = true;
  t.seconds(2);
  EXPECT_FALSE(n->isFollowingPlayer);
  EXPECT_FALSE(t.hands->isKnocked);
  EXPECT_TRUE(n->disableVision) << "the chaser stays blind for the day";
}

// ---- in the real school ------------------------------------------------------------------

struct School : ::testing::Test {
  hvtest::TestWorld w{"reporting-school"};
  GameScript* hub = nullptr;
  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    if (!hub) GTEST_SKIP() << "no school start-up registered";
  }
  Interactable* first(bool teacher) {
    for (auto& r : hub->listofnpcs)
      if (Interactable* n = r.live(); n && n->isATeacher == teacher && !n->isDead) return n;
    for (auto& r : hub->teacherslist)
      if (Interactable* n = r.live(); n && teacher) return n;
    return nullptr;
  }
  std::string text(const std::string& key, const std::vector<std::string>& args = {}) {
    return args.empty() ? w.engine.localization().get("GameStrings", key) : w.engine.localization().format("GameStrings", key, args);
  }
};

TEST_F(School, a_witness_reaching_a_teacher_shows_the_told_tip_with_its_name) {
  Interactable* student = first(false);
  Interactable* teacher = first(true);
  ASSERT_TRUE(student && teacher);
  student->teachers = {hv::refOf(teacher)};
  student->transform().setPosition(teacher->transform().position() + hv::Vec3{1.0f, 0, 0});
  student->startRoutine(student->RunToTeacher(Motive::InformPlayerCommittedCrime));
  w.step(3);
  TipScript* tip = hub->tipScript.live();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->shownText(), text("OnTold", {student->npc->npcName}));
  EXPECT_FALSE(student->isRunningToTeacherToReportCrime);
}

TEST_F(School, a_report_after_another_npc_knocked_the_player_out_tells_no_one) {
  Interactable* student = first(false);
  Interactable* teacher = first(true);
  ASSERT_TRUE(student && teacher);
  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  hands->isKnocked = true;
  student->teachers = {hv::refOf(teacher)};
  student->transform().setPosition(teacher->transform().position() + hv::Vec3{1.0f, 0, 0});
  student->startRoutine(student->RunToTeacher(Motive::InformPlayerCommittedCrime));
  w.step(3);
  EXPECT_NE(hub->tipScript->shownText(), text("OnTold", {student->npc->npcName}));
}

TEST_F(School, a_responsible_chaser_within_2_metres_knocks_the_player_out_and_arrests) {
  Interactable* student = first(false);
  ASSERT_NE(student, nullptr);
  hv::GameObject* player = &hub->interactionScript->gameObject();
  ASSERT_NE(player, nullptr);
  student->transform().setPosition(player->transform().position() + hv::Vec3{1.8f, 0, 0});
  student->isFollowingPlayer = true;
  student->startRoutine(student->FollowPlayerToKnockOut(Interactable::KnockOutMotive::Arrest));
  w.step(2);
  EXPECT_TRUE(hub->interactionScript->isKnocked);
  EXPECT_TRUE(hub->interactionScript->hasTriggeredATeacher);
  w.engine.stepFrames(150, 1.0 / 60.0);
  EXPECT_EQ(hub->tipScript->shownText(), text("WereArrested"));
  EXPECT_FALSE(student->isFollowingPlayer);
}

}  // namespace
