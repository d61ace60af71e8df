#pragma once
// The scene's hint service. It owns a fixed set of pop-up windows and hands each new hint to
// the next one in turn. There is no queue: a burst of hints uses the windows one after another
// and, once all are used, overwrites the oldest. Every game scene and the menu hold one.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "core/GameServices.h"
#include "ui/AlertWindow.h"

class Interactable;
namespace hv {
class Engine;
}

class AlertWindowManager : public hv::Component {
 public:
  // ---- scene data --------------------------------------------------------------------------
  // How many hints can be on screen at once.
  std::vector<hv::Ref<AlertWindow>> alertWindows;
  int alertWindowInteger = 0;

  // The service of the loaded scene, found again after a scene change; null when the scene
  // holds none.
  static AlertWindowManager* Singleton(hv::Engine& e);
  // The service of the loaded scene, placed from its template under the scene's "Canvas" when
  // the scene was built without one, so a hint raised by the game core is never lost.
  static AlertWindowManager* EnsureInScene(hv::Engine& e);
  static inline const std::string kTemplatePath = "UI/HintWindows";

  // Reserved and unknown numbers show nothing and use no window.
  void ShowWindow(HintText type);
  // An NPC that has just noticed a body or blood, named by its definition's name.
  void ShowWindow(const Interactable& caller, bool isACorpse);
  void ShowWindow(const std::string& npcName, bool isACorpse);
  // An NPC that heard a sound; a metal detector or a thrown item raises nothing.
  void ShowWindowOnHeardSound(const Interactable& caller, AlertWindow::HeardSound type);
  void ShowWindowOnHeardSound(const std::string& npcName, AlertWindow::HeardSound type);
  // Moves the rotation on by one without showing anything.
  void NextAlertWindow();

  void awake() override;
  void onDestroy() override;

 private:
  AlertWindow* takeWindow();
};

// The game's hints reach the service of whatever scene is loaded, the menu included.
class SceneHints : public Hints {
 public:
  explicit SceneHints(hv::Engine& e) : engine_(e) {}
  void show(HintText hint) override;

 private:
  hv::Engine& engine_;
};
