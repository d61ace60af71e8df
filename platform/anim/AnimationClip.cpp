/*
 * Builds a clip from JSON, checking each part as it is read. The first fault abandons the whole
 * clip and hands back a message, so a caller never gets a partly filled one. Once curves and
 * events are in, finish puts the events in order and settles the length.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/data/JsonNumbers.h"

namespace hv {

void AnimationClip::finish() {
  // The stable sort keeps events of equal time in the order they were listed.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // A length of 0 counts as missing. With a last key at 0.5 and an event at 1.0 the clip lasts
  // 1.0; a positive length stays, even if keys lie beyond it.
  if (length <= 0) {
    float end = 0;
    for (auto& c : curves) end = std::max(end, c.curve.lastTime());
    for (auto& e : events) end = std::max(end, e.time);
    length = end;
  }
}

std::optional<AnimationClip> AnimationClip::fromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<AnimationClip> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The name is checked first because the later messages quote it.
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    return fail("a clip has no name");
  AnimationClip c;
  c.name = j["name"].get<std::string>();
  if (j.contains("length")) {
    if (!json_numbers::toFloat(j["length"], c.length) || c.length < 0)
      return fail(fmt::format("clip \"{}\" has a length that is not a finite number of 0 or more", c.name));
  }
  // A missing or non-string wrap means "once", but a string that is not one of the three modes
  // fails the clip.
  std::string wrap = j.contains("wrap") && j["wrap"].is_string() ? j["wrap"].get<std::string>() : "once";
  if (wrap == "once") c.wrap = ClipWrapMode::Once;
  else if (wrap == "loop") c.wrap = ClipWrapMode::Loop;
  else if (wrap == "clampForever") c.wrap = ClipWrapMode::ClampForever;
  else return fail(fmt::format("clip \"{}\" has the unknown wrap \"{}\"", c.name, wrap));
  if (j.contains("curves")) {
    if (!j["curves"].is_array()) return fail(fmt::format("clip \"{}\": \"curves\" is not an array", c.name));
    for (const auto& cj : j["curves"]) {
      if (!cj.is_object() || !cj.contains("property") || !cj["property"].is_string())
        return fail(fmt::format("clip \"{}\": a curve has no property", c.name));
      ClipCurve curve;
      curve.property = cj["property"].get<std::string>();
      curve.path = cj.contains("path") && cj["path"].is_string() ? cj["path"].get<std::string>() : "";
      std::string interp = cj.contains("interpolation") && cj["interpolation"].is_string() ? cj["interpolation"].get<std::string>() : "linear";
      CurveInterpolation mode = CurveInterpolation::Linear;
      if (interp == "constant") mode = CurveInterpolation::Constant;
      else if (interp == "smooth") mode = CurveInterpolation::Smooth;
      else if (interp != "linear") return fail(fmt::format("clip \"{}\": unknown interpolation \"{}\"", c.name, interp));
      std::string why;
      // Missing keys are passed as JSON null, leaving the verdict to the curve's own reader, whose
      // reason is added to the message.
      if (!AnimationCurve::fromJson(cj.contains("keys") ? cj["keys"] : nlohmann::json(), mode, curve.curve, why))
        return fail(fmt::format("clip \"{}\", curve \"{}\": {}", c.name, curve.property, why));
      c.curves.push_back(std::move(curve));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return fail(fmt::format("clip \"{}\": \"events\" is not an array", c.name));
    for (const auto& ej : j["events"]) {
      AnimationEvent e;
      std::string why;
      if (!parseAnimationEvent(ej, e, why)) return fail(fmt::format("clip \"{}\": {}", c.name, why));
      c.events.push_back(std::move(e));
    }
  }
  // Must come after both lists are filled, since the length is taken from them.
  c.finish();
  return c;
}

}  // namespace hv
