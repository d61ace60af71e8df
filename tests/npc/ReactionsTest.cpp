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
#include "core/InGameTime.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/ParameterAnimator.h"
#include "npc/StraightLineAgent.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/TipScript.h"

namespace {

using P = NPCScript::Personality;
using Motive = Interactable::RunToTeacherMotive;

// Counts calls instead of acting on them, so a test can tell a hook that ran once from one that
// ran twice or not at all.
struct Watched : Witnesses {
  int senpai = 0;
  void onSenpaiDetection() override { senpai++; }
};
struct Granted : Achievements {
  std::vector<int> ids;
  void addAchievement(int id) override { ids.push_back(id); }
};
// Keeps the colour flag of each flash in order, true for red, so both the number and the kind of
// flashes can be compared at once.
struct Lines : SchoolHud {
  std::vector<bool> flashes;
  void speedLines(bool red) override { flashes.push_back(red); }
};

// A bare school corridor: the player, an exit, a shared speech label and NPCs on straight-line
// agents with no schedule of their own.
struct ReactionWorld {
  // Declared first and therefore destroyed last: the raw pointers below refer to objects made in
  // this world.
  hvtest::TestWorld w{"reactions"};
  hv::GameObject* player = nullptr;
  InteractionScript* hands = nullptr;
  hv::GameObject* exit = nullptr;
  hv::Text* label = nullptr;
  std::shared_ptr<Watched> witnesses = std::make_shared<Watched>();
  std::shared_ptr<Granted> achievements = std::make_shared<Granted>();
  std::shared_ptr<Lines> hud = std::make_shared<Lines>();

  ReactionWorld() {
    // The recording services go in before the player or an NPC is made, so whatever looks them up
    // from then on finds these.
    GameServices& s = GameServices::of(w.engine);
    s.witnesses = witnesses;
    s.achievements = achievements;
    s.hud = hud;
    player = w.make("Player");
    player->transform().setPosition({0, 0, 0});
    hands = player->addComponent<InteractionScript>();
    exit = w.make("GoHome");
    // The exit lies on the negative z side while witnesses mostly start at positive z, so a run
    // home shows up as a falling z.
    exit->transform().setPosition({0, 0, -40});
    label = w.make("PassiveText")->addComponent<hv::Text>();
  }

  // Makes an NPC with its own definition, id 21 and an empty teacher list, so a Snitch has nobody
  // to report to until a test fills that list. Tests change further fields on the result, then
  // step the world once before they start a routine.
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
  // Counts 60 steps to the second. The cast truncates, so half a step is added to round to the
  // nearest: 0.1 s gives 6 steps and 3.1 s gives 186, even if the product falls just short.
  void seconds(double s) { w.step(static_cast<int>(s * 60.0 + 0.5)); }
  // The label shows the localized text of one of the keys.
  bool says(const std::vector<std::string>& keys) {
    // An empty label counts as silence, even if one of the keys should have an empty text.
    if (label->text().empty()) return false;
    for (const std::string& k : keys)
      if (label->text() == w.engine.localization().get("NPCSpeech", k)) return true;
    return false;
  }
};

enum class R { Crime, ArmedNearCorpse, BloodyAndArmed, Armed, Bloody, Strange, Stealing, Corpse, Blood };

// Turns a table value into the matching routine. Only Corpse and Blood read the finding and
// dereference it, so it must not be null for them; the other reactions ignore it.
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

// What the NPC does once its wait is over. Blind means that sight is off without a chase; a chase
// turns sight off as well, so the two differ in isFollowingPlayer.
enum class Then { Nothing, Home, Chase, Blind };

struct Row {
  R reaction;
  P personality;
  int reputation;
  // A pointer to member, so a row names one of the NPC's own speech lists without copying its
  // keys; it is read through the NPC under test.
  std::vector<std::string> Interactable::*speech;  // null: the single stealing key
  bool shocked;                                     // during the wait
  bool spooked, crime, suspicious, corpse;          // afterwards
  Then then;
};

TEST(WitnessReactions, each_reaction_by_personality_costs_says_and_leads_on_as_designed) {
  using I = Interactable;
  // Read the first row as: a Coward seeing a crime costs 20 at once, speaks a murder line and is
  // in shock; afterwards it is spooked, remembers the crime, is neither suspicious nor has seen a
  // corpse, and goes home.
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
    // A new world for each row, so that no flag, label text or mark on the player carries over
    // from the row before.
    ReactionWorld t;
    // Far enough that no chase reaches the player within the table's few seconds.
    Interactable* n = t.npc(row.personality, {0, 0, 60});
    // Made for all rows to keep the setup uniform, though only the corpse and blood reactions are
    // handed its transform.
    hv::GameObject* body = t.w.make("Body");
    body->transform().setPosition({0, 0, 62});
    t.w.step();
    start(*n, row.reaction, &body->transform());
    t.w.step();
    // Checked one step after the start, long before the wait ends, so a cost charged only
    // afterwards would fail here.
    EXPECT_EQ(n->reputationToSubtract, row.reputation) << "the cost comes at once";
    EXPECT_EQ(n->isShocked, row.shocked);
    // Stealing has one fixed key instead of a list, so it is wrapped in a vector to go through the
    // same check as the other speeches.
    const std::vector<std::string> stealing{Interactable::kStealingSpeechKey};
    EXPECT_TRUE(t.says(row.speech ? n->*row.speech : stealing)) << t.label->text();
    // Long enough for the waits in the table to run out, so what follows shows the lasting outcome
    // and no longer the shock.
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
    // A chase marks the player as having alerted a teacher even though the chaser here is not one;
    // the flag follows the chase, not the chaser's role.
    EXPECT_EQ(t.hands->hasTriggeredATeacher, row.then == Then::Chase);
    // None of these NPCs has isSenpai set, so the hook has to stay silent whatever the reaction.
    EXPECT_EQ(t.witnesses->senpai, 0);
  }
}

