// The player walks up to a student, holds the interaction key and talks: the camera goes over
// the shoulder, the talk ring opens and the student greets. Through the ask ring the player
// asks the student along; it agrees, follows with a ring over its head as the player walks off,
// and when its time runs out it says it has to go, stops and its ring is gone.
#include <fmt/format.h>

#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "story/DialogueScript.h"
#include "story/DialogueTemplates.h"

namespace {

using namespace scenariokit;

constexpr float kStandOff = 2.5f;
constexpr float kReach = 1.3f;
constexpr double kTitleFade = 4.0;
// A ring's opening clip has run by then.
constexpr double kRingOpens = 0.4;
constexpr double kWalkOff = 2.5;
constexpr double kCatchUp = 3.0;
constexpr int kHoldAttempts = 6;
constexpr double kSettle = 1.0;
constexpr double kWalkPatience = 8.0;
constexpr float kCloseUp = 0.6f;

// A student free to talk and to come along: its entry in force keeps it at one place and lets
// it be disturbed and follow, and it is neither today's rival nor afraid of the player.
bool mayComeAlong(GameScript& hub, const Interactable* n) {
  if (!n || n->isATeacher || n->isSenpai || !n->npc || !n->activePath || n->isAControlledPuppet) return false;
  const Schedule& s = *n->activePath;
  if (s.canBeDisturbed || s.doesntFollow || s.typeOfEvent != Schedule::TypeOfEvent::StayAtOneLocation || s.destinations.empty())
    return false;
  return !hub.IsThisNPCTheRival(n->npc->npcName) && !n->isSuspiciousOfPlayer;
}

Interactable* companion(hv::Engine& e, const hv::Vec3& from) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return nullptr;
  Interactable* best = nullptr;
  float bestDistance = 0;
  for (auto& r : hub->listofnpcs) {
    Interactable* n = r.live();
    if (!mayComeAlong(*hub, n)) continue;
    const float d = hv::Vec3::distance(n->transform().position(), from);
    if (!best || d < bestDistance) best = n, bestDistance = d;
  }
  return best;
}

hv::Ref<hv::GameObject> ringButton(hv::Engine& e, const char* ring, const char* name) {
  hv::GameObject* g = e.find(fmt::format("Canvas/{}/{}/{}", DialogueTemplates::kInterfaceName, ring, name));
  return g ? g->ref() : hv::Ref<hv::GameObject>();
}

