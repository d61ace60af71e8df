// A player takes a knife in hand and stands in front of a student: the student's detection arrow
// shows, points toward the student from the screen centre and grows longer and more opaque with
// every sight pass, until the student reacts and the arrow hides. The short variant ends while
// the arrow shows, for a look at it in the window.
#include <fmt/format.h>

#include <cstdint>

#include <algorithm>
#include <cmath>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "npc/NPCColliderScript.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/Image.h"
#include "player/InteractionScript.h"
#include "player/ThrownItemScript.h"
#include "player/ToolInteractable.h"
#include "ui/DetectionArrow.h"

namespace {

using namespace scenariokit;

constexpr const char* kToolName = "Knife";
constexpr float kStartDistance = 2.0f;
constexpr float kReach = 0.8f;
// The player stands this far in front of the student, turned to face past it, so the student
// shows to one side of the camera and the arrow points there. From this far the arrow
// fills over a few seconds, so its picture has time to grow.
constexpr float kInFront = 6.0f;
// The short variant ends once the displayed fill reaches this: 2.5 of its 5.5 lengths, at an
// opacity of 0.8.
constexpr float kShownFill = 3.2f;
// Seeds 2, 3 and 5 stop the short variant at these fills instead, for a picture of each.
float shownFill(std::uint64_t seed) {
  switch (seed) {
    case 2: return 2.5f;
    case 3: return 3.5f;
    case 5: return 3.0f;
    default: return kShownFill;
  }
}

ToolInteractable* lyingTool(hv::Engine& e, const std::string& name) {
  for (ToolInteractable* t : e.findObjectsOfType<ToolInteractable>())
    if (t->tool && t->tool->toolName == name && !t->gameObject().getComponent<ThrownItemScript>()) return t;
  return nullptr;
}

// A student who sees the spot in front of it, the one with the fewest others about (the farthest
// from the spot the nearest other NPC stands).
Interactable* loneStudent(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return nullptr;
  Interactable* best = nullptr;
  float bestRoom = -1;
  for (auto& r : hub->listofnpcs) {
    Interactable* n = r.live();
    NPCColliderScript* s = n ? n->sightCollider.live() : nullptr;
    if (!s || n->isATeacher || n->disableVision || !s->detectionArrow.alive()) continue;
    const hv::Vec3 spot = n->transform().position() + n->transform().forward() * kInFront;
    if (!s->CheckIfTargetVectorVisible(spot)) continue;
    float room = 1e9f;
    for (auto& o : hub->listofnpcs)
      if (Interactable* m = o.live(); m && m != n) room = std::min(room, hv::Vec3::distance(m->transform().position(), spot));
    if (room > bestRoom) {
      bestRoom = room;
      best = n;
    }
  }
  return best;
}

hv::Routine play(hv::Scenario* s, bool untilReaction) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);

  ToolInteractable* tool = lyingTool(e, kToolName);
  if (!tool) {
    s->fail(fmt::format("no {} lies in the school", kToolName));
    co_return;
  }
  hv::Vec3 at = tool->transform().position();
  placePlayer(e, {at.x - kStartDistance, 0.0f, at.z}, {1, 0, 0});
  co_await hv::NextFrame();
  s->expect(fmt::format("the player to walk to the {}", kToolName));
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, tool->gameObject().ref(), kReach));
  co_await walk;

  s->expect(fmt::format("the {} in hand after holding the interaction key and choosing its slot", kToolName));
  dev.setKey(hv::Key::Q, true);
  auto picked = [&e] {
    InteractionScript* h = hands(e);
    return h && slotsField(*h).find(kToolName) != std::string::npos;
  };
  co_await hv::WaitUntil(picked);
  dev.setKey(hv::Key::Q, false);
  auto handsFree = [&e] {
    InteractionScript* h = hands(e);
    return h && h->CanInteract && !h->isPerformingASpecialAction;
  };
  co_await hv::WaitUntil(handsFree);
  hv::RoutineHandle choose = s->startRoutine(tapKey(s, hv::Key::Digit1));
  co_await choose;
  auto armed = [&e] {
    InteractionScript* h = hands(e);
    return h && h->isHoldingAVisiblyHarmfulWeapon && !h->isPerformingASpecialAction;
  };
  co_await hv::WaitUntil(armed);
  s->setField("in_hand", kToolName);

  Interactable* student = loneStudent(e);
  if (!student) {
    s->fail("no student has a clear view ahead");
    co_return;
  }
  // Fixture: the player steps in front of the student, as after a walk there.
  const hv::Vec3 ahead = student->transform().forward();
  const hv::Vec3 facing = hv::Vec3{ahead.z, 0, -ahead.x} * 0.6f - ahead * 0.8f;
  placePlayer(e, student->transform().position() + ahead * kInFront, facing);
  // The camera behind the player, as the school's wiring sets it up.
  for (hv::FreeLookCamera* orbit : e.findObjectsOfType<hv::FreeLookCamera>(true))
    if (orbit->follow() == &player(e)->transform()) orbit->xAxis.value = std::atan2(facing.x, facing.z) * hv::kRad2Deg;
  hv::Ref<DetectionArrow> arrow = student->sightCollider->detectionArrow;
  hv::Ref<Interactable> who = student->self<Interactable>();

  s->expect(fmt::format("{}'s arrow to show and grow", student->npc->npcName));
  const float fill = untilReaction ? kShownFill : shownFill(s->seed());
  auto grown = [arrow, fill] { return !arrow.alive() || arrow->reactionsStarted > 0 || (arrow->isActive && arrow->dynamicValue >= fill); };
  co_await hv::WaitUntil(grown);
  if (!arrow.alive() || !arrow->isActive) {
    s->fail("the arrow never grew before the reaction");
    co_return;
  }
  s->setField("arrow", "shown");
  s->setField("points", arrow->PointingAngle() < 0 ? "right" : "left");
  s->setField("fill", fmt::format("{:.1f}", arrow->dynamicValue));
  s->setField("alpha", arrow->arrowProperties.alive() ? fmt::format("{:.1f}", arrow->arrowProperties->color.a) : "-");
  if (!untilReaction) {
    s->pass();
    co_return;
  }

  s->expect(fmt::format("{} to react once the arrow fills", student->npc->npcName));
  auto reacted = [arrow] { return !arrow.alive() || arrow->reactionsStarted > 0; };
  co_await hv::WaitUntil(reacted);
  s->setField("reactions", std::to_string(arrow.alive() ? arrow->reactionsStarted : 0));
  s->setField("arrow", arrow.alive() && arrow->isActive ? "shown" : "hidden");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(detectionArrow, "detection-arrow",
                     "with a knife in hand in front of a student: the student's arrow shows, grows and the student reacts", 120,
                     [](hv::Scenario& s) { return play(&s, true); });
HV_REGISTER_SCENARIO(detectionArrowShown, "detection-arrow-shown",
                     "with a knife in hand in front of a student: the play ends while the student's arrow shows", 120,
                     [](hv::Scenario& s) { return play(&s, false); });
