#include "core/GameServices.h"

#include "crime/PoliceInvestigationScript.h"
#include "npc/DistractingSoundScript.h"
#include "npc/SceneWitnesses.h"
#include "platform/core/Engine.h"
#include "ui/AlertWindowManager.h"
#include "ui/ReputationBarScript.h"

GameServices::GameServices(hv::Engine& engine)
    : hints(std::make_shared<SceneHints>(engine)),
      hud(std::make_shared<SceneHud>(engine)),
      evidence(std::make_shared<SceneEvidence>(engine)),
      noise(std::make_shared<SceneNoise>(engine)),
      witnesses(std::make_shared<SceneWitnesses>()) {}

GameServices& GameServices::of(hv::Engine& engine) { return engine.local<GameServices>(); }
