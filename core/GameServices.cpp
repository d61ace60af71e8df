/*
 * Builds the set of ports through which subsystems call each other, and turns a sight reaction
 * into the matching witness call. The set lives in the engine's local storage, so callers holding
 * the same engine share the same ports. Callers go through the base interfaces, so a port can be
 * replaced without touching them.
 */
#include "core/GameServices.h"

#include "story/SceneConversation.h"
#include "core/SceneDayEvents.h"
#include "crime/AfterClassesScreen.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/SceneHidingSpots.h"
#include "crime/SceneSavedHidingSpots.h"
#include "npc/DistractingSoundScript.h"
#include "npc/EyesSight.h"
#include "npc/SceneWitnesses.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/ScenePlayerActions.h"
#include "ui/AlertWindowManager.h"
#include "ui/PauseMenu.h"
#include "ui/ReputationBarScript.h"

// Ports left out here, such as the ads and the phone, keep the do-nothing base object from their
// member initialisers. Hints, noise, sight, day and several others have no such default, so
// dropping one from this list would leave a null pointer for callers to dereference.
GameServices::GameServices(hv::Engine& engine)
    : hints(std::make_shared<SceneHints>(engine)),
      pauseMenu(std::make_shared<ScenePauseMenu>(engine)),
      hud(std::make_shared<SceneHud>(engine)),
      evidence(std::make_shared<SceneEvidence>(engine)),
      noise(std::make_shared<SceneNoise>(engine)),
      sight(std::make_shared<EyesSight>(engine)),
      actions(std::make_shared<ScenePlayerActions>(engine)),
      day(std::make_shared<SceneDayEvents>(engine)),
      witnesses(std::make_shared<SceneWitnesses>(engine)),
      police(std::make_shared<ScenePolice>(engine)),
      investigationScreen(std::make_shared<SceneInvestigationScreen>(engine)),
      conversation(std::make_shared<SceneConversation>(engine)),
      hidingSpots(std::make_shared<SceneHidingSpots>(engine)),
      afterClasses(std::make_shared<SceneAfterClasses>(engine)),
      savedHidingSpots(std::make_shared<SceneSavedHidingSpots>(engine)) {}

GameServices& GameServices::of(hv::Engine& engine) { return engine.local<GameServices>(); }

// The calls are virtual, so the installed set decides what happens. There is no default case: a
// new enumerator without a case here would start nothing.
void Witnesses::react(Interactable& npc, SightReaction r, hv::GameObject* finding) {
  switch (r) {
    case SightReaction::OnCrimeWitness: onCrimeWitness(npc); break;
    case SightReaction::OnPlayerArmedNearACorpse: onPlayerArmedNearACorpse(npc); break;
    case SightReaction::OnCorpseNotice:
      // The reaction takes the transform by reference, so a null finding has to stop here.
      if (finding) onCorpseNotice(npc, finding->transform());
      break;
    case SightReaction::OnBloodSeen:
      if (finding) onBloodSeen(npc, finding->transform());
      break;
    case SightReaction::OnPlayerSeenBloodyAndArmed: onPlayerSeenBloodyAndArmed(npc); break;
    case SightReaction::OnPlayerArmed: onPlayerArmed(npc); break;
    case SightReaction::OnPlayerSeenBloody: onPlayerSeenBloody(npc); break;
    case SightReaction::OnPlayerBehavingStrange: onPlayerBehavingStrange(npc); break;
    case SightReaction::OnTrespassingWitness: onTrespassingWitness(npc); break;
  }
}
