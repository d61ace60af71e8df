// The first minutes of a school day as a new player meets them: the note about the rival comes up
// at 8:02 and is closed with the keyboard, the player walks to the screwdriver on the caretaker's
// table until the prompt offers it, and at 8:05 holds the interaction key until the prompt's bar
// is half full. It ends with the key still held, so a window run's last frame shows the prompt
// with its part-filled bar and the slot tab.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ToolInventoryManager.h"
#include "ui/InteractionPromptView.h"

namespace {

using namespace scenariokit;

constexpr const char* kToolName = "Screwdriver";
constexpr int kHoldTime = 805;
// The fixture puts the player this far west of the table, so the walk, not the placing, brings
// the tool into the prompt.
constexpr float kStartDistance = 3.0f;
// The walk ends once the prompt offers the tool; this is only the nearest it would go.
constexpr float kClosest = 0.5f;
constexpr float kHoldFill = 0.5f;

hv::GameObject* lyingTool(hv::Engine& e) {
  hv::GameObject* tool = e.find(kToolName);
  return tool && tool->activeInHierarchy() ? tool : nullptr;
}

// The prompt as it is drawn: shown, with its text.
bool promptOffers(hv::Engine& e, const std::string& text) {
  auto* prompt = e.findObjectOfType<InteractionPromptView>(true);
  if (!prompt || !prompt->pickUpPopUp.live() || !prompt->pickUpPopUp->activeInHierarchy()) return false;
  return prompt->popUpText.live() && prompt->popUpText->text() == text;
}

float promptFill(hv::Engine& e) {
  auto* prompt = e.findObjectOfType<InteractionPromptView>(true);
  return prompt && prompt->interactProgressPopUp.live() ? prompt->interactProgressPopUp->fillAmount() : 0.0f;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;

  hv::GameObject* tool = lyingTool(e);
  if (!tool) {
    s->fail(fmt::format("no {} lies on the caretaker's table", kToolName));
    co_return;
  }
  hv::Ref<hv::GameObject> toolObject = tool->ref();
  hv::Vec3 at = tool->transform().position();
  placePlayer(e, {at.x - kStartDistance, 0.0f, at.z}, {1, 0, 0});

  hv::RoutineHandle note = s->startRoutine(closeRivalNote(s));
  co_await note;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->setField("victim_window", "closed");

  s->expect(fmt::format("the prompt to offer the {} on the walk to the table", kToolName));
  auto offered = [&e] { return promptOffers(e, kToolName); };
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, toolObject, kClosest, offered));
  co_await walk;
  co_await hv::WaitUntil(offered);

  // The player waits by the table for the clock before reaching for the tool.
  s->expect(fmt::format("the clock to read {:04d}", kHoldTime));
  auto holdTime = [&e] { return clock(e) && clock(e)->worldTime >= kHoldTime; };
  co_await hv::WaitUntil(holdTime);

  s->expect(fmt::format("the prompt's bar to fill to {} while the interaction key is held", kHoldFill));
  dev.setKey(hv::Key::Q, true);
  // Read at the end of the frame, after the prompt has drawn its bar, so the bar ends as the last
  // frame shows it, however long a frame is.
  do {
    co_await hv::WaitEndOfFrame();
  } while (promptFill(e) < kHoldFill && promptOffers(e, kToolName));
  if (!promptOffers(e, kToolName)) {
    s->fail(fmt::format("the prompt stopped offering the {} while the key was held", kToolName));
    co_return;
  }
  // The key stays down: the last frame shows the bar part-filled.
  auto* prompt = e.findObjectOfType<InteractionPromptView>(true);
  s->setField("prompt", fmt::format("\"{}\"", prompt->popUpText->text()));
  s->setField("key", prompt->keyLabel.live() ? prompt->keyLabel->text() : "");
  s->setField("hold", fmt::format("{:.1f}", promptFill(e)));
  if (InteractionScript* h = hands(e)) s->setField("slots", slotsField(*h));
  auto* tab = e.findObjectOfType<ToolInventoryManager>(true);
  s->setField("tab", tab && tab->gameObject().activeInHierarchy() ? (tab->openState ? "open" : "closed") : "none");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(morningPrompt, "morning-prompt",
                     "the note at 8:02 closed with the keyboard, a walk to the caretaker's screwdriver, and at 8:05 the "
                     "interaction key held until the prompt's bar is half full",
                     120, [](hv::Scenario& s) { return play(&s); });
