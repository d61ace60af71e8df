#include "core/GameServices.h"

#include "npc/DistractingSoundScript.h"
#include "platform/core/Engine.h"
#include "ui/AlertWindowManager.h"

GameServices::GameServices(hv::Engine& engine)
    : hints(std::make_shared<SceneHints>(engine)), noise(std::make_shared<SceneNoise>(engine)) {}

GameServices& GameServices::of(hv::Engine& engine) { return engine.local<GameServices>(); }