TEST(WitnessReactions, a_coward_who_sees_a_murder_costs_20_at_once_and_heads_for_the_exit_after_2_seconds) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Coward, {0, 0, 3});
  t.w.step();
  n->startRoutine(n->OnCrimeWitness());
  // No step lies between the start and these checks: the routine runs up to its first wait inside
  // startRoutine, so cost, relationship, flash, turn and pose are all there at once.
  EXPECT_EQ(n->reputationToSubtract, 20);
  EXPECT_EQ(n->relationship, Interactable::Relationship::Negative);
  ASSERT_EQ(t.hud->flashes, std::vector<bool>{true});
  EXPECT_EQ(n->turnToTarget.get(), t.player);
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(n->anim)->currentState(), Interactable::kShockState);
  // The two waits bracket the 2 seconds: 1.9 s is 114 steps, still in shock, and 0.2 s more makes
  // 126, just past the 120 at which it ends.
  t.seconds(1.9);
  EXPECT_TRUE(n->isShocked);
  EXPECT_FALSE(n->isGoingHome);
  t.seconds(0.2);
  EXPECT_FALSE(n->isShocked);
  EXPECT_TRUE(n->isSpooked);
  EXPECT_TRUE(n->isGoingHome);
  t.seconds(1);
  // It started at z = 3 and the exit is at z = -40, so any smaller z means it has set off the
  // right way.
  EXPECT_LT(n->transform().position().z, 3.0f) << "running toward the exit";
  EXPECT_TRUE(t.label->text().empty()) << "the speech ends with the shock";
}

TEST(WitnessReactions, an_npc_killed_during_its_shock_does_nothing_more) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Coward, {0, 0, 3});
  t.w.step();
  n->startRoutine(n->OnCrimeWitness());
  // Halfway through the 2-second shock, so the part of the routine that spooks the NPC and sends
  // it home has yet to run.
  t.seconds(1);
  // What an attack does to its victim: its routines end with it.
  n->isBeingKilled = true;
  n->stopAllRoutines();
  t.seconds(3);
  EXPECT_FALSE(n->isSpooked);
  EXPECT_FALSE(n->isGoingHome);
  // The cost was charged when the reaction began and is not taken back by the death.
  EXPECT_EQ(n->reputationToSubtract, 20);
}

TEST(WitnessReactions, a_reaction_started_on_a_dead_dying_or_shocked_npc_does_nothing) {
  // Each entry puts a fresh NPC into one state that has to block reactions.
  const std::vector<std::function<void(Interactable&)>> states = {
      [](Interactable& n) { n.isDead = true; }, [](Interactable& n) { n.isBeingKilled = true; },
      [](Interactable& n) { n.isShocked = true; }};
  for (std::size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    ReactionWorld t;
    Interactable* n = t.npc(P::Coward, {0, 0, 3});
    t.w.step();
    states[i](*n);
    // Two different reactions are tried in a row. A total of 0 shows that neither got as far as
    // its first charge, which would otherwise come at once.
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
  // A minute, or 3600 steps, is far beyond the 2-second shock, so a spooked flag that wore off
  // along with the shock or soon after would be noticed.
  t.seconds(60);
  EXPECT_TRUE(n->isSpooked);
  EXPECT_FALSE(n->isGoingHome);
}

TEST(WitnessReactions, the_senpai_and_the_stalker_hooks_run_for_a_crime) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Brave, {0, 0, 3});
  // One NPC carries both flags. Each hook must run exactly once, and without a step in between, so
  // both belong to the part before the wait.
  n->isSenpai = true;
  n->isStalking = true;
  t.w.step();
  n->startRoutine(n->OnCrimeWitness());
  EXPECT_EQ(t.witnesses->senpai, 1);
  EXPECT_EQ(t.achievements->ids, std::vector<int>{14});
}

