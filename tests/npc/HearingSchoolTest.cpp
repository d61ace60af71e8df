/*
 * Plays the hearing reactions on the NPCs of a started school day, where schedules and navigation
 * are at work. Each test starts the day, steps thirty frames and takes a student through
 * freeStudent. The noise or scare then goes in through the sound service, or straight into the
 * NPC's OnSoundHeard. After that the test steps on and reads the NPC's flags, counting sixty
 * frames to a second.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GameScript.h"
#include "npc/DistractingSoundScript.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Log.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "support/SchoolStart.h"
#include "ui/AlertWindowManager.h"

namespace {

using hv::Vec3;

// A free student of the running day, or none.
Interactable* freeStudent(GameScript& hub) {
  for (const auto& r : hub.listofnpcs)
    if (Interactable* n = r.live(); n && !n->isATeacher && DistractingSoundScript::IsFree(*n) && n->thisAI) return n;
  return nullptr;
}

// Each hint window in use names one of the NPCs that are now distracted; at least one is used.
bool hintsNameHearers(hv::Engine& e, GameScript& hub) {
  AlertWindowManager* m = AlertWindowManager::Singleton(e);
  if (!m) return false;
  int named = 0;
  for (const auto& w : m->alertWindows) {
    if (!w.live() || w->shownText().empty()) continue;
    bool byAHearer = false;
    // The space after the name keeps a shorter name from matching a longer one that begins with
    // it.
    for (const auto& r : hub.listofnpcs)
      if (Interactable* n = r.live(); n && n->isDistracted && w->shownText().rfind(n->npc->npcName + " ", 0) == 0) byAHearer = true;
    if (!byAHearer) return false;
    named++;
  }
  // With no window in use the loop finds nothing to object to, so the count has to rule that case
  // out.
  return named > 0;
}

TEST(HearingInTheSchool, a_student_who_hears_a_scream_runs_over_with_a_hint_and_goes_back_to_its_schedule) {
  hvtest::TestWorld w{"hearing-school"};
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  w.step(30);
  auto* sounds = w.engine.findObjectOfType<DistractingSoundScript>();
  ASSERT_NE(sounds, nullptr);
  Interactable* npc = freeStudent(*hub);
  ASSERT_NE(npc, nullptr);
  // A Ref can be asked whether the NPC still lives, which the raw pointer can't tell over the many
  // frames stepped below.
  hv::Ref<Interactable> student = npc->self<Interactable>();
  const Vec3 origin = npc->transform().position() + Vec3{2.0f, 0, 0};

  sounds->ProduceSound(12, HeardSound::Scream, origin);
  ASSERT_TRUE(npc->isDistracted);
  EXPECT_TRUE(hintsNameHearers(w.engine, *hub));
  // The effect is expected exactly when its template is among the resources, so the check holds
  // with or without it.
  EXPECT_EQ(npc->questionMarkEffect.alive(), w.engine.resources().hasTemplate(hub->questionMarkEffect));

  bool ran = false;
  int frames = 0;
  // Runs for at least 60 frames even if the distraction ends sooner, and for 1200 at most, so a
  // student that stays distracted fails below instead of hanging the test.
  for (; frames < 20 * 60 && student.alive() && (student->isDistracted || frames < 60); ++frames) {
    w.step();
    // The flag is down again once the reaction ends, so it is gathered frame by frame.
    ran |= student.alive() && student->isRunningToInvestigate;
  }
  ASSERT_TRUE(student.alive());
  EXPECT_TRUE(ran);
  EXPECT_FALSE(student->isDistracted) << "still distracted after " << frames << " frames";
  EXPECT_FALSE(student->isStopped);
  EXPECT_FALSE(student->questionMarkEffect.alive());
  const Vec3 spot = student->transform().position();

  // Its schedule takes it on from the spot.
  bool walksOn = false;
  for (int i = 0; i < 10 * 60 && !walksOn; ++i) {
    w.step();
    // A path still leading to the scream would also count as walking; a destination over 1.5 m
    // from the origin shows that a new goal was set.
    walksOn = student->thisAI->hasPath() && Vec3::distance(student->thisAI->destination(), origin) > 1.5f;
  }
  EXPECT_TRUE(walksOn);
  w.step(2 * 60);
  EXPECT_GT(Vec3::distance(student->transform().position(), spot), 0.1f);
}

TEST(HearingInTheSchool, a_walk_to_a_noise_no_path_leads_to_ends_and_the_student_is_itself_again) {
  hvtest::TestWorld w{"hearing-nowhere"};
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  w.step(30);
  Interactable* npc = freeStudent(*hub);
  ASSERT_NE(npc, nullptr);
  hv::Ref<Interactable> student = npc->self<Interactable>();
  // Far off the grounds, where no navigation mesh reaches.
  npc->OnSoundHeard({900, 0, 900}, HeardSound::Scream);
  ASSERT_TRUE(npc->isDistracted);
  // The look (1.5 s), the set-off (1 s), the 2.5 s after the walk, and a little more.
  w.step(static_cast<int>(5.5 * 60));
  ASSERT_TRUE(student.alive());
  EXPECT_FALSE(student->isDistracted);
  EXPECT_FALSE(student->isRunningToInvestigate);
}

TEST(HearingInTheSchool, a_rampage_beside_a_student_plays_its_shocked_recoil_and_leaves_it_spooked) {
  hvtest::TestWorld w{"hearing-scare"};
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  w.step(30);
  auto* sounds = w.engine.findObjectOfType<DistractingSoundScript>();
  Interactable* source = freeStudent(*hub);
  ASSERT_NE(source, nullptr);
  Interactable* neighbour = nullptr;
  // There is no break, so the last free student in the list other than the source is taken.
  for (const auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && n != source && !n->isATeacher && DistractingSoundScript::IsFree(*n)) neighbour = n;
  ASSERT_NE(neighbour, nullptr);
  ASSERT_NE(neighbour->anim, nullptr);
  // Fixture: the neighbour stands beside the rampaging one.
  neighbour->transform().setPosition(source->transform().position() + Vec3{1.5f, 0, 0});
  w.step();
  // Created after the school has started, so errors logged during the start don't count.
  hvtest::LogCounter errors(hv::LogLevel::Error);
  sounds->ScareNPCSAround(*source);
  // Past the cross-fade.
  w.step(30);
  EXPECT_TRUE(neighbour->isShocked);
  EXPECT_EQ(neighbour->anim->currentState(), Interactable::kShockState);
  // With the 30 frames above this makes 2.5 s since the scare, by when the shock has given way to
  // being spooked.
  w.step(2 * 60);
  EXPECT_TRUE(neighbour->isSpooked);
  EXPECT_FALSE(neighbour->isShocked);
  EXPECT_EQ(errors.count, 0) << errors.last;
}

}  // namespace
