/*
 * Plays conversations with NPCs from opening to goodbye and checks what each button leads to:
 * spoken lines, following, reporting a crime, or arming a puppet. The Conversation tests build a
 * TalkWorld, set up an NPC's flags and schedule, open the talk, press buttons by calling
 * DialogueScript directly and then let simulated time pass. Results are read from the text label,
 * the button rings, the NPC, the player's hands and the reputation. Because lines and follows run
 * on timers, most checks sit just before and just after the second at which something should
 * change. The last test stands apart and checks the arithmetic of the ring over a follower.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "npc/ParameterAnimator.h"
#include "npc/StraightLineAgent.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/data/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerHands.h"
#include "player/PlayerRig.h"
#include "player/ThirdPersonCam.h"
#include "story/DialogueScript.h"
#include "story/DialogueTemplates.h"
#include "story/FollowingCharacterCircle.h"
#include "support/TestWorld.h"
#include "ui/ReputationBarScript.h"
#include "ui/TipScript.h"

namespace {

// Points into the NPCShortDialogues table by key. The words are looked up later through Resolve,
// so tests compare resolved text and don't depend on the wording.
hv::LocalizedString shortLine(const std::string& key) { return {"NPCShortDialogues", key, {}}; }

// The conversation's interface on a canvas, a player with its rig and hands, the evidence
// registry and the reputation, and NPCs made to order.
struct TalkWorld {
  // Declared first, so it is built before the other members and destroyed after them. The raw
  // pointers below lead to objects living in this world and are good only as long as it is.
  hvtest::TestWorld w{"talk"};
  PlayerRig rig;
  InteractionScript* hands = nullptr;
  DialogueScript* d = nullptr;
  PoliceInvestigationScript* evidence = nullptr;
  ReputationBarScript* reputation = nullptr;
  GameScript* hub = nullptr;
  hv::GameObject* passive = nullptr;
  // Holds a share of each definition made by npc(), so that a definition, and the schedule entry
  // an NPC's activePath points into, lasts until the TalkWorld is torn down.
  std::vector<std::shared_ptr<NPCScript>> defs;

  TalkWorld() {
    rig = PlayerRig::assemble(w.engine, {0, 0, 0});
    hands = InstallPlayerHands(*rig.player);
    hv::GameObject* aim = w.make("CameraTarget", &rig.player->transform());
    aim->transform().setLocalPosition({0, 1.4f, 0});
    rig.orbit->setLookAt(&aim->transform());
    hv::GameObject* canvas = w.make("Canvas");
    hv::GameObject* ui = w.engine.resources().instantiate(DialogueTemplates::kInterfacePath, &canvas->transform());
    // A template that fails to load leaves this null. A fatal gtest assertion can't be used in a
    // constructor, so the tests check the pointer themselves before they touch it.
    d = ui ? ui->getComponent<DialogueScript>() : nullptr;
    hv::GameObject* core = w.make("GameCore");
    hub = core->addComponent<GameScript>();
    evidence = core->addComponent<PoliceInvestigationScript>();
    reputation = core->addComponent<ReputationBarScript>();
    passive = w.make("PassiveText");
    passive->addComponent<hv::Text>();
    // Without the interface there is nothing to wire. Otherwise the references are filled in
    // before the first step, so the dialogue never runs a frame without its player, cameras or
    // evidence.
    if (!d) return;
    d->playermovement = hv::refOf(rig.controller);
    d->playertransform = rig.player->ref();
    d->mCam = rig.mainCamera->ref();
    d->cBrain = hv::refOf(rig.brain);
    d->cam = hv::refOf(rig.orbit);
    d->playerapi = hv::refOf(hands);
    d->polizeiInvestigation = hv::refOf(evidence);
    w.step();
  }

  // Makes an NPC that stands still, with an agent, a child model and links to the player and
  // hands. Every NPC made here has the ID 21, so a test with two of them has to tell them apart by
  // object or name. The closing step runs one frame before the caller changes any flags.
  Interactable* npc(const std::string& name, hv::Vec3 at = {0, 0, 2}) {
    auto def = std::make_shared<NPCScript>();
    def->npcName = name;
    def->npcID = 21;
    defs.push_back(def);
    hv::GameObject* obj = w.make(name);
    obj->transform().setPosition(at);
    obj->addComponent<StraightLineAgent>();
    hv::GameObject* model = w.make("Model", &obj->transform());
    model->addComponent<ParameterAnimator>();
    auto* n = obj->addComponent<Interactable>();
    n->npc = def;
    n->disablePathfinding = true;
    n->animatedModel = model->ref();
    n->player = rig.player->ref();
    n->interactionScript = hv::refOf(hands);
    n->passiveText = hv::refOf(passive->getComponent<hv::Text>());
    w.step();
    return n;
  }
  // The NPC holds its definition as const, but npc() created the object as non-const, so writing
  // through this cast is allowed. Don't use it on a definition that was itself made const.
  NPCScript& def(Interactable& n) { return const_cast<NPCScript&>(*n.npc); }
  // An entry in force that lets the NPC follow (unless the row says otherwise).
  void inForce(Interactable& n, Schedule::TypeOfEvent kind, bool doesntFollow = false) {
    Schedule s;
    s.typeOfEvent = kind;
    s.doesntFollow = doesntFollow;
    // The entry spans the whole day, so it is in force whatever the game clock says.
    s.startOfEvent = 0;
    s.endOfEvent = Schedule::kEndOfDay;
    def(n).schedules = {s};
    // This points into the vector assigned on the line before, so the order matters. Assigning or
    // growing schedules later would leave activePath dangling; call inForce again instead.
    n.activePath = &n.npc->schedules.front();
  }

  // Turns seconds into steps at 60 a second. Adding 0.5 rounds to the nearest step: 1.1 s is meant
  // to be 66 steps, and plain truncation could give 65 if the product came out slightly low.
  void seconds(double s) { w.step(static_cast<int>(s * 60.0 + 0.5)); }
  // A missing label returns a marker and not an empty string, so it can't pass for a label that
  // was correctly cleared.
  std::string line() const { return d->inttxt.live() ? d->inttxt->text() : "<no label>"; }
  std::string text(const hv::LocalizedString& l) const { return d->Resolve(l); }
  bool ringOpen(const hv::Ref<hv::ClipPlayer>& ring) const {
    auto* g = ring.live() ? ring->gameObject().getComponent<hv::CanvasGroup>() : nullptr;
    // A ring that is playing its closing clip counts as closed even if its group can still be
    // clicked. A missing ring or group also reads as closed, so a check for a closed ring proves
    // little unless another one sees it open.
    return g && g->interactable && ring->playingClip() != DialogueScript::kTalkRingClose;
  }
  bool talkRingOpen() const { return ringOpen(d->talkButtonsAnim); }
  bool askRingOpen() const { return ringOpen(d->askButtonsAnim); }
  void talk(Interactable& n) {
    d->Talk(n.transform());
    w.step();
  }
  // The ask ring opened and one of its buttons pressed.
  void ask(void (DialogueScript::*button)()) {
    // The step lets the ring open before the button is pressed. There is none after the press, so
    // a caller sees the state right after the button and moves time on itself.
    d->OpenAskButtons(true);
    w.step();
    (d->*button)();
  }
};

TEST(Conversation, opening_halts_the_player_behind_the_shoulder_and_closing_gives_play_back) {
  TalkWorld t;
  ASSERT_NE(t.d, nullptr);
  // Placed along +x, away from the +z direction in which npc() puts an NPC by default, so that the
  // facing check below needs a real turn of the player.
  Interactable* n = t.npc("Tamsin Leor", {3, 0, 0});
  t.hands->CanInteract = true;
  t.talk(*n);
  EXPECT_TRUE(t.d->isTalking && t.hands->isTalking && t.rig.controller->halted);
  EXPECT_FALSE(t.hands->CanInteract);
  EXPECT_FALSE(t.rig.orbit->enabled());
  EXPECT_FALSE(t.rig.brain->enabled());
  hv::Transform& camera = t.rig.mainCamera->transform();
  ASSERT_NE(camera.parent(), nullptr);
  EXPECT_EQ(camera.parent()->gameObject().name(), DialogueScript::kTalkCameraMount);
  EXPECT_LT(hv::Vec3::distance(camera.localPosition(), DialogueScript::kTalkCameraLocalPosition), 1e-4f);
  // The player faces the NPC (which stands along +x), and the NPC stands for the talk.
  EXPECT_GT(hv::Vec3::dot(t.rig.player->transform().forward(), {1, 0, 0}), 0.99f);
  EXPECT_TRUE(n->isTalkingWithPlayer);
  EXPECT_TRUE(t.talkRingOpen());
  EXPECT_EQ(GameServices::of(t.w.engine).actions->talkingTo().has_value(), true);

  // The goodbye is still on the label at 1 s and everything is handed back by 2.1 s. Closing has
  // to undo each thing that opening took: movement, interaction, both camera scripts and the
  // camera's parent.
  t.d->OnByeButtonPressed();
  t.seconds(1);
  EXPECT_EQ(t.line(), t.text(t.d->byeLStr)) << "a definition without a farewell says the default goodbye";
  t.seconds(1.1);
  EXPECT_FALSE(t.d->isTalking || t.hands->isTalking || t.rig.controller->halted);
  EXPECT_TRUE(t.hands->CanInteract);
  EXPECT_TRUE(t.rig.orbit->enabled() && t.rig.brain->enabled());
  EXPECT_EQ(camera.parent(), nullptr) << "the camera goes back to where it hung";
  EXPECT_FALSE(n->isTalkingWithPlayer);
  EXPECT_FALSE(t.talkRingOpen());
  EXPECT_EQ(t.line(), "");
}

TEST(Conversation, each_line_of_the_talk_button_stands_its_seconds_and_the_talk_ring_returns) {
  enum class Kind { NoMessages, TwoNextLines, EmptyDialogueList, Puppet };
  struct Case {
    Kind kind;
    // The lines in order and the second each one ends.
    std::vector<std::pair<std::string, double>> lines;
  };
  const std::string greeting = "AdelrikPraneGreeting1", next1 = "AdelrikPraneLine1", next2 = "BodricTamskLine1";
  const Case cases[] = {
      {Kind::NoMessages, {{"hello", 3}}},
      {Kind::TwoNextLines, {{greeting, 3}, {next1, 7}, {next2, 11}}},
      {Kind::EmptyDialogueList, {{"hello", 3}}},
      {Kind::Puppet, {{"dots", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TalkWorld t;
    ASSERT_NE(t.d, nullptr);
    Interactable* n = t.npc("Adelrik Prane");
    NPCScript& def = t.def(*n);
    Message m;
    Dialogue first;
    first.localizedText = shortLine(greeting);
    // The two entries differ in their last flag, and both are still spoken in list order.
    first.next = {NextDial{"a", "", shortLine(next1), false}, NextDial{"b", "", shortLine(next2), true}};
    m.dialogues = {first};
    // The puppet gets the same message as the row with next lines, yet is expected to answer with
    // dots alone: being controlled outweighs whatever its definition has to say.
    if (c.kind == Kind::TwoNextLines || c.kind == Kind::Puppet) def.messages = {m};
    // A message with no dialogues in it has to fall back to the default hello, just like a
    // definition with no messages.
    if (c.kind == Kind::EmptyDialogueList) def.messages = {Message{"Greeting", {}}};
    n->isAControlledPuppet = c.kind == Kind::Puppet;
    t.talk(*n);
    t.d->OnTalkButtonPressed();
    EXPECT_FALSE(t.talkRingOpen());
    double at = 0;
    for (const auto& [key, ends] : c.lines) {
      std::string expected = key == "hello" ? t.text(t.d->helloLStr)
                             : key == "dots" ? t.text(t.d->ThreeDotsLocalizedString())
                                             : t.text(shortLine(key));
      // Moves from the last reading to 0.1 s before this line ends. For the three-line row the
      // readings fall at 2.9, 6.9 and 10.9 s, since the second wait is 7 - 2.9 - 0.1 = 4 s.
      t.seconds(ends - at - 0.1);
      EXPECT_EQ(t.line(), expected) << "shortly before " << ends << " s";
      at = ends - 0.1;
    }
    // Crosses the end of the last line, from 0.1 s before it to 0.1 s after. The label is then
    // empty and the choice of buttons is back, with the conversation still open.
    t.seconds(0.2);
    EXPECT_EQ(t.line(), "");
    EXPECT_TRUE(t.talkRingOpen());
    EXPECT_TRUE(t.d->isTalking);
  }
}

TEST(Conversation, come_with_me_follows_only_who_may_follow_and_ends_the_conversation_either_way) {
  enum class Row { NoEntry, PuppetNoEntry, DoesntFollow, UnwillingRival, Suspicious, ClassTime, FriendlyRival, Free };
  struct Case {
    Row row;
    std::string line;  // "notNow", "dots", "frightened", "alr"
    bool follows;
  };
  const Case cases[] = {
      {Row::NoEntry, "notNow", false},    {Row::PuppetNoEntry, "dots", false}, {Row::DoesntFollow, "notNow", false},
      {Row::UnwillingRival, "notNow", false}, {Row::Suspicious, "frightened", false}, {Row::ClassTime, "notNow", false},
      {Row::FriendlyRival, "alr", true},  {Row::Free, "alr", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.row));
    TalkWorld t;
    ASSERT_NE(t.d, nullptr);
    Interactable* n = t.npc("Tamsin Leor");
    using K = Schedule::TypeOfEvent;
    // An NPC with no entry in force refuses, so the other rows get one. Apart from the class-time
    // and doesn't-follow rows it is an entry that permits following, which leaves suspicion or
    // rivalry as the sole reason for a refusal.
    if (c.row != Row::NoEntry && c.row != Row::PuppetNoEntry)
      t.inForce(*n, c.row == Row::ClassTime ? K::ClassTime : K::MultipleDestinations, c.row == Row::DoesntFollow);
    n->isAControlledPuppet = c.row == Row::PuppetNoEntry;
    n->isSuspiciousOfPlayer = c.row == Row::Suspicious;
    if (c.row == Row::UnwillingRival || c.row == Row::FriendlyRival) {
      // The NPC becomes the rival by sharing its definition with the hub. A rival on bad terms
      // refuses, while one on good terms comes along like anyone else.
      t.hub->rivalInfo = n->npc;
      n->relationship = c.row == Row::FriendlyRival ? Interactable::Relationship::Positive : Interactable::Relationship::Negative;
    }
    t.talk(*n);
    t.ask(&DialogueScript::ComeWithMe);
    EXPECT_FALSE(t.askRingOpen());
    t.seconds(1);
    const hv::LocalizedString& expected = c.line == "notNow"       ? t.d->notNowLStr
                                          : c.line == "frightened" ? t.d->frightenedLStr
                                          : c.line == "alr"        ? t.d->alrLStr
                                                                   : t.d->ThreeDotsLocalizedString();
    EXPECT_EQ(t.line(), t.text(expected));
    EXPECT_TRUE(t.d->isTalking);
    // The answer stands for about 2 s: it is read at 1 s, and by 2.1 s the conversation has
    // closed. Following is checked after that, and a refusal closes the talk just as a consent
    // does.
    t.seconds(1.1);
    EXPECT_FALSE(t.d->isTalking);
    EXPECT_FALSE(n->isTalkingWithPlayer);
    EXPECT_EQ(n->isFollowingPlayer, c.follows);
    EXPECT_EQ(n->followCircle.alive(), c.follows) << "a plain ring over the follower's head";
  }
}

TEST(Conversation, the_suspicion_tip_shows_only_the_first_time_a_frightened_npc_refuses) {
  TalkWorld t;
  ASSERT_NE(t.d, nullptr);
  hv::GameObject* tipObject = t.w.engine.resources().instantiate("UI/TipWindow");
  ASSERT_NE(tipObject, nullptr);
  TipScript* tip = tipObject->getComponent<TipScript>();
  ASSERT_NE(tip, nullptr);
  t.d->tipScript = hv::refOf(tip);
  Interactable* n = t.npc("Tamsin Leor");
  // Class time would be reason enough to refuse. The tip still has to appear, so suspicion must be
  // noticed even when the schedule alone rules the walk out.
  t.inForce(*n, Schedule::TypeOfEvent::ClassTime);
  n->isSuspiciousOfPlayer = true;
  // Both passes share one world on purpose: hasShownSuspicionTip is set in the first and has to
  // hold the tip back in the second.
  for (bool first : {true, false}) {
    SCOPED_TRACE(first);
    t.talk(*n);
    t.ask(&DialogueScript::ComeWithMe);
    t.seconds(2.1);
    EXPECT_FALSE(t.d->isTalking);
    EXPECT_EQ(tip->isOnScreen, first);
    EXPECT_TRUE(t.d->hasShownSuspicionTip);
    // Left open, the window from the first pass would still be on screen in the second and look
    // like a tip shown twice.
    if (tip->isOnScreen) tip->CloseWindow();
    t.w.step();
  }
}

TEST(Conversation, a_follower_whose_time_runs_out_says_it_has_to_go_and_its_ring_is_gone) {
  TalkWorld t;
  ASSERT_NE(t.d, nullptr);
  // Shorter than the ring's own life, so only the follow's ending can take the ring away.
  t.d->timeToFollow = 5;
  Interactable* n = t.npc("Tamsin Leor");
  t.inForce(*n, Schedule::TypeOfEvent::MultipleDestinations);
  t.talk(*n);
  t.ask(&DialogueScript::ComeWithMe);
  t.seconds(2.1);
  ASSERT_TRUE(n->isFollowingPlayer);
  // Copied while the follow lasts, so the later check asks whether the ring object itself is gone,
  // and not merely whether the NPC has dropped its reference.
  hv::Ref<hv::GameObject> ring = n->followCircle;
  ASSERT_TRUE(ring.alive());
  ASSERT_NE(ring->getComponent<FollowingCharacterCircle>(), nullptr);
  EXPECT_EQ(&ring->transform().parent()->gameObject(), &n->gameObject());
  // The follow begins when the answer ends, about 2 s after the press, and lasts 5 s. This reading
  // falls near 6.9 s, just before the end at 7, and the next near 7.2, just after.
  t.seconds(4.8);
  EXPECT_TRUE(n->isFollowingPlayer);
  t.seconds(0.3);
  EXPECT_FALSE(n->isFollowingPlayer);
  EXPECT_FALSE(ring.alive());
  EXPECT_EQ(t.line(), t.text(t.d->iHavetogoLStr));
  t.seconds(2.1);
  EXPECT_EQ(t.line(), "") << "the parting line stands 2 s";
}

TEST(Conversation, the_report_button_shows_only_to_a_calm_enforcer_while_a_crime_can_be_reported_once) {
  enum class Row { Shown, NotAnEnforcer, NoEvidence, AlreadyReported, SawABody, Suspicious };
  // The first row meets every condition and each of the others breaks exactly one, so a failing
  // row names the condition that is no longer respected.
  for (Row row : {Row::Shown, Row::NotAnEnforcer, Row::NoEvidence, Row::AlreadyReported, Row::SawABody, Row::Suspicious}) {
    SCOPED_TRACE(static_cast<int>(row));
    TalkWorld t;
    ASSERT_NE(t.d, nullptr);
    Interactable* n = t.npc("Balstrom Olvenka");
    t.def(*n).isAnEnforcer = row != Row::NotAnEnforcer;
    // The blood pond is the evidence that makes a crime reportable; the row without it is a calm
    // enforcer with nothing to be told.
    if (row != Row::NoEvidence) t.evidence->AddBloodPond(*t.w.make("BloodPond"));
    t.d->isBeingFollowedByAnEnforcerToReport = row == Row::AlreadyReported;
    n->hasSeenACorpse = row == Row::SawABody;
    n->isSuspiciousOfPlayer = row == Row::Suspicious;
    t.talk(*n);
    const bool shown = row == Row::Shown;
    EXPECT_EQ(t.d->reportCrimeButtonCG->alpha, shown ? 1.0f : 0.0f);
    // Checked along with the alpha because a button that is merely transparent would still catch
    // clicks meant for what lies behind it.
    EXPECT_EQ(t.d->reportCrimeButtonCG->blocksRaycasts, shown);
    EXPECT_EQ(t.d->reportCrimeButton->interactable(), shown);
  }
}

TEST(Conversation, a_teacher_led_to_a_body_is_believed_once_and_one_who_finds_nothing_gives_up) {
  for (bool finds : {true, false}) {
    SCOPED_TRACE(finds);
    TalkWorld t;
    ASSERT_NE(t.d, nullptr);
    t.d->timeToFollowToReport = 6;
    Interactable* n = t.npc("Balstrom Olvenka");
    t.def(*n).isAnEnforcer = true;
    t.evidence->AddBloodPond(*t.w.make("BloodPond"));
    t.talk(*n);
    t.ask(&DialogueScript::OnReportCrimeButtonPressed);
    // The report line stands 3 s, longer than the 2 s of an ordinary answer. The readings at 2.9
    // and 3.1 s lie on either side of its end, when the teacher starts to follow.
    t.seconds(2.9);
    EXPECT_EQ(t.line(), t.text(t.d->reportCrimeLStr));
    EXPECT_TRUE(t.d->isTalking);
    t.seconds(0.2);
    EXPECT_FALSE(t.d->isTalking);
    EXPECT_TRUE(t.d->isBeingFollowedByAnEnforcerToReport);
    ASSERT_TRUE(n->isFollowingPlayer);
    hv::Ref<hv::GameObject> ring = n->followCircle;
    EXPECT_TRUE(ring.alive()) << "the investigating ring over the teacher";
    if (finds) {
      t.seconds(2);
      // Set by hand to stand for the teacher seeing the body 2 s into the walk, well inside the 6
      // s allowed.
      n->hasSeenACorpse = true;
    }
    // Enough for the failing pass to run out: the follow starts at 3 s and lasts 6, ending at 9,
    // and this reading falls near 9.3 s. In the other pass the follow is over too.
    t.seconds(6.2);
    EXPECT_FALSE(n->isFollowingPlayer);
    EXPECT_FALSE(ring.alive());
    EXPECT_EQ(t.reputation->Reputation(), finds ? 10.0f : -30.0f);
    EXPECT_EQ(t.d->reportedACrimeSuccessfully, finds);
    EXPECT_EQ(GameServices::of(t.w.engine).conversation->hasReportedACrimeSuccessfully(), finds);
    if (!finds) EXPECT_EQ(t.line(), t.text(t.d->stopWastingTimeLStr));
    // Waits longer than the whole follow time, so a timer left running after the outcome would
    // change the reputation a second time and be caught.
    t.seconds(10);
    EXPECT_EQ(t.reputation->Reputation(), finds ? 10.0f : -30.0f) << "the outcome counts once";
    EXPECT_EQ(t.line(), "");
    // One report a scene, whatever came of it.
    t.talk(*n);
    EXPECT_EQ(t.d->reportCrimeButtonCG->alpha, 0.0f);
  }
}

TEST(Conversation, a_kill_scene_during_a_line_closes_the_talk_at_once_and_an_earlier_follower_still_times_out) {
  TalkWorld t;
  ASSERT_NE(t.d, nullptr);
  t.d->timeToFollow = 6;
  Interactable* friendNpc = t.npc("Tamsin Leor", {2, 0, 0});
  t.inForce(*friendNpc, Schedule::TypeOfEvent::MultipleDestinations);
  t.talk(*friendNpc);
  t.ask(&DialogueScript::ComeWithMe);
  t.seconds(2.1);
  ASSERT_TRUE(friendNpc->isFollowingPlayer);

  Interactable* other = t.npc("Adelrik Prane", {0, 0, 3});
  t.talk(*other);
  t.d->OnTalkButtonPressed();
  t.seconds(1);
  ASSERT_EQ(t.line(), t.text(t.d->helloLStr));
  // From here the talk is driven through the service interface, the way other game systems reach
  // it, and not through DialogueScript itself.
  Conversation& port = *GameServices::of(t.w.engine).conversation;
  ASSERT_TRUE(port.isTalking());
  port.forceStopTalk();
  EXPECT_FALSE(port.isTalking());
  EXPECT_FALSE(t.hands->isTalking || t.rig.controller->halted);
  EXPECT_FALSE(other->isTalkingWithPlayer);
  EXPECT_EQ(t.line(), "");
  EXPECT_FALSE(t.talkRingOpen());
  // The hello would have ended 3 s after its press, and 1 s had gone by when it was cut off.
  // Waiting 3 s passes that moment, so a leftover timer would have reopened the ring by now.
  t.seconds(3);
  EXPECT_FALSE(t.talkRingOpen()) << "the stopped line never reopens the ring";
  EXPECT_TRUE(friendNpc->isFollowingPlayer);
  // The friend's 6 s began about 2 s into the test and end near 8. The reading before this one
  // fell near 6.1 s and the next falls near 8.2, so the forced stop neither ended nor restarted
  // that timer.
  t.seconds(2.1);
  EXPECT_FALSE(friendNpc->isFollowingPlayer) << "the earlier follower's timer ran on";
  EXPECT_FALSE(friendNpc->followCircle.alive());
  EXPECT_EQ(t.line(), t.text(t.d->iHavetogoLStr));
}

// The bones from the model down to its right hand, as a rigged model carries them.
hv::Transform* growRightHand(hvtest::TestWorld& w, Interactable& n) {
  hv::Transform* at = &n.animatedModel->transform();
  std::string path = n.rightHandHierarchyName;
  // Takes the path piece by piece and hangs each new bone under the last. For "A/B" it makes A,
  // then B under A, and stops once from passes the end. It needs a live animatedModel to start
  // from.
  for (std::size_t from = 0; from <= path.size();) {
    std::size_t to = path.find('/', from);
    if (to == std::string::npos) to = path.size();
    at = &w.make(path.substr(from, to - from), at)->transform();
    from = to + 1;
  }
  return at;
}

TEST(Conversation, the_do_the_job_button_shows_only_to_a_puppet_and_presses_only_while_the_player_has_a_weapon) {
  struct Case {
    bool puppet, knife;
  };
  for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "puppet " << c.puppet << ", knife " << c.knife);
    TalkWorld t;
    ASSERT_NE(t.d, nullptr);
    auto tools = ListOfTools::load(t.w.engine);
    ASSERT_TRUE(tools.has_value());
    // The knife goes straight into slot 2 and the test never highlights it, so carrying a weapon
    // is enough to make the button pressable.
    if (c.knife) t.hands->AssignSlotFromSave(2, tools->byName("Knife"), false, false);
    Interactable* n = t.npc("Tamsin Leor");
    n->isAControlledPuppet = c.puppet;
    t.talk(*n);
    ASSERT_TRUE(t.d->doTheJobButtonCG.alive() && t.d->doTheJobButton.alive());
    EXPECT_EQ(t.d->doTheJobButtonCG->alpha, c.puppet ? 1.0f : 0.0f);
    // Being a puppet decides whether the button is seen and catches clicks, while the weapon
    // decides whether it can be pressed. So an ordinary NPC facing a player with a knife has a
    // pressable button that stays invisible and lets clicks through.
    EXPECT_EQ(t.d->doTheJobButtonCG->blocksRaycasts, c.puppet);
    EXPECT_EQ(t.d->doTheJobButton->interactable(), c.knife);
  }
}

TEST(Conversation, do_the_job_arms_the_puppet_with_the_players_weapon_and_sends_it_after_the_rival_unless_something_is_missing) {
  enum class Row { Armed, NoModel, NoRival, NoHand };
  for (Row row : {Row::Armed, Row::NoModel, Row::NoRival, Row::NoHand}) {
    SCOPED_TRACE(static_cast<int>(row));
    TalkWorld t;
    ASSERT_NE(t.d, nullptr);
    auto tools = ListOfTools::load(t.w.engine);
    ASSERT_TRUE(tools.has_value());
    ToolRef knife = tools->byName("Knife");
    ASSERT_NE(knife, nullptr);
    // The syringe sits in a lower slot than the knife, so the check on heldTool shows that the
    // puppet is given the weapon and not simply the first tool found.
    t.hands->AssignSlotFromSave(0, tools->byName("Syringe"), false, false);
    t.hands->AssignSlotFromSave(2, knife, false, false);
    Interactable* puppet = t.npc("Tamsin Leor");
    puppet->isAControlledPuppet = true;
    // Has to come before the NoModel row clears animatedModel, because the bones are grown from
    // it. Clearing that reference leaves the bones standing, so hand can still be examined
    // afterwards.
    hv::Transform* hand = row == Row::NoHand ? nullptr : growRightHand(t.w, *puppet);
    Interactable* rival = t.npc("Adelrik Prane", {20, 0, 20});
    // Without this the rival still stands in the world but the hub doesn't know it, which is the
    // same as having no target.
    if (row != Row::NoRival) t.hub->rival = hv::refOf(rival);
    if (row == Row::NoModel) puppet->animatedModel.reset();
    t.talk(*puppet);
    // The button can be pressed in every row: a missing model, hand or rival doesn't show
    // beforehand, and the press itself has to cope with it.
    ASSERT_TRUE(t.d->doTheJobButton->interactable());
    t.ask(&DialogueScript::OnEliminateTargetButtonPressed);
    t.w.step();

    const bool armed = row == Row::Armed;
    // A failed press must change nothing at all. The talk stays open, the player stays halted and
    // keeps the tools, and the puppet holds nothing, so the player can try again.
    EXPECT_EQ(t.d->isTalking, !armed) << "a failed press leaves the conversation open";
    EXPECT_EQ(puppet->isTalkingWithPlayer, !armed);
    EXPECT_EQ(t.rig.controller->halted, !armed);
    EXPECT_EQ(puppet->isOnWayToEliminateTarget, armed);
    EXPECT_EQ(puppet->heldTool, armed ? knife : nullptr);
    EXPECT_EQ(t.hands->DoesHaveHandheldWeapon() != nullptr, !armed);
    if (armed) {
      // Arming the puppet empties all the slots, the one with the syringe included, and not just
      // the one the weapon came from.
      for (int slot = 0; slot < InteractionScript::kSlotCount; ++slot)
        EXPECT_FALSE(t.hands->GetSlot(slot).DoesContainItem()) << "slot " << slot;
      ASSERT_NE(hand, nullptr);
      ASSERT_EQ(hand->childCount(), 1) << "the weapon's model sits in the puppet's right hand";
      EXPECT_TRUE(puppet->heldToolModel.alive());
      EXPECT_EQ(puppet->heldToolModel.live(), &hand->child(0)->gameObject());
      const std::string& lying = knife->toolModel;
      // The model object is named after the last piece of its path. With no slash in the path,
      // rfind gives npos, adding 1 wraps to 0, and the whole path is the name.
      EXPECT_EQ(hand->child(0)->gameObject().name(), lying.substr(lying.rfind('/') + 1));
    } else {
      EXPECT_TRUE(t.hands->GetSlot(0).DoesContainItem()) << "the player keeps every tool";
      if (hand) {
        EXPECT_EQ(hand->childCount(), 0);
      }
    }
  }
}

// The timer counts down, so the arc is the share of time already gone: 5 of 10 left gives half of
// 360, or 180. A timer below zero stays at the full 360, and a lifetime of zero gives an empty
// ring instead of a division by zero.
TEST(FollowingCharacterCircle, the_fill_grows_from_nothing_to_the_full_ring_as_the_time_passes) {
  struct Case {
    float timer, timeToLive, arc;
  };
  for (const Case& c : {Case{10, 10, 0}, Case{5, 10, 180}, Case{0, 10, 360}, Case{-1, 10, 360}, Case{0, 0, 0}})
    EXPECT_FLOAT_EQ(FollowingCharacterCircle::ArcFor(c.timer, c.timeToLive), c.arc) << c.timer << " of " << c.timeToLive;
}

}  // namespace
