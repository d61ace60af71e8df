/*
 * Points the two components at each other, replacing earlier references; InteractionScript::awake
 * looks on its own object only while player is not alive.
 */
#include "player/ControllerInteractionLink.h"

#include "platform/core/Object.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"

void ControllerInteractionLink::connect(ThirdPersonCam& controller, InteractionScript& interaction) {
  hv::Ref<ThirdPersonCam> tpc(&controller);
  hv::Ref<InteractionScript> hands(&interaction);

  controller.scriptRefs.interactionScript = hands;
  interaction.player = tpc;
}
