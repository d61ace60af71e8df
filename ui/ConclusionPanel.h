#pragma once
// The full-screen panel the hub shows over the school: the class screen (background, results
// text, final text) and the day's summary, which adds three buttons under the texts. Each part
// fades on its own canvas group, in real seconds, so a stopped game still fades it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace hv

class ConclusionPanel : public hv::Component {
 public:
  static inline const std::string kTemplatePath = "UI/Conclusion";
  static constexpr float kFadeSeconds = 1.0f;

  hv::Ref<hv::Image> conclusionBackground;
  hv::Ref<hv::Text> resultsText;
  hv::Ref<hv::Text> finalText;
  hv::Ref<hv::CanvasGroup> backgroundGroup;
  hv::Ref<hv::CanvasGroup> resultsGroup;
  hv::Ref<hv::CanvasGroup> finalGroup;
  // 1 restarts the day, 2 goes to the menu (both for a caught player), 3 goes home.
  hv::Ref<hv::GameObject> finalButton1, finalButton2, finalButton3;
  hv::Ref<hv::Text> TextButton1, TextButton2, TextButton3;
  hv::Ref<hv::CanvasGroup> captionGroup1, captionGroup2, captionGroup3;

  bool IsShown() const { return gameObject().activeSelf(); }
  // Shown with every part transparent, the texts white and the buttons hidden.
  void Show();
  void Hide();
  // The group's alpha runs to `to` over one real second, on `runner` (an object that stays
  // active while the panel may be switched).
  static void Fade(hv::Component& runner, hv::CanvasGroup* group, float to);
};
