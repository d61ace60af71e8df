#pragma once
// The full-screen sequence shown when the hub ends the game (the police arrested the player or
// the player was exposed). Once started it stays until the scene is left.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/Layers.h"

namespace hv {
class Canvas;
class ClipPlayer;
class GameObject;
class Text;
}  // namespace hv

class GameoverScreenScript : public hv::Component {
 public:
  static inline const std::string kBackgroundClip = "GameOverFading";
  static inline const std::string kShowClip = "GameOverScreen_Show";
  static inline const std::string kPlayerState = "GameOver";
  // The layer the game-over camera draws.
  static constexpr int kGameOverLayer = hv::Layers::kGameOverScreen;

  // What the screen asks of the player controller and the pause menu; each does nothing until
  // the scene wires it.
  struct Services {
    std::function<void(bool)> toggleCamera;             // the pause menu's ToggleCamera
    std::function<void()> disablePauseAndInteraction;   // no pausing, no input
    std::function<void(const std::string&)> playPlayerState;  // the controller's animator
    std::function<void(bool)> showCursor;
  };

  // ---- scene data --------------------------------------------------------------------------
  hv::Ref<hv::ClipPlayer> gameOverBackground;
  hv::Ref<hv::ClipPlayer> gameOverScreen;
  hv::Ref<hv::Text> gameOverText;
  hv::Ref<hv::GameObject> playerModel;  // its renderers move to the game-over layer
  hv::Ref<hv::Canvas> mainCanvas;
  Services services;

  void Init();
  // For the screen's clip events.
  void ShowGameOverText();
  void SetCursorVisible();
  void SetPlayerMeshVisibleToCamera();
  void SetGameOverText() {}

  bool IsShown() const { return started_ && gameObject().activeInHierarchy(); }

  // The clip events arrive while the screen is being shown, bound from the start.
  GameoverScreenScript();

 private:
  bool started_ = false;
};
