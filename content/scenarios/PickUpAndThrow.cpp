// A tool lying in the school is walked to, picked up by holding the interaction key, chosen in
// its slot and thrown; its landing makes a noise through the school's noise service.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/InGameTime.h"
#include "npc/DistractingSoundScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/InteractionScript.h"
#include "player/ThrownItemScript.h"
#include "player/ToolInteractable.h"

namespace {

using namespace scenariokit;

constexpr const char* kToolName = "Knife";
// The fixture puts the player this far from the tool, so the walk, not the placing, brings it
// within reach.
constexpr float kStartDistance = 3.0f;
constexpr float kReach = 0.8f;

ToolInteractable* lyingTool(hv::Engine& e, const std::string& name) {
  for (ToolInteractable* t : e.findObjectsOfType<ToolInteractable>())
    if (t->tool && t->tool->toolName == name && !t->gameObject().getComponent<ThrownItemScript>()) return t;
  return nullptr;
}

ToolInteractable* lyingThrown(hv::Engine& e) {
  for (ToolInteractable* t : e.findObjectsOfType<ToolInteractable>())
    if (t->gameObject().getComponent<ThrownItemScript>()) return t;
  return nullptr;
}

int slotHolding(const InteractionScript& h, const std::string& name) {
  for (int i = 0; i < InteractionScript::kSlotCount; ++i) {
    const Slot& s = h.slots[static_cast<std::size_t>(i)];
    if (s.tool && s.tool->toolName == name) return i;
  }
  return -1;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;

  ToolInteractable* tool = lyingTool(e, kToolName);
  if (!tool) {
    s->fail(fmt::format("no {} lies in the school", kToolName));
    co_return;
  }
  // Past the morning's note about the rival (8:02), which would hold the hands while it is up.
  clock(e)->SetTimeManually(8, 5);
  hv::Ref<hv::GameObject> toolObject = tool->gameObject().ref();
  hv::Vec3 at = tool->transform().position();
  placePlayer(e, {at.x - kStartDistance, 0.0f, at.z}, {1, 0, 0});
  co_await hv::NextFrame();

  s->expect(fmt::format("the player to walk to the {}", kToolName));
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, toolObject, kReach));
  co_await walk;

  s->expect(fmt::format("the {} in a slot after holding the interaction key", kToolName));
  InteractionScript* h = hands(e);
  dev.setKey(hv::Key::Q, true);
  auto pickedUp = [&e] {
    InteractionScript* h = hands(e);
    return h && slotHolding(*h, kToolName) >= 0;
  };
  co_await hv::WaitUntil(pickedUp);
  dev.setKey(hv::Key::Q, false);
  h = hands(e);
  int slot = slotHolding(*h, kToolName);
  s->setField("picked", fmt::format("{}@{}", kToolName, slot + 1));
  s->setField("slots", slotsField(*h));

  // The pick-up's bend holds the hands until it is over, as the player sees it end.
  s->expect("the pick-up to end");
  auto handsFree = [&e] {
    InteractionScript* h = hands(e);
    return h && h->CanInteract && !h->isPerformingASpecialAction;
  };
  co_await hv::WaitUntil(handsFree);

  // The slot's key, as the slot tab numbers it, makes the tool the one in hand.
  s->expect(fmt::format("slot {} chosen", slot + 1));
  hv::Key slotKey = static_cast<hv::Key>(static_cast<int>(hv::Key::Digit1) + slot);
  if (slot < 4) {
    hv::RoutineHandle choose = s->startRoutine(tapKey(s, slotKey));
    co_await choose;
  }
  auto chosen = [&e, slot] {
    InteractionScript* h = hands(e);
    return h && h->ActiveSlotPublic() == slot && !h->isPerformingASpecialAction;
  };
  co_await hv::WaitUntil(chosen);

  s->expect(fmt::format("the {} to leave the hand after the throw key", kToolName));
  hv::RoutineHandle throwKey = s->startRoutine(tapKey(s, hv::Key::T));
  co_await throwKey;
  auto thrown = [&e] { return lyingThrown(e) != nullptr; };
  co_await hv::WaitUntil(thrown);
  s->setField("thrown", "1");
  s->setField("slots", slotsField(*hands(e)));

  s->expect(fmt::format("the thrown {} to land and be heard", kToolName));
  auto heard = [&e] {
    auto* sounds = e.findObjectOfType<DistractingSoundScript>();
    return sounds && sounds->soundsProduced() > 0;
  };
  co_await hv::WaitUntil(heard);
  // A moment more: a landing must make one noise, not one per bounce.
  co_await hv::WaitSeconds(1.0);
  s->setField("noise", std::to_string(e.findObjectOfType<DistractingSoundScript>()->soundsProduced()));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(pickUpAndThrow, "pick-up-and-throw",
                     "walk to a lying knife, hold the interaction key to pick it up, choose its slot and throw it", 120,
                     [](hv::Scenario& s) { return play(&s); });
