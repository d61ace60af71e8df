#pragma once
// Draws the interface toolkit's list over the world with Dear ImGui's draw lists and the font
// atlas: rectangles, pictures (with horizontal, vertical and radial fill), rotated pictures,
// clipped and aligned text. Call between ImGui::NewFrame and ImGui::Render.
#include <functional>
#include <string>

#include "platform/ui/UiDrawList.h"

namespace hv {

// How a sprite path becomes a texture name of the renderer (the backend installs it).
void setUiTextureResolver(std::function<unsigned(const std::string&)> resolve);
void drawUi(const UiDrawList& list);

}  // namespace hv
