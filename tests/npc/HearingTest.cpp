#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "npc/DistractingSound.h"
#include "npc/DistractingSoundScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "npc/ParameterAnimator.h"
#include "npc/StraightLineAgent.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"
#include "ui/HintWorld.h"
#include "ui/ReputationBarScript.h"

namespace {

using Sound = HeardSound;
using hv::Vec3;

// The eyes' answers, fixed by the test.
struct FixedSight : NpcSight {
  // Both default to false: unless a test sets them, the NPC sees neither the noise's origin nor
  // the player.
  bool point = false, player = false;
  bool seesPoint(Interactable&, const Vec3&) override { return point; }
  bool seesPlayer(Interactable&) override { return player; }
};

// Records the calls that would start larger reactions and does nothing else, so an NPC's state in
// these tests comes from the hearing code alone.
struct WatchedReactions : Witnesses {
  int senpaiDetections = 0, reacts = 0;
  // The NPC that follows comes first, the one that alarmed it second.
  std::vector<std::pair<Interactable*, Interactable*>> knockOutFollows;
  void onSenpaiDetection() override { senpaiDetections++; }
  void followNPCToKnockOut(Interactable& npc, Interactable& alarming) override { knockOutFollows.push_back({&npc, &alarming}); }
  void reactByPersonality(Interactable&) override { reacts++; }
};

// Keeps one entry per call in call order, so a test can check both the number of flashes and their
// colours.
struct WatchedLines : SchoolHud {
  std::vector<bool> flashes;  // true: red
  void speedLines(bool red) override { flashes.push_back(red); }
};

// An agent whose destinations lead nowhere: no path is ever found.
class NowhereAgent : public StraightLineAgent {
 public:
  // The base call takes the target, then resetPath drops the path at once, so a caller that asks
  // for a path after setting off finds none.
  void setDestination(const Vec3& target) override {
    StraightLineAgent::setDestination(target);
    resetPath();
  }
};

// A school floor without a school: NPCs with a capsule on the NPC layer and a walking agent, the
// noise service, the reputation, the hint windows and the shared speech label.
struct HearingWorld : hvtest::HintWorld {
  DistractingSoundScript* sounds = nullptr;
  ReputationBarScript* bar = nullptr;
  hv::Text* speech = nullptr;
  hv::GameObject* player = nullptr;
  // Shared between the fixture and GameServices: the game code calls the same object whose counts
  // the tests read.
  std::shared_ptr<WatchedReactions> reactions = std::make_shared<WatchedReactions>();
  std::shared_ptr<WatchedLines> lines = std::make_shared<WatchedLines>();

  HearingWorld() : HintWorld("hearing") {
    sounds = make(DistractingSoundScript::kObjectName)->addComponent<DistractingSoundScript>();
    bar = make("Reputation")->addComponent<ReputationBarScript>();
    speech = make("Speech", &mainCanvas->transform())->addComponent<hv::Text>();
    player = make("Player");
    player->setTag("Player");
    player->setLayer(hv::Layers::kPlayer);
    // Twenty metres off, outside the radius of the noises made around the origin.
    player->transform().setPosition({0, 0, -20});
    capsule(*player);
    GameServices& g = GameServices::of(engine);
    g.witnesses = reactions;
    g.hud = lines;
  }

  // Centred 1 m up with a height of 2 m, the capsule stands on the object's position, so the
  // positions given in tests are those of the feet.
  static void capsule(hv::GameObject& g) {
    auto* c = g.addComponent<hv::CapsuleCollider>();
    c->height = 2.0f;
    c->center = {0, 1, 0};
    c->radius = 0.3f;
  }

