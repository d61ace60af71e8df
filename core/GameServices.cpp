#include "core/GameServices.h"

#include "platform/core/Engine.h"
#include "ui/AlertWindowManager.h"

GameServices::GameServices(hv::Engine& engine) : hints(std::make_shared<SceneHints>(engine)) {}

GameServices& GameServices::of(hv::Engine& engine) { return engine.local<GameServices>(); }
