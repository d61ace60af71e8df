#pragma once
// Joins the player controller and the interaction component both ways: the controller learns
// when the hands are busy, killing, pulling, cleaning or giggling, and the interaction is given
// the controller it calls for crouching, halting, gravity, blood, sanity, animation and the
// knock-out. Questions already answered (by a test or a scene) are left as they are. Either
// side may be destroyed first; the other then finds nothing behind its reference.
class ThirdPersonCam;
class InteractionScript;

class ControllerInteractionLink {
 public:
  static void connect(ThirdPersonCam& controller, InteractionScript& interaction);
};