TEST(WitnessReactions, a_snitch_whose_finding_was_removed_leads_the_teacher_to_where_it_lay) {
  ReactionWorld t;
  // Counts logged errors for the rest of the test, so that a use of the removed body which is
  // merely logged still fails it at the end.
  hvtest::LogCounter errors(hv::LogLevel::Error);
  Interactable* snitch = t.npc(P::Snitch, {0, 0, 3}, "Tamsin Leor");
  Interactable* teacher = t.npc(P::Responsible, {6, 0, 3}, "Mirel Daunt", true);
  // With a single entry in the list the choice of teacher is settled beforehand.
  snitch->teachers = {hv::refOf(teacher)};
  hv::GameObject* body = t.w.make("Body");
  body->transform().setPosition({0, 0, 8});
  t.w.step();
  snitch->startRoutine(snitch->OnCorpseNotice(body->transform()));
  t.seconds(1);
  // The routine was given the body's transform, which is gone from here on, while the NPC is still
  // waiting. All later steps must work from the position kept earlier, (0, 0, 8).
  t.w.engine.destroy(body);
  t.seconds(3.1);
  EXPECT_TRUE(snitch->isRunningToTeacherToReportCrime) << "off to the teacher";
  t.seconds(3);
  ASSERT_TRUE(snitch->isInvolvedInSecondaryAction) << "the two meet";
  EXPECT_TRUE(teacher->isInvolvedInSecondaryAction);
  // Time for the talk. Afterwards both head for the spot itself, since there is no object left to
  // follow.
  t.seconds(3.1);
  EXPECT_EQ(snitch->thisAI->destination(), (hv::Vec3{0, 0, 8}));
  EXPECT_EQ(teacher->thisAI->destination(), (hv::Vec3{0, 0, 8}));
  // From the meeting point near (6, 0, 3) to the spot is close to 8 m, and six seconds cover both
  // the walk and the end of the lead.
  t.seconds(6);
  EXPECT_FALSE(snitch->isInvolvedInSecondaryAction) << "a lead completed frees both";
  EXPECT_FALSE(teacher->isInvolvedInSecondaryAction);
  EXPECT_FALSE(snitch->isRunningToTeacherToReportCrime);
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(snitch->anim)->currentState(), snitch->guardBodyAnimState)
      << "without a desk the snitch guards where it stands";
  EXPECT_TRUE(snitch->isSpooked);
  EXPECT_EQ(errors.count, 0) << errors.last;
}

TEST(Reporting, a_lead_called_off_on_the_way_or_at_the_meeting_lets_go_of_the_teacher) {
  // After 1 s the snitch is still on its way; after 4 s the two have met. Both stages hold on to
  // the teacher in some way and have to let go.
  for (double callOffAt : {1.0, 4.0}) {
    SCOPED_TRACE(callOffAt);
    ReactionWorld t;
    Interactable* snitch = t.npc(P::Snitch, {0, 0, 3}, "Tamsin Leor");
    Interactable* teacher = t.npc(P::Brave, {6, 0, 3}, "Mirel Daunt", true);
    snitch->teachers = {hv::refOf(teacher)};
    t.w.step();
    // Started directly, without the reaction before it, so the times here count from the beginning
    // of the run and include no shock.
    snitch->startRoutine(snitch->RunToTeacherInformTeacherOfFindings({0, 0, 8}));
    t.seconds(callOffAt);
    if (callOffAt > 2) ASSERT_TRUE(teacher->isInvolvedInSecondaryAction) << "met by now";
    // What a revive does to a witness on its way.
    snitch->isRunningToTeacherToReportCrime = false;
    t.seconds(0.5);
    EXPECT_FALSE(snitch->followTarget.alive());
    EXPECT_FALSE(snitch->targetTeacher.alive());
    EXPECT_FALSE(snitch->isInvolvedInSecondaryAction);
    EXPECT_FALSE(teacher->isInvolvedInSecondaryAction);
    EXPECT_FALSE(teacher->thisAI->isStopped()) << "the teacher goes on with its day";
    const hv::Vec3 at = snitch->transform().position();
    // The teacher is moved well away, so a snitch that still followed it would leave its place and
    // exceed the half metre allowed below.
    teacher->transform().setPosition({20, 0, 3});
    t.seconds(2);
    EXPECT_LT(hv::Vec3::distance(snitch->transform().position(), at), 0.5f) << "not trailing the teacher";
  }
}

