#pragma once
// Places the pause menu and the HUD's on-screen controls under a game scene's "Canvas" and hands
// the menu the scene's hub, windows, player, cameras and HUD pieces. The school's wiring calls
// it once its player and HUD are in place; the home and the town get it after their builders.
// A menu the scene already holds is kept and only wired.
namespace hv {
class Engine;
}
class PauseMenu;

class PauseMenuWiring {
 public:
  static constexpr const char* kHudControls = "HudControls";
  static constexpr const char* kHudTemplate = "UI/HudControls";
  static PauseMenu* place(hv::Engine& engine);
};
