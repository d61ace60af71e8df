#pragma once
// Places the conversation's interface under the school's "Canvas" and hands its component the
// player, the cameras, the pause menu, the tip window, the evidence registry and the items.
// The school's wiring calls it once its player and windows are in place.
namespace hv {
class Engine;
}
class DialogueScript;

class DialogueWiring {
 public:
  static DialogueScript* place(hv::Engine& engine);
};
