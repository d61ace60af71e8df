/*
 * Turns a list of draw commands into Dear ImGui calls on the foreground draw list, in list order,
 * so later commands cover earlier ones. drawUi opens the command's clip, draws the picture or
 * text, and closes the clip again. Pictures get their texture through the installed resolver, then
 * go to the radial, horizontal, vertical, rotated or plain path. All these paths put v = 1 at the
 * top edge and v = 0 at the bottom. Text is wrapped, aligned and drawn line by line.
 */
#include "platform/sdl/UiDraw.h"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Math.h"

namespace hv {
namespace {

// A function-local static is built on first use, so a resolver can be installed even during static
// initialisation.
std::function<unsigned(const std::string&)>& resolver() {
  static std::function<unsigned(const std::string&)> r;
  return r;
}

// Clamping keeps a channel from spilling into its neighbours in the packed value. The cast
// truncates, so 0.5 becomes 127.
ImU32 col(const Color& c) {
  return IM_COL32(static_cast<int>(clamp01(c.r) * 255), static_cast<int>(clamp01(c.g) * 255), static_cast<int>(clamp01(c.b) * 255),
                  static_cast<int>(clamp01(c.a) * 255));
}

ImTextureID textureOf(const std::string& sprite) {
  // Without a resolver the texture id is 0.
  unsigned id = resolver() ? resolver()(sprite) : 0;
  return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id));
}

// Corners of the rectangle turned around its centre; uv follows (0,0) top left.
void rotatedImage(ImDrawList* dl, ImTextureID tex, const UiRect& r, float deg, ImU32 c) {
  auto p = [&](float dx, float dy) {
    Vec2 q = turnedAboutCentre(r, deg, dx, dy);
    return ImVec2(q.x, q.y);
  };
  float hw = r.w * 0.5f, hh = r.h * 0.5f;
  dl->AddImageQuad(tex, p(-hw, -hh), p(hw, -hh), p(hw, hh), p(-hw, hh), ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), ImVec2(0, 0), c);
}

void radialFill(ImDrawList* dl, ImTextureID tex, const UiRect& r, float amount, int origin, ImU32 c) {
  // Clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left), as the fill images run.
  const int steps = 64;
  // Rounding up gives a small positive amount at least one triangle: 0.25 takes 16 of the 64
  // steps, 0.001 takes one. Zero draws nothing.
  int n = static_cast<int>(std::ceil(steps * clamp01(amount)));
  if (n <= 0) return;
  // Angle 0 points up and grows clockwise, matching sin and -cos in vert, so the bottom is 180
  // degrees. An origin other than 0, 1 or 2 counts as left.
  float start = (origin == 0 ? 180.0f : origin == 1 ? 90.0f : origin == 2 ? 0.0f : 270.0f) * kDeg2Rad;
  float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
  float sweep = 2 * kPi * clamp01(amount);
  dl->PushTextureID(tex);
  // Each PrimVtx writes one vertex and one index, so the loop below must make exactly the n * 3
  // calls reserved here.
  dl->PrimReserve(n * 3, n * 3);
  auto vert = [&](float ang) {
    // Project the direction onto the rectangle's border so the fill covers the corners.
    float dx = std::sin(ang), dy = -std::cos(ang);
    // Stretches the direction until its larger component is 1. At 45 degrees both are about 0.707,
    // k is about 1.414, and the point lands on the rectangle's corner.
    float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
    float px = cx + dx * k * r.w * 0.5f, py = cy + dy * k * r.h * 0.5f;
    return std::pair<ImVec2, ImVec2>{ImVec2(px, py), ImVec2((px - r.x) / r.w, 1.0f - (py - r.y) / r.h)};
  };
  for (int i = 0; i < n; ++i) {
    // One triangle's end angle is computed just like the next one's start, so neighbours share an
    // edge without a gap.
    float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(n), a1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(n);
    auto [p0, t0] = vert(a0);
    auto [p1, t1] = vert(a1);
    dl->PrimVtx(ImVec2(cx, cy), ImVec2(0.5f, 0.5f), c);
    dl->PrimVtx(p0, t0, c);
    dl->PrimVtx(p1, t1, c);
  }
  dl->PopTextureID();
}

}  // namespace

// For 90 degrees, the offset (10, 0) becomes (0, 10): a point right of the centre moves below it.
Vec2 turnedAboutCentre(const UiRect& r, float deg, float dx, float dy) {
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, a = deg * kDeg2Rad;
  const float ca = std::cos(a), sa = std::sin(a);
  // With y down, this turn is clockwise on screen.
  return {cx + dx * ca - dy * sa, cy + dx * sa + dy * ca};
}

void setUiTextureResolver(std::function<unsigned(const std::string&)> resolve) { resolver() = std::move(resolve); }

