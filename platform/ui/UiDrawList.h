#pragma once
// What the interface toolkit hands to whoever draws it each frame: a flat list of rectangles,
// pictures and texts in screen pixels (origin top left), back to front. The headless backend
// ignores it (tests read the toolkit's tree directly); the window draws it.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hv {

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
};

enum class UiDrawKind { Rect, Image, Text };
enum class UiFillMethod { None, Horizontal, Vertical, Radial360 };
enum class UiTextAlign { Left, Center, Right };

struct UiDrawCmd {
  UiDrawKind kind = UiDrawKind::Rect;
  UiRect rect;
  Color color;
  std::string sprite;  // resource path of the picture (Image), empty for a plain rectangle
  UiFillMethod fill = UiFillMethod::None;
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  float rotationDeg = 0;
  std::string text;  // UTF-8 (Text)
  float fontSize = 16;
  UiTextAlign align = UiTextAlign::Left;
  bool verticalCenter = true;
  // Text: a rim of this colour and width in pixels around each glyph (none at width 0), so a
  // label reads over a bright sky as over a dark wall.
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;
  bool hasClip = false;
  UiRect clip;
};

struct UiDrawList {
  std::vector<UiDrawCmd> cmds;
  void clear() { cmds.clear(); }
};

}  // namespace hv
