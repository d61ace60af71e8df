#include "core/GameServices.h"

#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/DistractingSoundScript.h"
#include "npc/EyesSight.h"
#include "platform/core/Engine.h"
#include "player/ScenePlayerActions.h"
#include "ui/AlertWindowManager.h"
#include "ui/ReputationBarScript.h"

GameServices::GameServices(hv::Engine& engine)
    : hints(std::make_shared<SceneHints>(engine)),
      hud(std::make_shared<SceneHud>(engine)),
      evidence(std::make_shared<SceneEvidence>(engine)),
      noise(std::make_shared<SceneNoise>(engine)),
      sight(std::make_shared<EyesSight>(engine)),
      actions(std::make_shared<ScenePlayerActions>(engine)),
      police(std::make_shared<ScenePolice>(engine)) {}

GameServices& GameServices::of(hv::Engine& engine) { return engine.local<GameServices>(); }
