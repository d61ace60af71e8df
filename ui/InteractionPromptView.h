#pragma once
// What the player sees of the hands' offer: on a desktop, a panel floating over the target in
// reach with the interaction key, the action's text and a bar that fills while the key is held;
// on a touch device, the one action button of the offered kind. It reads the interaction
// component each frame and changes nothing in it; a phone button's completed hold runs the
// action of its kind.
#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class Image;
class Text;
}  // namespace hv
class InteractionScript;

class InteractionPromptView : public hv::Component {
 public:
  // One phone button per kind of action, indexed by the interaction's button type (None: none).
  static constexpr int kButtonTypes = 16;
  // The panel floats this far above the target's position, about where a hand would reach.
  static constexpr float kRaiseAboveTarget = 0.45f;
  static inline const std::string kInteractionAction = "Interaction";

  hv::Ref<InteractionScript> hands;
  hv::Ref<hv::GameObject> pickUpPopUp;
  hv::Ref<hv::Text> keyLabel;
  hv::Ref<hv::Text> popUpText;
  hv::Ref<hv::Image> interactProgressPopUp;
  std::array<hv::Ref<hv::GameObject>, kButtonTypes> actionButtons;

  // The key's name as printed on a keycap: "<Keyboard>/q" is "Q", "<Keyboard>/space" "Space".
  static std::string KeyLabelOf(const std::string& controlPath);
  // The keyboard key bound to the interaction in the hands' input map; "" when there is none.
  std::string InteractionKeyLabel() const;

  void start() override;
  void lateUpdate() override;
};
