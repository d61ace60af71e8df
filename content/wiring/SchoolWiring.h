#pragma once
// Joins what the school scene's builder leaves apart: the player rig with its hands, the sun
// and the sky, the hint, tip and game-over windows under the interface, the physics and plain
// bodies of the greybox level, and the hooks between them. Runs after the builder of "Game 1";
// whatever the builder (or a later one) already placed is kept and only wired.
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace hv {
class Engine;
}
class AlertWindow;
class InteractionScript;
class ThirdPersonCam;
class TipScript;
class GameoverScreenScript;

class SchoolWiring {
 public:
  // The level's "PlayerStart" anchor sets where the player appears and which way it looks;
  // without one, just inside the gate, facing the front yard.
  static constexpr const char* kPlayerStartAnchor = "School/PlayerStart";
  static inline const hv::Vec3 kPlayerStart{8.0f, 0.0f, -44.0f};

  static void wire(hv::Engine& engine);
  // The home and the town: the same player with its hands and camera, its windows and the pause
  // menu, standing at `startAnchor`.
  static void wireRoomScene(hv::Engine& engine, const char* startAnchor);

  // The interaction prompt and the tool slot tab under the canvas, reading the player's hands.
  static void placeHud(hv::Engine& engine, InteractionScript& hands);
  // The tip window and the game-over screen know each other, the main canvas and the player.
  static void wireWindows(hv::Engine& engine, TipScript& tip, GameoverScreenScript& screen, ThirdPersonCam* controller);
};
