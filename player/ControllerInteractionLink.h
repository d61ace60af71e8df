#pragma once
// Joins the player controller and the interaction component both ways: the controller learns
// when the hands are busy, killing, pulling, cleaning or giggling, and the interaction gets the
// controller's crouch, halt, gravity, blood, sanity, animation and knock-out calls. Hooks that
// are already filled (by a test or a scene) are left as they are. Either side may be destroyed
// first; the other then finds nothing behind the hook.
class ThirdPersonCam;
class InteractionScript;

class ControllerInteractionLink {
 public:
  static void connect(ThirdPersonCam& controller, InteractionScript& interaction);
};