TEST(Reporting, a_snitch_finding_the_teacher_on_another_errand_leaves_it_be_and_guards_its_spot) {
  ReactionWorld t;
  Interactable* snitch = t.npc(P::Snitch, {0, 0, 3}, "Tamsin Leor");
  Interactable* teacher = t.npc(P::Brave, {3, 0, 3}, "Mirel Daunt", true);
  snitch->teachers = {hv::refOf(teacher)};
  // Set before the snitch arrives, so this claim belongs to another errand. The snitch may clear
  // only a claim it made itself, or it would cut that errand short.
  teacher->isInvolvedInSecondaryAction = true;
  t.w.step();
  snitch->startRoutine(snitch->RunToTeacherInformTeacherOfFindings({0, 0, 8}));
  // The teacher stands just 3 m away, so by now the snitch has reached it, found it taken and
  // given up.
  t.seconds(3);
  EXPECT_TRUE(teacher->isInvolvedInSecondaryAction) << "the other errand keeps its teacher";
  EXPECT_FALSE(snitch->isInvolvedInSecondaryAction);
  EXPECT_FALSE(snitch->isRunningToTeacherToReportCrime);
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(snitch->anim)->currentState(), snitch->guardBodyAnimState);
}

TEST(Reporting, a_snitch_with_no_teacher_left_runs_home_and_a_dead_teacher_is_never_chosen) {
  ReactionWorld t;
  Interactable* snitch = t.npc(P::Snitch, {0, 0, 3});
  Interactable* dead = t.npc(P::Brave, {5, 0, 0}, "Mirel Daunt", true);
  Interactable* gone = t.npc(P::Brave, {5, 0, 5}, "Oska Venn", true);
  Interactable* alive = t.npc(P::Brave, {-5, 0, 0}, "Hale Corrin", true);
  // The list mixes one flagged dead, one whose object is destroyed, so that its reference no
  // longer resolves, and one that can be picked.
  snitch->teachers = {hv::refOf(dead), hv::refOf(gone), hv::refOf(alive)};
  dead->isDead = true;
  t.w.engine.destroy(&gone->gameObject());
  t.w.step();
  // Repeated because one right answer could be luck: an even pick among all three would give the
  // living teacher 20 times with a chance of about 3e-10.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(snitch->PickTeacher(), alive);
  alive->isDead = true;
  // Nobody in the list can be chosen any more, so the run has to turn into going home within a
  // step instead of waiting for a target.
  snitch->startRoutine(snitch->RunToTeacher(Motive::InformPlayerCommittedCrime));
  t.w.step();
  EXPECT_TRUE(snitch->isGoingHome);
  EXPECT_FALSE(snitch->isRunningToTeacherToReportCrime);
}

TEST(Reporting, a_chase_stops_without_an_arrest_when_the_player_sits_in_class) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Responsible, {0, 0, 20});
  t.w.step();
  // A Responsible NPC skips the shock for this reaction and starts the chase, so after one second
  // the chase is under way from 20 m off.
  n->startRoutine(n->OnPlayerArmed());
  t.seconds(1);
  t.hands->attendingClasses = true;
  t.seconds(2);
  EXPECT_FALSE(n->isFollowingPlayer);
  EXPECT_FALSE(t.hands->isKnocked);
  // Ending a chase after the player does not give sight back, unlike the chase after another NPC
  // further down, which clears the same flag.
  EXPECT_TRUE(n->disableVision) << "the chaser stays blind for the day";
}

enum class Trespass { LeavesAt3, StaysTheFull20, DrawsAWeaponAt3 };

// The reputation fields are running totals at that many seconds after the start, not charges added
// then: 10, 30, 50 means 10 first, then 20 twice.
struct TrespassCase {
  Trespass what;
  P personality;
  int npcId;
  int reputationAt4, reputationAt7, reputationAt15, reputationAt30;
  bool chases, reports, blindAt25;
};

