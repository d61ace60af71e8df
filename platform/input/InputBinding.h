#pragma once
// A binding of an action to a control, a composite, or a part of a composite, as the action
// map's JSON has it, with its interaction and processors parsed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputControl.h"

namespace hv {

// How presses turn into phases: "Press", "Hold(duration=2)", "Tap(duration=0.35)",
// "Press(pressPoint=0.1)". Unset parameters take the defaults below.
struct InputInteraction {
  enum class Kind { Default, Press, Hold, Tap };
  static constexpr float kDefaultPressPoint = 0.5f;
  static constexpr float kDefaultHoldTime = 0.4f;
  static constexpr float kDefaultTapTime = 0.2f;

  Kind kind = Kind::Default;
  std::optional<float> pressPoint;
  std::optional<float> duration;

  float effectivePressPoint() const { return pressPoint.value_or(kDefaultPressPoint); }
  float effectiveDuration() const {
    return duration.value_or(kind == Kind::Tap ? kDefaultTapTime : kDefaultHoldTime);
  }
  // The first interaction of a comma-separated list (the map never stacks two); Default for
  // an empty string; none with `error` set when it names no interaction we know.
  static std::optional<InputInteraction> parse(std::string_view text, std::string* error = nullptr);
};

// "NormalizeVector2", "InvertVector2(invertX=true)", "ScaleVector2(x=2,y=2)", "Scale(factor=2)",
// "Invert", "Clamp(min=0,max=1)".
struct InputProcessor {
  enum class Kind { NormalizeVector2, InvertVector2, ScaleVector2, Scale, Invert, Clamp };
  Kind kind = Kind::NormalizeVector2;
  float x = 1, y = 1;  // scale factors, or the invert switches as 1/0
  float min = 0, max = 1;

  Vec2 apply(Vec2 v) const;
  // None with `error` set when an entry names no processor we know.
  static std::optional<std::vector<InputProcessor>> parseList(std::string_view text, std::string* error = nullptr);
};

struct InputBinding {
  std::string name;  // composites and their parts ("Keyboard", "up", "modifier")
  std::string id;
  std::string path;  // a control path, or a composite's type ("2DVector", "ButtonWithOneModifier")
  std::string interactions;
  std::string processors;
  std::string groups;
  std::string action;
  bool isComposite = false;
  bool isPartOfComposite = false;

  // Resolved when the map is built.
  std::optional<InputControl> control;  // none for composites and unknown paths
  InputInteraction interaction;
  bool hasInteraction = false;
  std::vector<InputProcessor> processorList;
};

}  // namespace hv
