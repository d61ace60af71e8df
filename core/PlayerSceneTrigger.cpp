/*
 * Sends the player home or out of the basement on touching the trigger.
 */
#include "core/PlayerSceneTrigger.h"

#include "core/GameScript.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

void PlayerSceneTrigger::onTriggerEnter(hv::Collider& other) {
  GameScript* hub = GameCore.live() ? GameCore.live() : GameScript::Singleton(engine());
  if (!hub) return;
  // A collider may sit on a child object, so the tag is read from the rigidbody's object.
  hv::GameObject& g = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
  if (!g.compareTag("Player")) return;
  if (action == Action::GoBackToHouse)
    hub->GoBackToHouse();
  else
    hub->QuitBasement();
}