TEST(Reporting, a_trespasser_is_shadowed_warned_and_then_reported_apprehended_or_ignored) {
  const std::vector<TrespassCase> cases = {
      // Leaving within 6 s costs only the first 10, and the NPC goes back to its day.
      {Trespass::LeavesAt3, P::Brave, 21, 10, 10, 10, 10, false, false, false},
      // A full shadowing: 10, then 20 at 6 s and 20 at 14 s, then 10 s without sight.
      {Trespass::StaysTheFull20, P::Brave, 21, 10, 30, 50, 50, false, false, true},
      {Trespass::StaysTheFull20, P::Responsible, 21, 10, 30, 50, 50, true, false, false},
      {Trespass::StaysTheFull20, P::Snitch, 21, 10, 30, 50, 50, false, true, false},
      // A weapon drawn ends the wait at once.
      {Trespass::DrawsAWeaponAt3, P::Responsible, 21, 10, 10, 10, 10, true, false, false},
      {Trespass::DrawsAWeaponAt3, P::Brave, 21, 10, 10, 10, 10, false, false, false},
      // Id 50 apprehends at once and free of charge; id 39 runs to report at once.
      {Trespass::StaysTheFull20, P::Brave, FixedNPCId::StaffNotTeacher, 0, 0, 0, 0, true, false, false},
      {Trespass::StaysTheFull20, P::Brave, FixedNPCId::ReportsTrespassAtOnce, 10, 10, 10, 10, false, true, false},
  };
  for (const TrespassCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << static_cast<int>(c.what) << " personality " << static_cast<int>(c.personality)
                                      << " id " << c.npcId);
    ReactionWorld t;
    // Far off, so a chase stays a chase for the whole timeline.
    Interactable* n = t.npc(c.personality, {0, 0, 200});
    // The NPC refers to its definition through a pointer to const. Casting that away is allowed
    // because the object was created non-const, and it happens before the first step, so the id is
    // in place when the NPC starts up.
    std::const_pointer_cast<NPCScript>(n->npc)->npcID = c.npcId;
    // Teacher and NPC are 500 m apart, so a run to report is still in progress at the last check
    // and its signs can be read there.
    Interactable* teacher = t.npc(P::Brave, {0, 0, -300}, "Mirel Daunt", true);
    n->teachers = {hv::refOf(teacher)};
    t.hands->isTrespassing = true;
    t.w.step();
    n->startRoutine(n->OnTrespassingWitness());
    // The waits add up to the checkpoints: 3 + 1 = 4, + 3 = 7, + 8 = 15, + 10 = 25 and + 5 = 30
    // seconds. The player's behaviour changes at 3, one second before the first check.
    t.seconds(3);
    if (c.what == Trespass::LeavesAt3) t.hands->isTrespassing = false;
    if (c.what == Trespass::DrawsAWeaponAt3) t.hands->isHoldingAVisiblyHarmfulWeapon = true;
    t.seconds(1);
    EXPECT_EQ(n->reputationToSubtract, c.reputationAt4);
    // The shadowing by an ordinary NPC is left out because it is still running at this point. In
    // the other cases it has ended or never began.
    if (c.what != Trespass::StaysTheFull20 || c.npcId != 21) EXPECT_FALSE(n->isStalking);
    t.seconds(3);
    EXPECT_EQ(n->reputationToSubtract, c.reputationAt7);
    t.seconds(8);
    EXPECT_EQ(n->reputationToSubtract, c.reputationAt15);
    t.seconds(10);
    // A chase also switches sight off, so either cause is accepted. The Brave NPC's 10 seconds
    // without sight follow its 20 of shadowing and so cover this moment.
    EXPECT_EQ(n->disableVision, c.blindAt25 || c.chases);
    t.seconds(5);
    EXPECT_EQ(n->reputationToSubtract, c.reputationAt30);
    EXPECT_FALSE(n->isStalking) << "no shadowing is left on";
    EXPECT_FALSE(n->finalReactOnTrespasser);
    EXPECT_EQ(n->isFollowingPlayer, c.chases);
    // Either a chosen teacher or the running flag counts as a sign of reporting; in cases that do
    // not report, both have to be absent.
    EXPECT_EQ(n->targetTeacher.get() == &teacher->gameObject() || n->isRunningToTeacherToReportCrime, c.reports);
    // The Brave NPC that shadowed to the end is left out, since its time without sight runs out
    // right around this checkpoint.
    if (!c.blindAt25 && !c.chases) EXPECT_FALSE(n->disableVision);
    // Leaving early must undo the whole interruption, including the effect object over the NPC, or
    // the NPC could not go back to its day.
    if (c.what == Trespass::LeavesAt3) {
      EXPECT_FALSE(n->isDistracted);
      EXPECT_FALSE(n->isShocked);
      EXPECT_FALSE(n->questionMarkEffect.alive());
    }
  }
}

