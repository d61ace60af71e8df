#pragma once
// Draws the interface toolkit's list over the world with Dear ImGui's draw lists and the font
// atlas: rectangles, pictures (with horizontal, vertical and radial fill), rotated pictures,
// clipped and aligned text. Call between ImGui::NewFrame and ImGui::Render.
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace hv {

// How a sprite path becomes a texture name of the renderer (the backend installs it).
void setUiTextureResolver(std::function<unsigned(const std::string&)> resolve);
void drawUi(const UiDrawList& list);
// Where the point (dx, dy) from the rectangle's centre lands, in screen pixels with y down, once
// the rectangle is turned `deg` degrees clockwise about its centre (a command's rotation).
Vec2 turnedAboutCentre(const UiRect& r, float deg, float dx, float dy);

}  // namespace hv
