/*
 * Holds a label's string and turns it into a single draw command. A bound localized string is
 * resolved into text_ when it is set, on enabling and on each locale change heard while
 * subscribed; drawing reads only text_.
 */
#include "platform/ui/Text.h"

#include "platform/core/Engine.h"
#include "platform/data/Localization.h"

namespace hv {

void Text::setText(std::string t) {
  localized_ = {};
  text_ = std::move(t);
}

void Text::setLocalizedString(LocalizedString s) {
  localized_ = std::move(s);
  refreshLocalized();
}

void Text::refreshLocalized() {
  if (localized_.empty()) return;
  text_ = localized_.resolve(engine().localization());
}

void Text::subscribe() {
  // The id doubles as the subscribed flag, with 0 for none, so repeated enabling adds no second
  // listener.
  if (listenerId_) return;
  // The callback holds a Ref instead of `this`, so it does nothing once the label is gone.
  Ref<Text> me = self<Text>();
  listenerId_ = engine().localization().addLocaleChangedListener([me] {
    if (Text* t = me.live()) t->refreshLocalized();
  });
}

void Text::unsubscribe() {
  if (!listenerId_) return;
  engine().localization().removeLocaleChangedListener(listenerId_);
  listenerId_ = 0;
}

void Text::onEnable() {
  subscribe();
  refreshLocalized();
}

void Text::onDisable() { unsubscribe(); }
void Text::onDestroy() { unsubscribe(); }

void Text::emit(UiDrawList& out, float groupAlpha, float screenHeight) const {
  if (text_.empty()) return;
  UiDrawCmd c = baseCommand(UiDrawKind::Text, groupAlpha, screenHeight);
  c.text = text_;
  c.fontSize = fontSize;
  c.align = alignment;
  c.verticalCenter = verticalCenter;
  if (outlineWidth > 0) {
    c.outlineColor = outlineColor;
    // The rim fades with the glyphs: a rim alpha of 0.85 on a label at 0.5 is drawn at 0.425.
    c.outlineColor.a *= c.color.a;
    c.outlineWidth = outlineWidth;
  }
  out.cmds.push_back(std::move(c));
}

}  // namespace hv
