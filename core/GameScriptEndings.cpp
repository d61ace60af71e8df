#include "core/GameScript.h"

std::optional<Ending> GameScript::GetEnding() { return std::nullopt; }