TEST(Reporting, a_responsible_npc_inspects_blood_mopped_up_meanwhile_where_it_was_and_calls_the_police_once) {
  ReactionWorld t;
  // Puts a recorder in place of the police service, so the timers asked for can be counted and
  // their values compared.
  auto police = hvtest::record<hvtest::RecordingPolice>(GameServices::of(t.w.engine).police);
  hvtest::record<hvtest::RecordingHints>(GameServices::of(t.w.engine).hints);
  auto* hub = t.w.make("GameCore")->addComponent<GameScript>();
  Interactable* n = t.npc(P::Responsible, {0, 0, 20});
  n->GameCore = hv::refOf(hub);
  hv::GameObject* pool = t.w.make("BloodPool");
  pool->transform().setPosition({4, 0, 20});
  t.w.step();
  n->startRoutine(n->OnBloodSeen(pool->transform()));
  t.seconds(0.5);
  // The blood vanishes half a second in, during the reaction. The run that follows must use the
  // position noted earlier, (4, 0, 20).
  t.w.engine.destroy(pool);
  t.seconds(1);
  EXPECT_TRUE(n->isRunningToInvestigate);
  EXPECT_EQ(n->thisAI->destination(), (hv::Vec3{4, 0, 20}));
  t.seconds(4);
  EXPECT_LT(hv::Vec3::distance(n->transform().position(), {4, 0, 20}), 1.3f);
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(n->anim)->currentState(), n->inspectSuspiciousThingAnimState);
  // Still inspecting: no call may go out before the inspection is finished.
  EXPECT_TRUE(police->timers.empty());
  t.seconds(9.3);
  EXPECT_EQ(police->timers, std::vector<int>{180});
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(n->anim)->currentState(), n->guardBodyAnimState);
  EXPECT_TRUE(n->isDistracted) << "it stays by the spot";
  // A second call made straight on the hub adds no timer, so it is the hub that keeps the call to
  // one and not merely the NPC's routine.
  hub->CallPolice();
  EXPECT_EQ(police->timers.size(), 1u);
}

TEST(Reporting, a_responsible_npc_catches_a_rampaging_npc_within_2_metres) {
  ReactionWorld t;
  Interactable* n = t.npc(P::Responsible, {0, 0, 20});
  Interactable* rampager = t.npc(P::Brave, {0, 0, 26}, "Oska Venn");
  hv::Ref<Interactable> target = rampager->self<Interactable>();
  t.w.step();
  // Both flags are set by hand so that the routine has something to clear; otherwise the checks
  // after it would hold even if it cleared nothing.
  n->isDistracted = true;
  n->disableVision = true;
  n->startRoutine(n->FollowNPCToKnockOut(target));
  t.seconds(3);
  EXPECT_FALSE(n->isDistracted);
  EXPECT_FALSE(n->disableVision);
  // Comparing the whole list shows that the attack was triggered exactly once, not again on each
  // frame within reach.
  EXPECT_EQ(dynamic_cast<ParameterAnimator*>(n->anim)->triggers, std::vector<std::string>{"AttackTrigger"});
}

TEST(Reporting, an_escort_that_never_finds_a_body_runs_out_and_one_that_does_ends_at_once) {
  // Counts the three calls that mark an escort's course: its start, its running out and its
  // success. Returning null for the circle also makes the routine work without that object.
  struct Talks : Conversation {
    int circles = 0, hasToGo = 0, reported = 0;
    hv::GameObject* addCircleOnNpcFollow(Interactable&, bool) override {
      circles++;
      return nullptr;
    }
    void npcHasToGo(bool) override { hasToGo++; }
    void reportedACrimeSuccessfully() override { reported++; }
  };
  for (bool finds : {false, true}) {
    SCOPED_TRACE(finds);
    ReactionWorld t;
    auto talks = std::make_shared<Talks>();
    GameServices::of(t.w.engine).conversation = talks;
    Interactable* n = t.npc(P::Brave, {0, 0, 20});
    t.w.step();
    // Five seconds of escort. The waits below add up to 2 + 0.1 + 3.1 = 5.2 s, just past the
    // limit.
    n->startRoutine(n->FollowPlayerToInvestigate(5.0f));
    EXPECT_EQ(talks->circles, 1);
    EXPECT_TRUE(n->isFollowingPlayer);
    t.seconds(2);
    // Stands for the NPC's own sighting. The escort has to notice the flag within the next 0.1 s,
    // or 6 steps, rather than at the time limit.
    if (finds) n->hasSeenACorpse = true;
    t.seconds(0.1);
    EXPECT_EQ(n->isFollowingPlayer, !finds);
    EXPECT_EQ(talks->reported, finds ? 1 : 0);
    t.seconds(3.1);
    EXPECT_FALSE(n->isFollowingPlayer);
    // The running-out call belongs to the failed escort alone; a successful one must not make it
    // later when the original time is up.
    EXPECT_EQ(talks->hasToGo, finds ? 0 : 1);
  }
}

