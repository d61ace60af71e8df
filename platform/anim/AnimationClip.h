#pragma once
// A named clip for the simple clip player: curves on properties of the object and its children,
// and events at times.
//
// JSON shape: {"name": "GameOverFading", "length": 1.0, "wrap": "once",   // once | loop | clampForever
//              "curves": [ {"path": "", "property": "alpha", "interpolation": "linear",
//                           "keys": [[0, 0], [1, 1]]},
//                          {"path": "Panel", "property": "localPosition.y", "keys": [[0, -40], [0.5, 0]]} ],
//              "events": [ {"time": 1.0, "function": "OnFadeEnd", "string": "", "float": 0, "int": 0} ]}
// Transform properties: localPosition.x|y|z, localEulerAngles.x|y|z (degrees), localScale.x|y|z;
// any other name is looked up among the components' animatable properties (AnimatableProperty.h).
// Without a length the clip lasts until its last key or event.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "platform/anim/AnimationEvent.h"

namespace hv {

enum class ClipWrapMode { Once, Loop, ClampForever };

struct ClipCurve {
  std::string path;      // relative child path, "" for the player's own object
  std::string property;
  AnimationCurve curve;
};

struct AnimationClip {
  std::string name;
  float length = 0;
  ClipWrapMode wrap = ClipWrapMode::Once;
  std::vector<ClipCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time

  // Sorts the events and fills in a missing length.
  void finish();
  static std::optional<AnimationClip> fromJson(const nlohmann::json& j, std::string* error = nullptr);
};

}  // namespace hv
