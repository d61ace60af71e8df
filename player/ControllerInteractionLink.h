#pragma once
// Introduces the player controller and the interaction component to each other, for a scene
// that puts them on different objects (on one object each finds the other by itself): the
// controller reads whether the hands are busy, killing, pulling, cleaning or giggling, and the
// hands call the controller for crouching, halting, gravity, blood, sanity, animation and the
// knock-out. Either side may be destroyed first; the other then finds nothing behind its
// reference.
class ThirdPersonCam;
class InteractionScript;

class ControllerInteractionLink {
 public:
  static void connect(ThirdPersonCam& controller, InteractionScript& interaction);
};