// ---- in the real school ------------------------------------------------------------------

struct ReportingInSchool : ::testing::Test {
  hvtest::TestWorld w{"reporting-school"};
  GameScript* hub = nullptr;
  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    // Skipping in SetUp also keeps the test body from running, so the bodies can use the hub
    // without checking it for null.
    if (!hub) GTEST_SKIP() << "no school start-up registered";
  }
  // Returns the first living NPC of the wanted kind. For a teacher it falls back on the separate
  // teacher list, where the dead are not filtered out. It may return null, which the callers
  // check.
  Interactable* first(bool teacher) {
    for (auto& r : hub->listofnpcs)
      if (Interactable* n = r.live(); n && n->isATeacher == teacher && !n->isDead) return n;
    for (auto& r : hub->teacherslist)
      if (Interactable* n = r.live(); n && teacher) return n;
    return nullptr;
  }
  // Expected texts come from the engine's own localization, so the comparisons do not depend on
  // the wording or on the language in use.
  std::string text(const std::string& key, const std::vector<std::string>& args = {}) {
    return args.empty() ? w.engine.localization().get("GameStrings", key) : w.engine.localization().format("GameStrings", key, args);
  }
};

TEST_F(ReportingInSchool, a_witness_reaching_a_teacher_shows_the_told_tip_with_its_name) {
  Interactable* student = first(false);
  Interactable* teacher = first(true);
  ASSERT_TRUE(student && teacher);
  // Replaces the NPC's own list so that the teacher it picks is certain; placed 1 m away, it
  // arrives within the three steps given.
  student->teachers = {hv::refOf(teacher)};
  student->transform().setPosition(teacher->transform().position() + hv::Vec3{1.0f, 0, 0});
  student->startRoutine(student->RunToTeacher(Motive::InformPlayerCommittedCrime));
  w.step(3);
  TipScript* tip = hub->tipScript.live();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->shownText(), text("OnTold", {student->npc->npcName}));
  EXPECT_FALSE(student->isRunningToTeacherToReportCrime);
}

TEST_F(ReportingInSchool, a_report_after_another_npc_knocked_the_player_out_tells_no_one) {
  Interactable* student = first(false);
  Interactable* teacher = first(true);
  ASSERT_TRUE(student && teacher);
  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  // The one difference from the test above. With the same distance and number of steps, a missing
  // tip can only be due to the player being knocked out already.
  hands->isKnocked = true;
  student->teachers = {hv::refOf(teacher)};
  student->transform().setPosition(teacher->transform().position() + hv::Vec3{1.0f, 0, 0});
  student->startRoutine(student->RunToTeacher(Motive::InformPlayerCommittedCrime));
  w.step(3);
  EXPECT_NE(hub->tipScript->shownText(), text("OnTold", {student->npc->npcName}));
}

TEST_F(ReportingInSchool, a_responsible_chaser_within_2_metres_knocks_the_player_out_and_arrests) {
  Interactable* student = first(false);
  ASSERT_NE(student, nullptr);
  hv::GameObject* player = &hub->interactionScript->gameObject();
  ASSERT_NE(player, nullptr);
  // 1.8 m is just inside the 2 metres of reach, so the chase ends in a knock-out at once without
  // any running.
  student->transform().setPosition(player->transform().position() + hv::Vec3{1.8f, 0, 0});
  student->isFollowingPlayer = true;
  student->startRoutine(student->FollowPlayerToKnockOut(Interactable::KnockOutMotive::Arrest));
  w.step(2);
  EXPECT_TRUE(hub->interactionScript->isKnocked);
  EXPECT_TRUE(hub->interactionScript->hasTriggeredATeacher);
  // 150 steps at 60 per second are 2.5 s, which leaves room for the delay between the knock-out
  // and the arrest tip.
  w.engine.stepFrames(150, 1.0 / 60.0);
  EXPECT_EQ(hub->tipScript->shownText(), text("WereArrested"));
  EXPECT_FALSE(student->isFollowingPlayer);
}

TEST_F(ReportingInSchool, a_student_who_overpowers_the_player_holds_it_down_and_the_arrest_follows_in_2_seconds) {
  Interactable* student = first(false);
  ASSERT_NE(student, nullptr);
  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  // Goes through the witness service rather than a routine of the student, so it covers the path
  // on which no chase came first.
  GameServices::of(w.engine).witnesses->apprehendPlayer(*student);
  w.step();
  EXPECT_TRUE(hands->isKnocked);
  EXPECT_LT(hv::Vec3::distance(student->transform().position(), hands->gameObject().transform().position()), 0.5f);
  // The knock-out comes right away but the arrest does not; seeing the tip absent first proves
  // that the later check does not pass on an old text.
  EXPECT_NE(hub->tipScript->shownText(), text("WereArrested"));
  w.engine.stepFrames(150, 1.0 / 60.0);
  EXPECT_EQ(hub->tipScript->shownText(), text("WereArrested"));
  EXPECT_FALSE(student->isFollowingPlayer);
  EXPECT_FALSE(student->isSpooked);
}

