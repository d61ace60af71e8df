#pragma once
// The game started as the executable starts it, stepped until the first school day's hub has
// entered the school and spawned its NPCs: the fixture of every test that plays the real school.
#include "core/GameScript.h"
#include "platform/core/RunRegistry.h"
#include "support/TestWorld.h"

namespace hvtest {

// The hub of the running school day; null when no start-up is registered or the day never
// started within `mostFrames`.
inline GameScript* startFirstSchoolDay(TestWorld& w, int mostFrames = 300) {
  if (!hv::StartupRegistry::hook()) return nullptr;
  hv::StartupRegistry::hook()(w.engine);
  for (int i = 0; i < mostFrames; ++i) {
    w.step();
    if (auto* h = GameScript::Singleton(w.engine); h && h->sceneEntries > 0 && !h->listofnpcs.empty()) return h;
  }
  return nullptr;
}

}  // namespace hvtest
