/*
 * Opens and closes the exit panel as the player enters and leaves the trigger, and turns clicks on
 * its buttons into calls on the hub.
 */
#include "core/HomeExitPrompt.h"

#include "core/GameScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"

namespace {
bool isPlayer(hv::Collider& other) {
  // The collider may sit on a child of the moving body, so the tag is read from the rigidbody's
  // object when there is one.
  hv::GameObject& g = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
  return g.compareTag("Player");
}
}  // namespace

void HomeExitPrompt::Connect() {
  hv::Ref<HomeExitPrompt> me = self<HomeExitPrompt>();
  // The listeners hold a reference and not `this`, so a click after the prompt is gone finds
  // nothing. The hub is looked up at each click, with the singleton as fallback when GameCore is
  // not live.
  auto hub = [me]() -> GameScript* {
    HomeExitPrompt* p = me.live();
    if (!p) return nullptr;
    return p->GameCore.live() ? p->GameCore.live() : GameScript::Singleton(p->engine());
  };
  if (hv::Button* b = schoolButton.live())
    b->onClick.addListener([hub] {
      if (GameScript* h = hub()) h->GoToSchool();
    });
  if (hv::Button* b = townButton.live())
    b->onClick.addListener([hub] {
      if (GameScript* h = hub()) h->GoToTown();
    });
  if (hv::Button* b = basementButton.live())
    b->onClick.addListener([hub, me] {
      if (GameScript* h = hub()) h->EnterBasement();
      if (HomeExitPrompt* p = me.live()) p->Show(false);
    });
}

void HomeExitPrompt::Show(bool state) {
  if (hv::GameObject* p = panel.live()) p->setActive(state);
}

bool HomeExitPrompt::IsShown() const {
  hv::GameObject* p = panel.get();
  return p && p->activeSelf();
}

void HomeExitPrompt::onTriggerEnter(hv::Collider& other) {
  if (isPlayer(other)) Show(true);
}

void HomeExitPrompt::onTriggerExit(hv::Collider& other) {
  if (isPlayer(other)) Show(false);
}