void drawUi(const UiDrawList& list) {
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  ImFont* font = ImGui::GetFont();
  for (const UiDrawCmd& cmd : list.cmds) {
    // Text goes on even with a transparent fill, because its outline has a colour of its own.
    // Skipping happens before the clip is pushed, which keeps push and pop paired.
    if (cmd.color.a <= 0.0f && cmd.kind != UiDrawKind::Text) continue;
    // The last argument intersects this clip with the one already in force.
    if (cmd.hasClip) dl->PushClipRect(ImVec2(cmd.clip.x, cmd.clip.y), ImVec2(cmd.clip.x + cmd.clip.w, cmd.clip.y + cmd.clip.h), true);
    const UiRect& r = cmd.rect;
    ImU32 c = col(cmd.color);
    switch (cmd.kind) {
      case UiDrawKind::Rect:
      case UiDrawKind::Image: {
        // A plain rectangle is a picture of the white texture, so fills and rotation work alike.
        ImTextureID tex = textureOf(cmd.kind == UiDrawKind::Image ? cmd.sprite : std::string());
        float amount = cmd.fill == UiFillMethod::None ? 1.0f : clamp01(cmd.fillAmount);
        // The fill is chosen before rotation is looked at, so a command with one of these three
        // fills is drawn upright.
        if (cmd.fill == UiFillMethod::Radial360) {
          radialFill(dl, tex, r, amount, cmd.fillOrigin, c);
        } else if (cmd.fill == UiFillMethod::Horizontal) {
          // The picture is cropped, not squeezed: a width of 200 at 0.25 from the right draws the
          // last 50 pixels with u from 0.75 to 1.
          float w = r.w * amount;
          bool fromRight = cmd.fillOrigin == 1;
          float x0 = fromRight ? r.x + r.w - w : r.x;
          float u0 = fromRight ? 1.0f - amount : 0.0f, u1 = fromRight ? 1.0f : amount;
          dl->AddImage(tex, ImVec2(x0, r.y), ImVec2(x0 + w, r.y + r.h), ImVec2(u0, 1), ImVec2(u1, 0), c);
        } else if (cmd.fill == UiFillMethod::Vertical) {
          float h = r.h * amount;
          bool fromTop = cmd.fillOrigin == 1;
          float y0 = fromTop ? r.y : r.y + r.h - h;
          // A quarter filled from the bottom shows v 0.25 down to 0; from the top it shows 1 down
          // to 0.75.
          float v0 = fromTop ? 1.0f : amount, v1 = fromTop ? 1.0f - amount : 0.0f;
          dl->AddImage(tex, ImVec2(r.x, y0), ImVec2(r.x + r.w, y0 + h), ImVec2(0, v0), ImVec2(1, v1), c);
        } else if (cmd.rotationDeg != 0) {
          rotatedImage(dl, tex, r, cmd.rotationDeg, c);
        } else {
          dl->AddImage(tex, ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), ImVec2(0, 1), ImVec2(1, 0), c);
        }
        break;
      }
      case UiDrawKind::Text: {
        if (cmd.text.empty() || !font) break;
        float size = cmd.fontSize > 0 ? cmd.fontSize : 16.0f;
        // Lines wrap inside the rectangle; each line is aligned on its own.
        float wrap = r.w > 0 ? r.w : 0.0f;
        // Measures the wrapped block only for its height, which vertical centring needs. A wrap of
        // 0 turns wrapping off.
        ImVec2 total = font->CalcTextSizeA(size, 1e9f, wrap, cmd.text.c_str());
        float y = cmd.verticalCenter ? r.y + (r.h - total.y) * 0.5f : r.y;
        const char* s = cmd.text.c_str();
        const char* end = s + cmd.text.size();
        while (s < end) {
          const char* lineEnd = wrap > 0 ? font->CalcWordWrapPositionA(size / font->FontSize, s, end, wrap) : end;
          // The search for a newline also splits text that isn't wrapped, where lineEnd is the end
          // of the string.
          const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(lineEnd - s)));
          if (nl) lineEnd = nl;
          // Takes at least one byte per line, so the loop moves on even if nothing fits the width.
          if (lineEnd == s) lineEnd = s + 1;
          ImVec2 ls = font->CalcTextSizeA(size, 1e9f, 0, s, lineEnd);
          float x = cmd.align == UiTextAlign::Center ? r.x + (r.w - ls.x) * 0.5f : cmd.align == UiTextAlign::Right ? r.x + r.w - ls.x : r.x;
          if (cmd.outlineWidth > 0 && cmd.outlineColor.a > 0) {
            // Eight copies around the glyphs make the rim, drawn under the text.
            const ImU32 rim = col(cmd.outlineColor);
            const float o = cmd.outlineWidth;
            for (int dx = -1; dx <= 1; ++dx)
              for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy) dl->AddText(font, size, ImVec2(x + static_cast<float>(dx) * o, y + static_cast<float>(dy) * o), rim, s, lineEnd);
          }
          dl->AddText(font, size, ImVec2(x, y), c, s, lineEnd);
          y += size;
          s = lineEnd;
          // Drops the spaces at a break and at most one newline. In "a\n\nb" the second newline
          // therefore survives as an empty line of its own.
          while (s < end && (*s == ' ' || *s == '\n')) {
            bool newline = *s == '\n';
            ++s;
            if (newline) break;
          }
        }
        break;
      }
    }
    if (cmd.hasClip) dl->PopClipRect();
  }
}

}  // namespace hv