// Which of the conversation's own lines the label shows; the text itself otherwise.
std::string lineName(DialogueScript& d, const std::string& shown) {
  const std::pair<const char*, const hv::LocalizedString*> lines[] = {
      {"hello", &d.helloLStr}, {"alr", &d.alrLStr}, {"notNow", &d.notNowLStr}, {"iHavetogo", &d.iHavetogoLStr}};
  for (const auto& [name, line] : lines)
    if (shown == d.Resolve(*line)) return name;
  return shown.empty() ? "none" : "other";
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(13, 5);
  co_await hv::WaitSeconds(kTitleFade);
  InteractionScript* h = hands(e);
  DialogueScript* d = DialogueScript::Singleton(e);
  Interactable* n = h ? companion(e, h->transform().position()) : nullptr;
  if (!h || !d || !n) {
    s->fail("no hands, no conversations or no student free to come along");
    co_return;
  }
  hv::Ref<Interactable> who = n->self<Interactable>();
  hv::Ref<GameScript> hub = GameScript::Singleton(e)->self<GameScript>();
  hv::Ref<DialogueScript> talk = d->self<DialogueScript>();
  s->expect("the student to reach its place for the afternoon");
  const hv::Vec3 place = n->activePath->destinations.front().destination;
  auto settled = [who, place] {
    return !who.live() || hv::Vec3::distance(who->transform().position(), place) < Interactable::kPlaceArrival + 0.5f;
  };
  co_await hv::WaitUntil(settled);
  co_await hv::WaitSeconds(kSettle);
  n = who.live();
  if (!n) {
    s->fail("the student left");
    co_return;
  }
  // Fixture: the player a few steps from the student, facing it: in front of it, or on another
  // side where a wall or a crowd kept the walk from reaching it.
  const hv::Vec3 ahead = n->transform().forward();
  const hv::Vec3 right = n->transform().right();
  const hv::Vec3 sides[] = {ahead, right, ahead * -1.0f, right * -1.0f};

  // A student on its way may walk out of reach during the hold: the player follows it and
  // holds the key again, as a player would.
  // Students of a group stand close together: whichever of them the prompt offers will do.
  auto offeredOne = [&e, hub]() -> Interactable* {
    InteractionScript* hs = hands(e);
    auto* n = hs ? dynamic_cast<Interactable*>(hs->interactable.live()) : nullptr;
    return hub.live() && mayComeAlong(*hub, n) ? n : nullptr;
  };
  auto offered = [offeredOne] { return offeredOne() != nullptr; };
  auto talking = [talk] { return talk.live() && talk->isTalking; };
  auto heldOrLost = [talking, offered] { return talking() || !offered(); };
  hv::InputDevices& dev = devices(e);
  for (int attempt = 0; attempt < kHoldAttempts && !talking(); ++attempt) {
    s->expect("the player to walk up to the student and see the talk prompt");
    if (attempt < 4) {
      hv::Vec3 side = sides[attempt];
      side.y = 0;
      placePlayer(e, who->transform().position() + side.normalized() * kStandOff, side * -1.0f);
    }
    hv::RoutineHandle walk = s->startRoutine(walkTo(s, who->gameObject().ref(), kReach, offered));
    const double setOff = e.time().time;
    auto walkedOrStuck = [walk, &e, setOff] { return walk.finished() || e.time().time - setOff > kWalkPatience; };
    co_await hv::WaitUntil(walkedOrStuck);
    if (!walk.finished()) {
      s->stopRoutine(walk);
      continue;
    }
    if (!who.live()) break;
    if (!offered()) {
      // Another student of the group is nearer: the player steps right up to this one.
      hv::RoutineHandle closer = s->startRoutine(walkTo(s, who->gameObject().ref(), kCloseUp, offered));
      const double stepIn = e.time().time;
      auto closeOrStuck = [closer, &e, stepIn] { return closer.finished() || e.time().time - stepIn > kWalkPatience; };
      co_await hv::WaitUntil(closeOrStuck);
      if (!closer.finished()) s->stopRoutine(closer);
    }
    const double reached = e.time().time;
    auto offeredOrLate = [offered, &e, reached] { return offered() || e.time().time - reached > 2.0; };
    co_await hv::WaitUntil(offeredOrLate);
    if (!offered()) continue;
    who = offeredOne()->self<Interactable>();
    s->expect("a conversation after holding the interaction key");
    dev.setKey(hv::Key::Q, true);
    co_await hv::WaitUntil(heldOrLost);
    dev.setKey(hv::Key::Q, false);
    co_await hv::NextFrame();
  }
  if (!talking()) {
    s->fail("no conversation after holding the interaction key on the student");
    co_return;
  }
  ThirdPersonCam* controller = ThirdPersonCam::Singleton(e);
  hv::GameObject* camera = controller ? controller->cam.live() : nullptr;
  const bool overShoulder = camera && camera->transform().parent() &&
                            hv::Vec3::distance(camera->transform().localPosition(), DialogueScript::kTalkCameraLocalPosition) < 1e-3f;
  s->setField("camera", overShoulder ? "shoulder" : "orbit");
  s->setField("halted", controller && controller->halted ? "1" : "0");
  co_await hv::WaitSeconds(kRingOpens);

  hv::RoutineHandle pressTalk = s->startRoutine(clickButton(s, ringButton(e, DialogueTemplates::kTalkRing, "TalkButton"), "Talk button"));
  co_await pressTalk;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->expect("the student's first line");
  auto speaking = [talk] { return talk.live() && talk->inttxt.live() && !talk->inttxt->text().empty(); };
  co_await hv::WaitUntil(speaking);
  const std::string first = talk->inttxt->text();
  s->setField("greeting", lineName(*talk, first) == "other" ? "first_line" : lineName(*talk, first));
  s->expect("the lines to end and the talk ring to come back");
  auto quiet = [talk] { return talk.live() && talk->inttxt.live() && talk->inttxt->text().empty(); };
  co_await hv::WaitUntil(quiet);
  co_await hv::WaitSeconds(kRingOpens);

  hv::RoutineHandle pressAsk = s->startRoutine(clickButton(s, ringButton(e, DialogueTemplates::kTalkRing, "AskButton"), "Ask button"));
  co_await pressAsk;
  co_await hv::WaitSeconds(kRingOpens);
  hv::RoutineHandle pressCome =
      s->startRoutine(clickButton(s, ringButton(e, DialogueTemplates::kAskRing, "ComeWithMeButton"), "Come with me button"));
  co_await pressCome;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->expect("the student's answer");
  co_await hv::WaitUntil(speaking);
  s->setField("answer", lineName(*talk, talk->inttxt->text()));
  s->expect("the conversation to close");
  auto closed = [talk] { return talk.live() && !talk->isTalking; };
  co_await hv::WaitUntil(closed);
  Interactable* f = who.live();
  s->setField("following", f && f->isFollowingPlayer ? "1" : "0");
  s->setField("ring_over_head", f && f->followCircle.alive() ? "1" : "0");

  s->expect("the student to keep up as the player walks off");
  dev.setKey(hv::Key::S, true);
  co_await hv::WaitSeconds(kWalkOff);
  dev.setKey(hv::Key::S, false);
  co_await hv::WaitSeconds(kCatchUp);
  f = who.live();
  hv::GameObject* me = player(e);
  const float apart = f && me ? hv::Vec3::distance(f->transform().position(), me->transform().position()) : 99.0f;
  s->setField("walked", fmt::format("{:.0f}", kWalkOff));
  s->setField("followed", apart < Interactable::kFollowRunDistance + 1.0f ? "1" : "0");

  s->expect("the follow to run out");
  auto gaveUp = [who] { return !who.live() || !who->isFollowingPlayer; };
  co_await hv::WaitUntil(gaveUp);
  f = who.live();
  s->setField("following_after", f && f->isFollowingPlayer ? "1" : "0");
  s->setField("ring_after", f && f->followCircle.alive() ? "1" : "0");
  co_await hv::NextFrame();
  s->setField("parting", talk.live() && talk->inttxt.live() ? lineName(*talk, talk->inttxt->text()) : "none");
  s->setField("talking", talk.live() && talk->isTalking ? "1" : "0");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(talkComeWithMe, "talk-come-with-me",
                     "walk up to a student, hold the interaction key, hear its greeting and ask it along: it follows "
                     "with a ring over its head until it has to go",
                     150, [](hv::Scenario& s) { return play(&s); });
