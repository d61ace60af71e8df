/*
 * Turns animator JSON into a controller that the rest of the program sees only as const.
 * Parameters are read first, then each layer's states, then its transitions, because each step
 * resolves names into indices of what was read before it. Helpers report bad data by throwing
 * Fail, which fromJson turns into a null result and a message. Once all layers are accepted,
 * makePlans flattens the transitions into packed arrays whose entries point back by index. The
 * name lookups are linear scans that give -1 for no match, and fromJson uses one of them on the
 * half-built controller.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/data/JsonNumbers.h"
#include "platform/data/Resources.h"

namespace hv {
namespace {

constexpr std::string_view kAnyStateName = "AnyState";

// Thrown by the readers below and caught in fromJson. Other exception types are not caught there
// and would pass through to the caller.
struct Fail {
  std::string what;
};

// The fallback covers a missing key only: a key that is present with an unusable value throws
// instead of quietly becoming the default. flag, text and array follow the same rule.
float number(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  float v = 0;
  if (!json_numbers::toFloat(*it, v)) throw Fail{fmt::format("\"{}\" is not a finite number", key)};
  return v;
}

bool flag(const nlohmann::json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_boolean()) throw Fail{fmt::format("\"{}\" is not true or false", key)};
  return it->get<bool>();
}

// An explicit empty string is returned as it is, not replaced by the fallback, so callers that
// need a name test for empty themselves.
std::string text(const nlohmann::json& j, const char* key, const std::string& fallback = {}) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_string()) throw Fail{fmt::format("\"{}\" is not a string", key)};
  return it->get<std::string>();
}

const nlohmann::json& array(const nlohmann::json& j, const char* key) {
  // Static, because the function returns a reference and a local empty array would be gone by the
  // time the caller loops over it.
  static const nlohmann::json empty = nlohmann::json::array();
  auto it = j.find(key);
  if (it == j.end()) return empty;
  if (!it->is_array()) throw Fail{fmt::format("\"{}\" is not an array", key)};
  return *it;
}

AnimatorParameterType parameterType(const std::string& s) {
  if (s == "bool") return AnimatorParameterType::Bool;
  if (s == "int") return AnimatorParameterType::Int;
  if (s == "float") return AnimatorParameterType::Float;
  if (s == "trigger") return AnimatorParameterType::Trigger;
  throw Fail{fmt::format("unknown parameter type \"{}\"", s)};
}

AnimatorConditionMode conditionMode(const std::string& s) {
  if (s == "If") return AnimatorConditionMode::If;
  if (s == "IfNot") return AnimatorConditionMode::IfNot;
  if (s == "Greater") return AnimatorConditionMode::Greater;
  if (s == "Less") return AnimatorConditionMode::Less;
  if (s == "Equals") return AnimatorConditionMode::Equals;
  if (s == "NotEqual") return AnimatorConditionMode::NotEqual;
  throw Fail{fmt::format("unknown condition mode \"{}\"", s)};
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const nlohmann::json& j, std::string name,
                                                                       std::string* error) {
  auto c = std::make_shared<AnimatorController>();
  c->name_ = std::move(name);
  try {
    if (!j.is_object()) throw Fail{"the controller is not an object"};
    for (const auto& pj : array(j, "parameters")) {
      if (!pj.is_object()) throw Fail{"a parameter is not an object"};
      AnimatorParameter p;
      p.name = text(pj, "name");
      if (p.name.empty()) throw Fail{"a parameter has no name"};
      // p is not in parameters_ yet, so this finds earlier entries only. Unique names keep every
      // later lookup by name unambiguous.
      if (c->parameterIndex(p.name) >= 0) throw Fail{fmt::format("parameter \"{}\" is defined twice", p.name)};
      p.type = parameterType(text(pj, "type", "bool"));
      // The empty branches are deliberate: the conversion inside the condition has already stored
      // the value. A trigger's default is ignored whatever it holds, while for the other types a
      // mismatch is refused.
      if (auto d = pj.find("default"); d != pj.end()) {
        if (p.type == AnimatorParameterType::Bool && d->is_boolean()) p.defaultBool = d->get<bool>();
        else if (p.type == AnimatorParameterType::Int && json_numbers::toInt(*d, INT32_MIN, INT32_MAX, p.defaultInt)) {}
        else if (p.type == AnimatorParameterType::Float && json_numbers::toFloat(*d, p.defaultFloat)) {}
        else if (p.type != AnimatorParameterType::Trigger) throw Fail{fmt::format("parameter \"{}\" has a default of the wrong type", p.name)};
      }
      c->parameters_.push_back(std::move(p));
    }

    const auto& layers = array(j, "layers");
    if (layers.empty()) throw Fail{"the controller has no layers"};
    for (const auto& lj : layers) {
      if (!lj.is_object()) throw Fail{"a layer is not an object"};
      AnimatorLayer layer;
      // The size counts the layers already added, so an unnamed first layer becomes "Layer 0".
      layer.name = text(lj, "name", fmt::format("Layer {}", c->layers_.size()));
      // A layer without a weight gets 0 unless it is the first; a weight of 1.7 becomes 1. The
      // next line then forces the first layer to 1, even if the data says 0.3.
      layer.defaultWeight = std::clamp(number(lj, "weight", c->layers_.empty() ? 1.0f : 0.0f), 0.0f, 1.0f);
      if (c->layers_.empty()) layer.defaultWeight = 1;
      layer.ikPass = flag(lj, "ikPass", false);
      for (const auto& sj : array(lj, "states")) {
        if (!sj.is_object()) throw Fail{"a state is not an object"};
        AnimatorState s;
        s.name = text(sj, "name");
        // "AnyState" is reserved because a transition's "from" uses it to mean every state; a real
        // state of that name could not be told apart.
        if (s.name.empty() || s.name == kAnyStateName) throw Fail{fmt::format("layer \"{}\" has a state without a usable name", layer.name)};
        for (const auto& other : layer.states)
          if (other.name == s.name) throw Fail{fmt::format("state \"{}\" is defined twice in layer \"{}\"", s.name, layer.name)};
        // The clip defaults to the state's name, which is not empty here, so the check below fires
        // only on an explicit empty "clip".
        s.clip = text(sj, "clip", s.name);
        if (s.clip.empty()) throw Fail{fmt::format("state \"{}\" names an empty clip", s.name)};
        s.length = number(sj, "length", 1.0f);
        if (s.length <= 0) throw Fail{fmt::format("state \"{}\" has a length of zero or less", s.name)};
        s.loop = flag(sj, "loop", false);
        s.speed = number(sj, "speed", 1.0f);
        s.tag = text(sj, "tag");
        // An empty name counts as no parameter and leaves speedParameter at -1.
        if (std::string sp = text(sj, "speedParameter"); !sp.empty()) {
          s.speedParameter = c->parameterIndex(sp);
          if (s.speedParameter < 0 || c->parameters_[s.speedParameter].type != AnimatorParameterType::Float)
            throw Fail{fmt::format("state \"{}\" names \"{}\", which is no float parameter", s.name, sp)};
        }
        for (const auto& ej : array(sj, "events")) {
          AnimationEvent e;
          std::string why;
          if (!parseAnimationEvent(ej, e, why)) throw Fail{fmt::format("state \"{}\": {}", s.name, why)};
          s.events.push_back(std::move(e));
        }
        // Stable, so events with equal times keep their order in the data: times 0.5, 0.2, 0.5
        // become 0.2, then the first 0.5, then the last.
        std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        layer.states.push_back(std::move(s));
      }
      if (layer.states.empty()) throw Fail{fmt::format("layer \"{}\" has no states", layer.name)};
      // Called only after all the layer's states are read, so a transition may name any of them.
      // It throws rather than returning -1, since -1 is also kAnyState and a misspelt source would
      // turn into an any-state transition.
      auto stateOf = [&](const std::string& n) {
        for (std::size_t i = 0; i < layer.states.size(); ++i)
          if (layer.states[i].name == n) return static_cast<int>(i);
        throw Fail{fmt::format("layer \"{}\" has no state \"{}\"", layer.name, n)};
      };
      layer.defaultState = lj.contains("defaultState") ? stateOf(text(lj, "defaultState")) : 0;
      for (const auto& tj : array(lj, "transitions")) {
        if (!tj.is_object()) throw Fail{"a transition is not an object"};
        AnimatorTransition t;
        std::string from = text(tj, "from", std::string(kAnyStateName));
        t.from = from == kAnyStateName ? AnimatorTransition::kAnyState : stateOf(from);
        // A missing "to" reads as an empty name, which no state can have, so it is refused here.
        t.to = stateOf(text(tj, "to"));
        t.hasExitTime = flag(tj, "hasExitTime", false);
        // Only the lower end is limited: -1 becomes 0, but 2.5 stays, unlike the offset, which is
        // held within 0 to 1.
        t.exitTime = std::max(0.0f, number(tj, "exitTime", 1.0f));
        t.duration = std::max(0.0f, number(tj, "duration", 0.25f));
        t.fixedDuration = flag(tj, "fixedDuration", true);
        t.offset = std::clamp(number(tj, "offset", 0.0f), 0.0f, 1.0f);
        t.canTransitionToSelf = flag(tj, "canTransitionToSelf", false);
        for (const auto& cj : array(tj, "conditions")) {
          if (!cj.is_object()) throw Fail{"a condition is not an object"};
          AnimatorCondition cond;
          std::string pn = text(cj, "parameter");
          cond.parameter = c->parameterIndex(pn);
          if (cond.parameter < 0) throw Fail{fmt::format("a condition names the unknown parameter \"{}\"", pn)};
          cond.mode = conditionMode(text(cj, "mode", "If"));
          cond.threshold = number(cj, "threshold", 0.0f);
          auto type = c->parameters_[cond.parameter].type;
          bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
          bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
          // If and IfNot go only with bools and triggers, the comparing modes only with numbers.
          // As the mode defaults to If, a condition on an int or float has to state its mode.
          if (boolish != boolMode) throw Fail{fmt::format("condition mode does not fit parameter \"{}\"", pn)};
          if (type == AnimatorParameterType::Float &&
              (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))
            throw Fail{fmt::format("float parameter \"{}\" cannot be compared for equality", pn)};
          t.conditions.push_back(cond);
        }
        // Without either there would be nothing for the transition to wait for.
        if (t.conditions.empty() && !t.hasExitTime)
          throw Fail{fmt::format("a transition to \"{}\" has neither conditions nor an exit time", layer.states[t.to].name)};
        (t.from == AnimatorTransition::kAnyState ? layer.anyStateTransitions : layer.transitions).push_back(std::move(t));
      }
      c->layers_.push_back(std::move(layer));
    }
  } catch (const Fail& f) {
    if (error) *error = f.what;
    return nullptr;
  }
  // Must follow the loop: the plans are built from the finished layers, and makePlans indexes
  // parameters_ unchecked, relying on the tests above.
  c->makePlans();
  return c;
}

void AnimatorController::makePlans() {
  plans_.clear();
  conditionPlans_.clear();
  // Appends the transition's conditions to the shared conditionPlans_ and records their half-open
  // range. Transitions with 2, 0 and 1 conditions get 0 to 2, 2 to 2 and 2 to 3; an empty range
  // means only the exit time decides.
  auto plan = [&](const AnimatorTransition& t, int index) {
    AnimatorTransitionPlan p;
    p.index = index;
    p.to = t.to;
    p.canTransitionToSelf = t.canTransitionToSelf;
    p.hasExitTime = t.hasExitTime;
    p.firstCondition = static_cast<std::uint32_t>(conditionPlans_.size());
    for (const auto& c : t.conditions) {
      AnimatorConditionPlan cp;
      cp.parameter = c.parameter;
      cp.mode = c.mode;
      cp.isFloat = parameters_[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Float;
      cp.threshold = c.threshold;
      // lround takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
      cp.rounded = static_cast<int>(std::lround(c.threshold));
      conditionPlans_.push_back(cp);
    }
    p.endCondition = static_cast<std::uint32_t>(conditionPlans_.size());
    return p;
  };
  for (const auto& layer : layers_) {
    AnimatorLayerPlan lp;
    for (std::size_t i = 0; i < layer.anyStateTransitions.size(); ++i)
      lp.anyState.push_back(plan(layer.anyStateTransitions[i], static_cast<int>(i)));
    // One entry more than there are states, so the last state's end can be read like any other.
    // With three states and transitions from 0, 2 and 0, fromState holds transitions 0, 2, 1 and
    // fromStart becomes 0, 2, 2, 3.
    lp.fromStart.assign(layer.states.size() + 1, 0);
    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      lp.fromStart[s] = static_cast<std::uint32_t>(lp.fromState.size());
      for (std::size_t i = 0; i < layer.transitions.size(); ++i)
        if (layer.transitions[i].from == static_cast<int>(s)) lp.fromState.push_back(plan(layer.transitions[i], static_cast<int>(i)));
    }
    lp.fromStart[layer.states.size()] = static_cast<std::uint32_t>(lp.fromState.size());
    plans_.push_back(std::move(lp));
  }
}

// The path doubles as the controller's name. A null from loadJson is passed on as it is; refuse is
// called only for data that was read but that fromJson rejected.
std::shared_ptr<const AnimatorController> AnimatorController::load(Resources& resources, const std::string& path) {
  auto j = resources.loadJson(path);
  if (!j) return nullptr;
  std::string error;
  auto c = fromJson(*j, path, &error);
  if (!c) resources.refuse(path, "animator controller: " + error);
  return c;
}

int AnimatorController::parameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::layerIndex(std::string_view name) const {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The range check lets a caller pass layerIndex's result straight in: an unknown layer's -1 gives
// -1 here too.
int AnimatorController::stateIndex(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
  const auto& states = layers_[layer].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace hv
