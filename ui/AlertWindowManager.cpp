/*
 * Spreads hints over a ring of windows, so several can be on screen and the one used longest ago
 * is taken next. Each ShowWindow variant settles the name or checks the kind, takes a window and
 * leaves the wording to it. SceneHints comes in through EnsureInScene, which finds the scene's
 * service or places one from the template.
 */
#include "ui/AlertWindowManager.h"

#include "core/SceneSingleton.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace {
std::string nameOf(const Interactable& npc) { return npc.npc ? npc.npc->npcName : npc.gameObject().name(); }
}  // namespace

void SceneHints::show(HintText hint) {
  if (AlertWindowManager* m = AlertWindowManager::EnsureInScene(engine_)) m->ShowWindow(hint);
}

// The cache may still point at the service of the scene we just left (the menu shows the error
// of a failed load right after it has loaded): it is looked up again once that one is gone. One
// that can run its windows wins over one in a hidden branch.
AlertWindowManager* AlertWindowManager::Singleton(hv::Engine& e) { return SceneSingletons::of<AlertWindowManager>(e, true); }

AlertWindowManager* AlertWindowManager::EnsureInScene(hv::Engine& e) {
  if (AlertWindowManager* m = Singleton(e)) return m;
  hv::GameObject* canvas = e.find("Canvas");
  hv::GameObject* placed = e.resources().instantiate(kTemplatePath, canvas ? &canvas->transform() : nullptr);
  if (!placed) return nullptr;
  hv::Log::warning("scene '{}' had no hint service; placed one from '{}'", e.activeScene().name(), kTemplatePath);
  // The lookup goes first so that its own choice of service stands; the placed object is asked
  // directly when that finds nothing. The result can still be null, so callers check it.
  if (AlertWindowManager* m = Singleton(e)) return m;
  return placed->getComponent<AlertWindowManager>();
}

void AlertWindowManager::awake() {
  if (alertWindows.empty()) hv::Log::error("hint service '{}' has no windows", gameObject().name());
}

// Drops this service from the shared lookup, which would otherwise be left holding a destroyed
// object.
void AlertWindowManager::onDestroy() { SceneSingletons::forget(engine(), this); }

// An index outside the list restarts at 0. The turn moves on even when the slot's window is gone,
// so a dead slot yields null once per round and does not block the ring.
AlertWindow* AlertWindowManager::takeWindow() {
  if (alertWindows.empty()) return nullptr;
  if (alertWindowInteger < 0 || alertWindowInteger >= static_cast<int>(alertWindows.size())) alertWindowInteger = 0;
  AlertWindow* w = alertWindows[alertWindowInteger].live();
  NextAlertWindow();
  return w;
}

void AlertWindowManager::NextAlertWindow() {
  if (alertWindows.empty()) return;
  // With three windows the index runs 0, 1, 2, 0.
  alertWindowInteger = alertWindowInteger + 1 == static_cast<int>(alertWindows.size()) ? 0 : alertWindowInteger + 1;
}

void AlertWindowManager::ShowWindow(HintText type) {
  // Tested before a window is taken, so a rejected number does not use up a turn.
  if (!AlertWindow::IsShownHint(static_cast<int>(type))) {
    hv::Log::warning("hint {} is reserved or unknown and shows nothing", static_cast<int>(type));
    return;
  }
  if (AlertWindow* w = takeWindow()) w->StartAlert(type);
}

void AlertWindowManager::ShowWindow(const std::string& npcName, bool isACorpse) {
  if (AlertWindow* w = takeWindow()) w->StartAlert(npcName, isACorpse);
}

void AlertWindowManager::ShowWindow(const Interactable& caller, bool isACorpse) { ShowWindow(nameOf(caller), isACorpse); }

void AlertWindowManager::ShowWindowOnHeardSound(const Interactable& caller, AlertWindow::HeardSound type) {
  ShowWindowOnHeardSound(nameOf(caller), type);
}

void AlertWindowManager::ShowWindowOnHeardSound(const std::string& npcName, AlertWindow::HeardSound type) {
  if (!AlertWindow::HeardSoundShowsPopUp(type)) return;
  if (AlertWindow* w = takeWindow()) w->StartAlert(npcName, type);
}
