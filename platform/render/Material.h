#pragma once
// A material: which shader draws it, its colour and texture, named float and colour properties,
// keywords and render tags. The shader name picks the renderer's program:
//   "Lit" (the default), "Unlit", "Skybox", "Sprite", "Particle", "Decal", "RadialFill", and the
//   character set "bloodSplatterable[WithOutlines][SG]" (lit, blood shown by "_Dirtiness"),
//   "unshadedAlpha[WithOutlines|WithoutEmission][SG]" (flat colour with alpha, optional
//   emission) and the menu's "...ShaderG[WOutlines]" names. A name containing "Outline" (but
//   not "Without") also draws an outline around the object ("_OutlineColor", "_OutlineWidth").
// Properties the renderer reads: "_Color" (same as `color`), "_EmissionColor", "_Dirtiness",
// "_BloodColor", "_Cutoff" with keyword "_ALPHATEST_ON", "_Arc1" (RadialFill, degrees),
// "_Smoothness", "_TopColor"/"_HorizonColor"/"_BottomColor" (Skybox, tinted by `color`),
// "_AlphaClip"/"_AlphaCutoffEnable" with "_AlphaCutoff" (alpha test as well), "_Surface" 1
// (drawn blended, as the render tag "RenderType" "Transparent" does).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/Math.h"

namespace hv {

class Material {
 public:
  explicit Material(std::string shader = "Lit", std::string name = {});
  // A copy with every property; the copy is independent of the original.
  Material(const Material& other) = default;
  Material& operator=(const Material& other) = default;
  static std::shared_ptr<Material> create(std::string shader = "Lit", Color color = Color::white(), std::string name = {});
  std::shared_ptr<Material> clone(std::string newName = {}) const;

  std::string name;

  const std::string& shader() const { return shader_; }
  void setShader(std::string s) { shader_ = std::move(s); }
  // True when the shader draws the outline pass as well.
  bool hasOutline() const;

  Color color() const { return getColor("_Color"); }
  void setColor(const Color& c) { setColor("_Color", c); }
  // Resource path of the main picture ("" for none); loaded from content/ or generated.
  std::string mainTexture;

  void setFloat(const std::string& prop, float v) { floats_[prop] = v; }
  float getFloat(const std::string& prop, float fallback = 0) const;
  bool hasFloat(const std::string& prop) const { return floats_.count(prop) != 0; }
  void setColor(const std::string& prop, const Color& c) { colors_[prop] = c; }
  Color getColor(const std::string& prop, Color fallback = Color::white()) const;
  bool hasColor(const std::string& prop) const { return colors_.count(prop) != 0; }
  bool hasProperty(const std::string& prop) const { return hasFloat(prop) || hasColor(prop); }

  void enableKeyword(const std::string& k) { keywords_.insert(k); }
  void disableKeyword(const std::string& k) { keywords_.erase(k); }
  bool isKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }
  const std::set<std::string>& keywords() const { return keywords_; }

  void setOverrideTag(const std::string& tag, const std::string& value) { tags_[tag] = value; }
  std::string getTag(const std::string& tag, const std::string& fallback = {}) const;

  // 2000 opaque, 2450 alpha-tested, 3000 transparent; follows "RenderType" unless set.
  int renderQueue() const;
  void setRenderQueue(int q) { renderQueue_ = q; }
  bool isTransparent() const { return renderQueue() >= 2500; }
  bool isAlphaTested() const { return isKeywordEnabled("_ALPHATEST_ON"); }

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::set<std::string> keywords_;
  std::map<std::string, std::string> tags_;
  int renderQueue_ = -1;
};

}  // namespace hv