TEST_F(ReportingInSchool, after_a_lead_the_teacher_notices_the_body_with_its_own_sight_and_both_go_home_at_the_day_end) {
  Interactable* snitch = nullptr;
  Interactable* victim = nullptr;
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && !n->isATeacher && n->npc) {
      // The else matters: a second Snitch fails the first test and is then turned down by the
      // personality check, so the victim is never a Snitch.
      if (!snitch && n->npc->personality == P::Snitch) snitch = n;
      else if (!victim && n->npc->personality != P::Snitch) victim = n;
    }
  Interactable* teacher = first(true);
  ASSERT_TRUE(snitch && victim && teacher);
  // Copied now because the end of the test looks both up by name, when they may already have left
  // the school.
  const std::string snitchName = snitch->npc->npcName, teacherName = teacher->npc->npcName;
  // Nobody looks; the teacher's eyes open once it is fetched, so what it notices at the finding is
  // its own sighting, not a chance one on its way about the school.
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live()) n->disableVision = true;
  // The body lies in the entrance hall, the snitch a few steps from it.
  const hv::Vec3 hall{8.0f, 0, -16.0f};
  // warp reports whether the spot could be reached on the navigation mesh; going on after a
  // failure would test the lead from the wrong place.
  ASSERT_TRUE(victim->getComponent<hv::NavMeshAgent>()->warp(hall));
  ASSERT_TRUE(snitch->getComponent<hv::NavMeshAgent>()->warp(hall + hv::Vec3{3.0f, 0, 0}));
  w.step();
  victim->Die();
  w.step();
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(w.engine);
  ASSERT_TRUE(registry && !registry->corpsesOnTerritory.empty());
  // Dying registers the body with the investigation. The list has to be non-empty before front()
  // is called, hence the ASSERT above.
  CorpsePropertiesScript* body = registry->corpsesOnTerritory.front().live();
  ASSERT_NE(body, nullptr);
  snitch->teachers = {hv::refOf(teacher)};
  // Started by hand, since the snitch's sight is off and it would not notice the body by itself.
  snitch->startRoutine(snitch->OnCorpseNotice(body->transform()));

  bool led = false;
  // Capped at 90 seconds of game time, so a lead that never arrives ends in a failed check rather
  // than an endless loop.
  for (int frame = 0; frame < 90 * 60 && !teacher->hasSeenACorpse; ++frame) {
    w.step();
    // Latched: both are involved only for a while, but once that has been seen the teacher's eyes
    // stay open for the rest of the loop.
    if (snitch->isInvolvedInSecondaryAction && teacher->isInvolvedInSecondaryAction) led = true;
    teacher->disableVision = !led;
  }
  EXPECT_TRUE(led) << "the snitch fetched the teacher";
  ASSERT_TRUE(teacher->hasSeenACorpse) << "the teacher saw the body on arrival";
  EXPECT_LT(hv::Vec3::distance(teacher->transform().position(), hall), 15.2f) << "within its sight's reach";
  // Another 20 seconds for the lead to end after the sighting, so that both can be checked as free
  // before the day closes.
  w.engine.stepFrames(20 * 60, 1.0 / 60.0);
  EXPECT_FALSE(snitch->isInvolvedInSecondaryAction);
  EXPECT_FALSE(teacher->isInvolvedInSecondaryAction);

  w.engine.findObjectOfType<InGameTime>()->SetTimeManually(14, 59);
  auto gone = [&](const std::string& name) { return hub->DidCharacterEscape(name); };
  // Stops as soon as both are recorded as gone and gives up after 180 seconds of game time,
  // leaving the checks below to name the one who stayed.
  for (int frame = 0; frame < 180 * 60 && !(gone(snitchName) && gone(teacherName)); ++frame) w.step();
  // The streamed details are evaluated only if the check fails, that is, when the NPC has not been
  // recorded as gone.
  EXPECT_TRUE(gone(snitchName)) << "the snitch went home; spooked=" << snitch->isSpooked << " guarding=" << snitch->isGuardingFinding;
  EXPECT_TRUE(gone(teacherName)) << "the teacher went home; distracted=" << teacher->isDistracted
                                 << " guarding=" << teacher->isGuardingFinding << " entry=" << teacher->runnerProgress().entry;
}

}  // namespace
