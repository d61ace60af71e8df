#pragma once
// A text label. Bound to a localized string it shows the entry in the selected locale and
// follows every change of locale while it is enabled (and catches up when it is enabled again).
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/LocalizedString.h"

namespace hv {

class Text : public Graphic {
 public:
  float fontSize = 16;
  UiTextAlign alignment = UiTextAlign::Left;
  bool verticalCenter = true;
  // A rim around the glyphs (none at width 0): labels drawn straight over the world need one.
  Color outlineColor{0, 0, 0, 0.85f};
  float outlineWidth = 0;

  // Labels let pointers through unless told otherwise, so a caption stretched over a window
  // never takes the clicks meant for what lies under it.
  Text() { raycastTarget = false; }

  const std::string& text() const { return text_; }
  // Plain text; it drops any localized binding, so a later change of locale leaves it alone.
  void setText(std::string t);

  void setLocalizedString(LocalizedString s);
  const LocalizedString& localizedString() const { return localized_; }
  void clearLocalizedString() { localized_ = {}; }
  // Shows the bound entry again in the selected locale; nothing without a binding.
  void refreshLocalized();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  void emit(UiDrawList& out, float groupAlpha, float screenHeight) const override;

 private:
  void subscribe();
  void unsubscribe();
  std::string text_;
  LocalizedString localized_;
  int listenerId_ = 0;
};

}  // namespace hv
