#pragma once
// An animator's state machine as data: parameters, layers with their default weights, states
// with their clips and events, and the transitions between states.
//
// JSON shape (content/data/Animators/<Name>.json):
// {
//   "parameters": [ {"name": "MoveBool", "type": "bool", "default": false},
//                   {"name": "GiggleLevel", "type": "int"}, {"name": "Blend", "type": "float"},
//                   {"name": "ThrowItem", "type": "trigger"} ],
//   "layers": [ {
//     "name": "Base", "weight": 1, "defaultState": "Idle", "ikPass": false,
//     "states": [ {"name": "Idle", "clip": "Idle", "length": 2.0, "loop": true, "speed": 1,
//                  "speedParameter": "", "tag": "",
//                  "events": [ {"time": 0.5, "function": "StepSound", "string": "", "float": 0, "int": 0} ]} ],
//     "transitions": [ {"from": "Idle", "to": "Walk",           // "from": "AnyState" for any state
//                       "conditions": [ {"parameter": "MoveBool", "mode": "If"} ],
//                       "hasExitTime": false, "exitTime": 0.9, "duration": 0.25,
//                       "fixedDuration": true, "offset": 0, "canTransitionToSelf": false} ]
//   } ]
// }
// Condition modes: If, IfNot (bools and triggers), Greater, Less, Equals, NotEqual (ints and
// floats, against "threshold"). The first layer's weight is always 1.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationEvent.h"

namespace hv {

class Resources;

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultBool = false;
  int defaultInt = 0;
  float defaultFloat = 0;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index in its layer
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;        // normalized time of the source state
  float duration = 0.25f;    // seconds when fixedDuration, else a fraction of the source's length
  bool fixedDuration = true;
  float offset = 0;          // normalized start time of the destination
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
  std::string name;
  std::string clip;
  float length = 1;  // seconds
  bool loop = false;
  float speed = 1;
  int speedParameter = -1;  // a float parameter multiplying the speed, or none
  std::string tag;
  std::vector<AnimationEvent> events;  // sorted by time
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1;
  int defaultState = 0;
  bool ikPass = false;  // the animator sends "OnAnimatorIK" with this layer's index each frame
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;  // checked first, in order
  std::vector<AnimatorTransition> transitions;          // in order
};

// The transitions as the animator tests them each frame, made once when the controller is read:
// every condition of the controller side by side, and each state's way out listed by state, so
// a frame's test reads a few packed entries instead of walking the layer's transitions.
struct AnimatorConditionPlan {
  int parameter = -1;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  bool isFloat = false;
  float threshold = 0;
  int rounded = 0;  // the threshold rounded, what Equals and NotEqual compare with
};

struct AnimatorTransitionPlan {
  int index = 0;  // in the layer's anyStateTransitions or transitions
  int to = 0;
  bool canTransitionToSelf = false;
  bool hasExitTime = false;
  std::uint32_t firstCondition = 0;  // the conditions in AnimatorController::conditionPlans()
  std::uint32_t endCondition = 0;
};

struct AnimatorLayerPlan {
  std::vector<AnimatorTransitionPlan> anyState;  // in order
  std::vector<AnimatorTransitionPlan> fromState;  // by source state, each state's in order
  std::vector<std::uint32_t> fromStart;           // state s's are fromStart[s] to fromStart[s + 1]
};

class AnimatorController {
 public:
  // Null, with `error` filled, when the data cannot make a working state machine.
  static std::shared_ptr<const AnimatorController> fromJson(const nlohmann::json& j, std::string name,
                                                            std::string* error = nullptr);
  // The asset at content/data/<path>.json; null, with an error logged, when missing or broken.
  static std::shared_ptr<const AnimatorController> load(Resources& resources, const std::string& path);

  const std::string& name() const { return name_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  int parameterIndex(std::string_view name) const;
  int layerIndex(std::string_view name) const;
  int stateIndex(int layer, std::string_view name) const;
  const std::vector<AnimatorLayerPlan>& layerPlans() const { return plans_; }
  const std::vector<AnimatorConditionPlan>& conditionPlans() const { return conditionPlans_; }

 private:
  void makePlans();

  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
  std::vector<AnimatorLayerPlan> plans_;  // by layer
  std::vector<AnimatorConditionPlan> conditionPlans_;
};

}  // namespace hv
