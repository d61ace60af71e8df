#pragma once
// The full-screen sequence shown when the hub ends the game (the police arrested the player or
// the player was exposed). Once started it stays until the scene is left.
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
class ThirdPersonCam;

class GameoverScreenScript : public hv::Component {
 public:
  static inline const std::string kBackgroundClip = "GameOverFading";
  static inline const std::string kShowClip = "GameOverScreen_Show";
  static inline const std::string kPlayerState = "GameOver";
  // The layer the game-over camera draws.
  static constexpr int kGameOverLayer = hv::Layers::kGameOverScreen;


  // ---- scene data --------------------------------------------------------------------------
  hv::Ref<hv::ClipPlayer> gameOverBackground;
  hv::Ref<hv::ClipPlayer> gameOverScreen;
  hv::Ref<hv::Text> gameOverText;
  // The player: its renderers move to the game-over layer, and its controller stops.
  hv::Ref<hv::GameObject> playerModel;
  hv::Ref<hv::Canvas> mainCanvas;
  // The way back to the menu, shown with the cursor once the text is in.
  hv::Ref<hv::GameObject> menuButton;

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
  // The controller on the player, or the scene's one.
  ThirdPersonCam* playerController() const;
  bool started_ = false;
};