  // Builds an NPC with its own definition, so names and personalities don't leak between NPCs. The
  // agent type is a template parameter to let a test swap in one that finds no path. The speech
  // label is the one shared by all NPCs of the world, which is what lets one speaker replace
  // another's line. Fields are filled in after addComponent and before the test takes its first
  // step.
  template <class Agent = StraightLineAgent>
  Interactable* npcAt(const std::string& name, const Vec3& at, NPCScript::Personality p = NPCScript::Personality::Coward) {
    auto def = std::make_shared<NPCScript>();
    def->npcName = name;
    def->personality = p;
    hv::GameObject* obj = make(name);
    obj->setLayer(hv::Layers::kNPC);
    obj->setTag("NPC");
    obj->transform().setPosition(at);
    capsule(*obj);
    obj->addComponent<Agent>();
    hv::GameObject* model = make("Model", &obj->transform());
    model->addComponent<ParameterAnimator>();
    auto* npc = obj->addComponent<Interactable>();
    npc->npc = def;
    npc->disablePathfinding = true;
    npc->animatedModel = model->ref();
    npc->player = player->ref();
    npc->passiveText = speech->self<hv::Text>();
    return npc;
  }

  // A wall on the sight-blocking layer, standing across x = `x` from the floor up to 3 m.
  void wallAcrossX(float x) {
    hv::GameObject* wall = make("Wall");
    wall->setLayer(hv::Layers::kStructure);
    wall->transform().setPosition({x, 1.5f, 0});
    // The box reaches from z = -3 to z = 3 and is 0.2 m thick, so across x = 2 it cuts the
    // straight line from the origin to an NPC at x = 4.
    wall->addComponent<hv::BoxCollider>()->size = {0.2f, 3.0f, 6.0f};
  }

  // Replaces the sight service for the whole world, so each NPC in it gets the same two answers.
  // Call it before the noise, since the reaction asks while it runs. Tests that leave it out keep
  // the sight the world came with, as those with real walls must.
  std::shared_ptr<FixedSight> fixSight(bool point, bool playerInSight) {
    auto s = std::make_shared<FixedSight>();
    s->point = point;
    s->player = playerInSight;
    GameServices::of(engine).sight = s;
    return s;
  }

