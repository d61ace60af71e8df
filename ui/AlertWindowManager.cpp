#include "ui/AlertWindowManager.h"

#include "core/HubServices.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

hv::Ref<AlertWindowManager> AlertWindowManager::alertScriptSingleton;

// The game core raises hints by number through its service hooks; they reach the service of
// whatever scene is loaded, the menu included.
void AlertWindowManager::WireCoreHints() {
  HubServices& s = HubServices::get();
  if (!s.showHint)
    s.showHint = [](int hint) {
      if (AlertWindowManager* m = AlertWindowManager::EnsureInScene()) m->ShowWindow(hint);
    };
}

namespace {
[[maybe_unused]] const bool coreHintsWired = (AlertWindowManager::WireCoreHints(), true);

std::string nameOf(const Interactable& npc) { return npc.npc ? npc.npc->npcName : npc.gameObject().name(); }
}  // namespace

AlertWindowManager* AlertWindowManager::Singleton() {
  if (AlertWindowManager* m = alertScriptSingleton.live()) return m;
  hv::Engine* e = hv::Engine::currentOrNull();
  if (!e) return nullptr;
  // The cache may still point at the service of the scene we just left (the menu shows the
  // error of a failed load right after it has loaded), so look again.
  // One that can run its windows wins over one in a hidden branch.
  AlertWindowManager* found = e->findObjectOfType<AlertWindowManager>();
  if (!found) found = e->findObjectOfType<AlertWindowManager>(true);
  alertScriptSingleton = hv::Ref<AlertWindowManager>(found);
  return found;
}

AlertWindowManager* AlertWindowManager::EnsureInScene() {
  if (AlertWindowManager* m = Singleton()) return m;
  hv::Engine* e = hv::Engine::currentOrNull();
  if (!e) return nullptr;
  hv::GameObject* canvas = e->find("Canvas");
  hv::GameObject* placed = e->resources().instantiate(kTemplatePath, canvas ? &canvas->transform() : nullptr);
  if (!placed) return nullptr;
  hv::Log::warning("scene '{}' had no hint service; placed one from '{}'", e->activeScene().name(), kTemplatePath);
  alertScriptSingleton = hv::refOf(placed->getComponent<AlertWindowManager>());
  return alertScriptSingleton.live();
}

void AlertWindowManager::awake() {
  WireCoreHints();
  if (alertWindows.empty()) hv::Log::error("hint service '{}' has no windows", gameObject().name());
}

void AlertWindowManager::onDestroy() {
  if (alertScriptSingleton.get() == this) alertScriptSingleton.reset();
}

AlertWindow* AlertWindowManager::takeWindow() {
  if (alertWindows.empty()) return nullptr;
  if (alertWindowInteger < 0 || alertWindowInteger >= static_cast<int>(alertWindows.size())) alertWindowInteger = 0;
  AlertWindow* w = alertWindows[alertWindowInteger].live();
  NextAlertWindow();
  return w;
}

void AlertWindowManager::NextAlertWindow() {
  if (alertWindows.empty()) return;
  alertWindowInteger = alertWindowInteger + 1 == static_cast<int>(alertWindows.size()) ? 0 : alertWindowInteger + 1;
}

void AlertWindowManager::ShowWindow(AlertWindow::HintText type) {
  if (!AlertWindow::IsShownHint(static_cast<int>(type))) {
    hv::Log::warning("hint {} is reserved and shows nothing", static_cast<int>(type));
    return;
  }
  if (AlertWindow* w = takeWindow()) w->StartAlert(type);
}

void AlertWindowManager::ShowWindow(int hintNumber) {
  if (!AlertWindow::IsShownHint(hintNumber)) {
    hv::Log::warning("hint {} is reserved or unknown and shows nothing", hintNumber);
    return;
  }
  ShowWindow(static_cast<AlertWindow::HintText>(hintNumber));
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
