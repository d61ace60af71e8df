#pragma once
// A named method called when a clip's playhead passes a time, and the JSON shape shared by every
// asset that names one (animator states, simple clips, timeline signals).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace hv {

struct AnimationEvent {
  float time = 0;        // seconds into the clip
  std::string function;  // the message sent to the object's components
  MessageArg arg;
};

// {"string": "...", "float": 1.5, "int": 2}, every member optional; non-objects give an empty argument.
MessageArg parseMessageArg(const nlohmann::json& j);

// {"time": 0.4, "function": "StepSound", ...argument members}. False, with `error` filled, when
// the time or the name is missing or not usable.
bool parseAnimationEvent(const nlohmann::json& j, AnimationEvent& out, std::string& error);

// The events passed when a clip of `length` seconds moves from `from` to `to` (unwrapped clip
// seconds, so a looping clip's second pass runs from length to 2 x length), in playhead order.
// `includeFrom` counts an event lying exactly on `from`: true on the first step of a fresh
// start, so an event at 0 fires once, and false afterwards, so none fires twice.
void collectPassedEvents(const std::vector<AnimationEvent>& events, double length, bool loop, double from, double to,
                         bool includeFrom, std::vector<const AnimationEvent*>& out);

}  // namespace hv