  // A loss lowers the reputation below zero; turning the sign lets a test compare it with the
  // cost, so -10 reads as 10.
  int reputationLost() const { return -static_cast<int>(bar->Reputation()); }
  // Compares the start of the text only, since the hint goes on after the name. Which of the three
  // windows holds it doesn't matter.
  bool hintShownFor(const std::string& name) {
    for (int i = 0; i < 3; ++i)
      if (window(i).shownText().rfind(name, 0) == 0) return true;
    return false;
  }
};

// The animator sits on the child model, not on the NPC's own object. The reference is taken
// without a check, so this fits only NPCs built by npcAt.
ParameterAnimator& animOf(Interactable& n) { return *n.animatedModel->getComponent<ParameterAnimator>(); }

// ---- spreading -----------------------------------------------------------------------------

TEST(NoiseSpread, who_hears_goes_by_radius_height_walls_and_kind) {
  struct Case {
    const char* what;
    Sound kind;
    Vec3 npc;
    bool wall;
    bool heard;
  };
  // The noise is made at the origin with radius 10. Heights of 2 m and 2.5 m lie on either side of
  // the floor limit: at {4, 2.5, 0} the NPC is about 4.7 m away, so height and not radius shuts it
  // out. At 10.5 m even the near side of the 0.3 m capsule is 10.2 m off. A giggle passes walls
  // and floors but carries less far: at the same radius it reaches 4.7 m and fails at 6 m.
  const std::vector<Case> cases = {
      {"a strange sound 4 m away", Sound::StrangeSound, {4, 0, 0}, false, true},
      {"a strange sound on a floor 2 m up", Sound::StrangeSound, {4, 2, 0}, false, true},
      {"a strange sound on a floor 2.5 m up", Sound::StrangeSound, {4, 2.5f, 0}, false, false},
      {"a strange sound on a floor 2.5 m down", Sound::StrangeSound, {4, -2.5f, 0}, false, false},
      {"a strange sound beyond its radius", Sound::StrangeSound, {10.5f, 0, 0}, false, false},
      {"a strange sound behind a wall", Sound::StrangeSound, {4, 0, 0}, true, false},
      {"a laugh behind a wall", Sound::Laugh, {4, 0, 0}, true, false},
      {"a thrown item behind a wall", Sound::ThrownItem, {4, 0, 0}, true, false},
      {"a thrown item in plain view", Sound::ThrownItem, {4, 0, 0}, false, true},
      {"a scream behind a wall", Sound::Scream, {4, 0, 0}, true, true},
      {"a scream on a floor 2.5 m up", Sound::Scream, {4, 2.5f, 0}, false, false},
      {"a giggle behind a wall", Sound::Giggle, {4, 0, 0}, true, true},
      {"a giggle on a floor 2.5 m up", Sound::Giggle, {4, 2.5f, 0}, false, true},
      {"a giggle 6 m away", Sound::Giggle, {6, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so the reaction count starts at zero and no NPC is still busy
    // from the case before.
    HearingWorld w;
    Interactable* npc = w.npcAt("Mina Ostrova", c.npc);
    if (c.wall) w.wallAcrossX(2);
    w.step();
    w.sounds->ProduceSound(10, c.kind, {0, 0, 0});
    EXPECT_EQ(w.sounds->reactions(), c.heard ? 1 : 0);
    EXPECT_EQ(npc->isDistracted, c.heard);
  }
}

TEST(NoiseSpread, an_npc_that_is_distracted_spooked_or_being_killed_hears_nothing) {
  for (Sound kind : {Sound::StrangeSound, Sound::Scream, Sound::Giggle, Sound::MetalDetector}) {
    for (int state = 0; state < 3; ++state) {
      // Packs both loop values into one number for the failure message: the last digit is the
      // state, the rest the kind.
      SCOPED_TRACE(static_cast<int>(kind) * 10 + state);
      HearingWorld w;
      Interactable* npc = w.npcAt("Mina Ostrova", {3, 0, 0});
      w.step();
      // Exactly one of the three flags is set in each pass, so each has to block hearing by
      // itself.
      npc->isDistracted = state == 0;
      npc->isSpooked = state == 1;
      npc->isBeingKilled = state == 2;
      w.sounds->ProduceSound(10, kind, {0, 0, 0});
      EXPECT_EQ(w.sounds->reactions(), 0);
      // A metal detector costs reputation when it is heard, so this also shows that an NPC that
      // can't hear charges nothing.
      EXPECT_EQ(w.reputationLost(), 0);
      EXPECT_FALSE(npc->questionMarkEffect.alive());
    }
  }
}

TEST(NoiseSpread, only_the_nearer_free_npc_hears_a_giggle) {
  HearingWorld w;
  Interactable* near = w.npcAt("Near", {2, 0, 0});
  Interactable* far = w.npcAt("Far", {-4, 0, 0});
  w.step();
  // Both NPCs are within reach, at 2 m and 4 m, so distance decides which one hears.
  w.sounds->ProduceSound(8, Sound::Giggle, {0, 0, 0});
  EXPECT_TRUE(near->isDistracted);
  EXPECT_FALSE(far->isDistracted);
  // The nearer one is still busy with the first: the next giggle reaches the other.
  w.sounds->ProduceSound(8, Sound::Giggle, {0, 0, 0});
  EXPECT_TRUE(far->isDistracted);
  EXPECT_EQ(w.sounds->reactions(), 2);
}

TEST(NoiseSpread, an_npc_with_two_colliders_hears_once_and_costs_the_player_once) {
  for (auto [kind, cost] : {std::pair{Sound::Laugh, 10}, std::pair{Sound::MetalDetector, 25}}) {
    SCOPED_TRACE(static_cast<int>(kind));
    HearingWorld w;
    Interactable* npc = w.npcAt("Mina Ostrova", {3, 0, 0});
    hv::GameObject* bag = w.make("Bag", &npc->transform());
    bag->setLayer(hv::Layers::kNPC);
    bag->transform().setLocalPosition({0, 1, -0.3f});
    // The bag is a second collider on the NPC layer under the same NPC, so a search by collider
    // can meet this NPC twice. Counted twice, a laugh would cost 20 instead of 10 and a metal
    // detector 50 instead of 25.
    bag->addComponent<hv::SphereCollider>()->radius = 0.2f;
    w.step();
    w.sounds->ProduceSound(10, kind, {0, 0, 0});
    EXPECT_EQ(w.sounds->reactions(), 1);
    EXPECT_EQ(w.reputationLost(), cost);
    EXPECT_EQ(npc->reputationToSubtract, cost);
  }
}

TEST(NoiseSpread, the_makers_named_kinds_reach_the_service_and_an_unknown_name_is_refused) {
  HearingWorld w;
  Interactable* npc = w.npcAt("Mina Ostrova", {3, 0, 0});
  w.step();
  // Counts from here on, so warnings from building the world don't disturb the expected single
  // one.
  hvtest::LogCounter warnings(hv::LogLevel::Warning);
  GameServices::of(w.engine).noise->make("Boom", 10, {0, 0, 0});
  EXPECT_EQ(warnings.count, 1);
  // The unknown name must be turned away before a sound is produced, not merely go unheard.
  EXPECT_EQ(w.sounds->soundsProduced(), 0);
  GameServices::of(w.engine).noise->make("Scream", 12, {0, 0, 0});
  ASSERT_TRUE(w.sounds->lastSound().has_value());
  EXPECT_EQ(w.sounds->lastSound()->kind, Sound::Scream);
  EXPECT_TRUE(npc->isRunningToInvestigate || npc->isDistracted);
}

// ---- the reaction ----------------------------------------------------------------------------

TEST(SoundReaction, each_kind_reacts_by_what_the_npc_sees) {
  enum class Look { Confused, Puzzled, Idle };
  struct Case {
    const char* what;
    Sound kind;
    bool visible, playerInSight;
    bool reacts;
    int reputation;
    Look look;
    bool facesPlayer;
    // A pointer to member names the list of speech keys the line must come from; nullptr means the
    // label stays empty.
    const std::vector<std::string> Interactable::*speech;
    bool hint, walks, runs;
  };
  using I = Interactable;
  // Read the rows in pairs to see what sight changes. A laugh costs 10 if its origin is seen and
  // nothing if it is only heard, and only the unseen one is walked to. A thrown item costs 10 when
  // the player is seen with it, is looked into when the player isn't, and gets no reaction when
  // unseen. A scream is run to either way.
  const std::vector<Case> cases = {
      {"strange sound seen", Sound::StrangeSound, true, false, true, 0, Look::Confused, false, nullptr, true, false, false},
      {"strange sound unseen", Sound::StrangeSound, false, false, true, 0, Look::Puzzled, false, nullptr, true, true, false},
            // The look's first check finds the player at once and turns the NPC to it.
      {"strange sound unseen, player in sight", Sound::StrangeSound, false, true, true, 0, Look::Puzzled, true, nullptr, true, false, false},
      {"giggle seen", Sound::Giggle, true, false, true, 0, Look::Idle, true, nullptr, true, false, false},
      {"giggle unseen", Sound::Giggle, false, false, true, 0, Look::Puzzled, false, nullptr, true, true, false},
      {"laugh seen", Sound::Laugh, true, false, true, 10, Look::Confused, true, &I::seeingPlayerLaugh, true, false, false},
      {"laugh unseen", Sound::Laugh, false, false, true, 0, Look::Puzzled, false, &I::hearingALaugh, true, true, false},
      {"scream seen", Sound::Scream, true, false, true, 0, Look::Confused, false, nullptr, true, true, true},
      {"scream unseen", Sound::Scream, false, false, true, 0, Look::Puzzled, false, &I::hearingAScream, true, true, true},
      {"metal detector", Sound::MetalDetector, false, false, true, 25, Look::Confused, true, nullptr, false, false, false},
      {"thrown item seen with the player", Sound::ThrownItem, true, true, true, 10, Look::Idle, true, &I::seeingPlayerThrowItems, false, false, false},
      {"thrown item seen without the player", Sound::ThrownItem, true, false, true, 0, Look::Confused, false, nullptr, false, true, false},
      {"thrown item unseen", Sound::ThrownItem, false, true, false, 0, Look::Idle, false, nullptr, false, false, false},
  };
  const Vec3 origin{3, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HearingWorld w;
    Interactable* npc = w.npcAt("Mina Ostrova", {0, 0, 0});
    w.fixSight(c.visible, c.playerInSight);
    w.step();
    // The return value tells whether the NPC took the sound up, and has to agree with
    // isDistracted.
    EXPECT_EQ(npc->OnSoundHeard(origin, c.kind), c.reacts);
    EXPECT_EQ(npc->isDistracted, c.reacts);
    EXPECT_EQ(w.reputationLost(), c.reputation);
    EXPECT_EQ(npc->reputationToSubtract, c.reputation);
    const std::string state = animOf(*npc).currentState();
    // Each look is one of several animation states, so the test asks whether the current state is
    // in the list rather than for a fixed name.
    const auto& confused = npc->onWeirdPlayerBehaviourSeenASNames;
    const auto& puzzled = npc->onStrangeSoundHeardASNames;
    switch (c.look) {
      case Look::Confused: EXPECT_NE(std::find(confused.begin(), confused.end(), state), confused.end()) << state; break;
      case Look::Puzzled: EXPECT_NE(std::find(puzzled.begin(), puzzled.end(), state), puzzled.end()) << state; break;
      case Look::Idle: EXPECT_EQ(state, "Idle"); break;
    }
    if (c.reacts) {
      // A reacting NPC turns either to the player object or to a fixed point. Checking both sides
      // makes sure that one is set and the other is not.
      EXPECT_EQ(npc->turnToTarget.get() == w.player, c.facesPlayer);
      EXPECT_EQ(npc->turnToPoint.has_value(), !c.facesPlayer);
    }
    if (c.speech) {
      std::vector<std::string> lines;
      // The lists hold keys while the label shows the text looked up for them, so the keys are
      // translated before comparing.
      for (const auto& key : npc->*c.speech) lines.push_back(w.engine.localization().get(npc->stringTable, key));
      EXPECT_NE(std::find(lines.begin(), lines.end(), w.speech->text()), lines.end()) << w.speech->text();
    } else {
      EXPECT_EQ(w.speech->text(), "");
    }
    EXPECT_EQ(w.hintShownFor("Mina Ostrova"), c.hint);

    // Over the next seconds: whether it walks, or runs, to the origin, and that it is itself
    // again once the reaction is over.
    bool walked = false, ran = false;
    // Fourteen seconds outlast the longest row, the unseen strange sound with its look, set-off, 3
    // m walk and the wait after it.
    for (int i = 0; i < 14 * 60; ++i) {
      w.step();
      // A path alone isn't enough; its destination has to be the noise itself, give or take a
      // millimetre.
      walked |= npc->thisAI->hasPath() && Vec3::distance(npc->thisAI->destination(), origin) < 1e-3f;
      ran |= npc->isRunningToInvestigate;
    }
    EXPECT_EQ(walked, c.walks);
    EXPECT_EQ(ran, c.runs);
    EXPECT_FALSE(npc->isDistracted);
    EXPECT_FALSE(npc->isRunningToInvestigate);
    EXPECT_FALSE(npc->turnToTarget.alive());
    EXPECT_FALSE(npc->turnToPoint.has_value());
    EXPECT_FALSE(npc->isStopped);
    // The agent stops short of its goal, so arriving means being within 1.3 m of it. Starting 3 m
    // away, an NPC that stayed put would fail.
    if (c.walks) EXPECT_LT(Vec3::distance(npc->transform().position(), origin), 1.3f);
  }
}

TEST(SoundReaction, a_senpai_who_sees_the_player_laugh_starts_the_senpai_reaction_with_red_speed_lines) {
  HearingWorld w;
  Interactable* senpai = w.npcAt("Adelrik Prane", {0, 0, 0});
  senpai->isSenpai = true;
  Interactable* other = w.npcAt("Mina Ostrova", {0, 0, 5});
  w.fixSight(true, true);
  w.step();
  // Handed directly to the senpai, so the other NPC doesn't react to this laugh and the flash
  // recorded next is the senpai's alone.
  senpai->OnSoundHeard({2, 0, 0}, Sound::Laugh);
  EXPECT_EQ(w.reactions->senpaiDetections, 1);
  EXPECT_EQ(w.lines->flashes, std::vector<bool>{true});
  // Anyone else's lines are not red, and no senpai reaction starts.
  other->OnSoundHeard({2, 0, 5}, Sound::Laugh);
  EXPECT_EQ(w.reactions->senpaiDetections, 1);
  EXPECT_EQ(w.lines->flashes, (std::vector<bool>{true, false}));
}

TEST(SoundReaction, a_scream_investigator_is_restored_after_it_reaches_the_spot) {
  HearingWorld w;
  Interactable* npc = w.npcAt("Mina Ostrova", {0, 0, 0});
  w.fixSight(false, false);
  w.step();
  npc->OnSoundHeard({6, 0, 0}, Sound::Scream);
  // The look (1.5 s), the set-off (1 s) and the run of 6 m at 4 m/s, then 2.5 s at the spot.
  w.seconds(2.7);
  EXPECT_TRUE(npc->isRunningToInvestigate);
  EXPECT_TRUE(npc->isDistracted);
  // Now 7.7 s in. The run takes at most 6 / 4 = 1.5 s and ends by 4.0 s; 2.5 s at the spot bring
  // it to 6.5 s, which leaves over a second to spare.
  w.seconds(5.0);
  EXPECT_LT(Vec3::distance(npc->transform().position(), {6, 0, 0}), 1.3f);
  EXPECT_FALSE(npc->isDistracted);
  EXPECT_FALSE(npc->isStopped);
  EXPECT_EQ(animOf(*npc).currentState(), "Idle");
}

TEST(SoundReaction, a_scream_investigator_taken_over_by_a_shock_is_left_to_it) {
  HearingWorld w;
  Interactable* npc = w.npcAt("Mina Ostrova", {0, 0, 0});
  w.fixSight(false, false);
  w.step();
  npc->OnSoundHeard({6, 0, 0}, Sound::Scream);
  // Half a second into the run, so the shock interrupts the way there and not the look before it.
  w.seconds(3.0);
  npc->isShocked = true;
  w.seconds(6.0);
  // At 9 s an undisturbed investigation would have ended and cleared this flag. It is still set
  // because the shock now owns the NPC's state; the investigation gives up its running flag and
  // restores nothing else.
  EXPECT_TRUE(npc->isDistracted);
  EXPECT_FALSE(npc->isRunningToInvestigate);
}

TEST(SoundReaction, a_walk_to_a_place_no_path_leads_to_ends_after_setting_off) {
  HearingWorld w;
  Interactable* npc = w.npcAt<NowhereAgent>("Mina Ostrova", {0, 0, 0});
  w.fixSight(false, false);
  w.step();
  npc->OnSoundHeard({30, 0, 0}, Sound::StrangeSound);
  // The look (4 s), the set-off (1 s) and the 2.5 s after the walk.
  w.seconds(7.7);
  EXPECT_FALSE(npc->isDistracted);
  EXPECT_FALSE(npc->isRunningToInvestigate);
  // Shows that the walk ended for want of a path and not because the NPC got anywhere.
  EXPECT_LT(npc->transform().position().x, 0.1f);
}

// The label is shared, so the timer of an earlier line must not wipe a later one. The first line
// is due to go at 3 s; the second is spoken at 2 s and due at 5 s. The label is read at 3.5 s,
// between the two, and at 5.5 s, after both.
TEST(SoundReaction, a_speech_line_is_cleared_after_three_seconds_unless_another_npc_spoke_since) {
  HearingWorld w;
  Interactable* first = w.npcAt("Mina Ostrova", {0, 0, 0});
  Interactable* second = w.npcAt("Tamsin Leor", {0, 0, 6});
  w.step();
  first->SetSecondaryText({"HeardALaugh1"}, 3.0);
  w.seconds(2.0);
  second->SetSecondaryText({"HeardALaugh2"}, 3.0);
  // Kept as shown, so the check below doesn't depend on the wording behind the key.
  const std::string later = w.speech->text();
  w.seconds(1.5);
  EXPECT_EQ(w.speech->text(), later);
  w.seconds(2.0);
  EXPECT_EQ(w.speech->text(), "");
}

// ---- the sound-effect objects ---------------------------------------------------------------

TEST(DistractingSound, each_sound_template_carries_its_noise_and_goes_after_ten_seconds) {
  struct Case {
    const char* path;
    Sound kind;
    float radius;
  };
  // Each template has its own radius, so the kind and the radius are checked as a pair.
  for (const Case& c : {Case{DistractingSound::kBluntWeaponTemplate, Sound::StrangeSound, 10.0f},
                        Case{DistractingSound::kGiggleTemplate, Sound::Giggle, 8.0f},
                        Case{DistractingSound::kThrownItemTemplate, Sound::ThrownItem, 9.0f}}) {
    SCOPED_TRACE(c.path);
    hvtest::TestWorld w{"distracting-sound"};
    hv::GameObject* g = w.engine.resources().instantiate(c.path, nullptr);
    ASSERT_NE(g, nullptr);
    auto* sound = g->getComponent<DistractingSound>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->soundType, c.kind);
    EXPECT_FLOAT_EQ(sound->soundRadius, c.radius);
    // Outlives the object it points to, so it can still be asked after the object has gone.
    hv::Ref<hv::GameObject> left = g->ref();
    w.step(static_cast<int>(9.9 * 60));
    EXPECT_TRUE(left.alive());
    // Twelve frames are 0.2 s: the object is there at 9.9 s and gone at 10.1 s, which pins its
    // lifetime to ten seconds from both sides.
    w.step(12);
    EXPECT_FALSE(left.alive());
  }
}

// ---- alarms from a neighbour -----------------------------------------------------------------

TEST(NeighbourAlarm, a_scare_shocks_the_free_neighbours_in_reach_then_spooks_them_into_their_personality) {
  HearingWorld w;
  Interactable* source = w.npcAt("Rampager", {0, 0, 0});
  Interactable* near = w.npcAt("Near", {3, 0, 0});
  // Three metres off in plan, as far as Near, so only its height of 2.5 m sets it apart.
  Interactable* upstairs = w.npcAt("Upstairs", {0, 2.5f, 3});
  Interactable* far = w.npcAt("Far", {0, 0, -7});
  // Set up through the Responsible personality alone; that is enough for it to follow the alarm
  // instead of being shocked.
  Interactable* teacher = w.npcAt("Teacher", {-3, 0, 0}, NPCScript::Personality::Responsible);
  w.step();
  w.sounds->ScareNPCSAround(*source);
  EXPECT_TRUE(near->isShocked);
  EXPECT_TRUE(near->isDistracted);
  EXPECT_EQ(animOf(*near).currentState(), Interactable::kShockState);
  EXPECT_EQ(near->turnToTarget.get(), &source->gameObject());
  EXPECT_FALSE(source->isShocked);
  EXPECT_FALSE(upstairs->isShocked);
  EXPECT_FALSE(far->isShocked);
  // An assertion, since the lines below index the first entry.
  ASSERT_EQ(w.reactions->knockOutFollows.size(), 1u);
  EXPECT_EQ(w.reactions->knockOutFollows[0].first, teacher);
  EXPECT_EQ(w.reactions->knockOutFollows[0].second, source);
  EXPECT_TRUE(teacher->isDistracted);
  EXPECT_TRUE(teacher->disableVision);

  // Just past the end of the shock, which hands over to being spooked and lets go of the turn
  // target.
  w.seconds(2.1);
  EXPECT_FALSE(near->isShocked);
  EXPECT_FALSE(near->isDistracted);
  EXPECT_TRUE(near->isSpooked);
  EXPECT_FALSE(near->turnToTarget.alive());
  // One call, from Near: the follower and those out of reach don't go through the shock, so they
  // don't react by personality here.
  EXPECT_EQ(w.reactions->reacts, 1);
}

TEST(NeighbourAlarm, a_burning_npc_makes_its_neighbours_in_a_clear_line_hear_a_strange_sound_where_it_stands) {
  HearingWorld w;
  Interactable* source = w.npcAt("Burning", {0, 0, 0});
  Interactable* near = w.npcAt("Near", {-3, 0, 0});
  // At 4 m it is a metre farther than Near, with the wall at x = 2 between it and the source.
  Interactable* walled = w.npcAt("Walled", {4, 0, 0});
  w.wallAcrossX(2);
  w.step();
  w.sounds->AlertNPCSAroundOfCrime(*source);
  EXPECT_TRUE(near->isDistracted);
  // A strange sound is a place and not a person, so the neighbour turns to a point; in a scare it
  // turns to the source object.
  EXPECT_EQ(*near->turnToPoint, source->transform().position());
  EXPECT_TRUE(w.hintShownFor("Near"));
  EXPECT_FALSE(walled->isDistracted);
  // The source stands at the very centre of its own alarm and has to be left out of it.
  EXPECT_FALSE(source->isDistracted);
}

}  // namespace
