#include "platform/anim/Animator.h"

#include <algorithm>
#include <bit>
#include <fmt/format.h>
#include <map>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/anim/AnimationClipLibrary.h"
#include "platform/data/Resources.h"

namespace hv {

// ---- controller ----------------------------------------------------------------------------

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  warned_.clear();
  stateClips_.clear();
  rebind();
}

namespace {
// The controllers one engine has loaded, by resource path. A controller never changes once
// loaded, and loading the same path again reads the same cached data, so every door (or
// policeman) loading one shares the first copy instead of building its own. Releasing the
// assets forgets them too, so a load after that reads the data afresh, as it did before.
struct LoadedControllers {
  explicit LoadedControllers(Engine& e) {
    e.resources().addReleaser([map = byPath] {
      int unused = 0;
      for (const auto& [path, c] : *map) unused += c.use_count() == 1 ? 1 : 0;
      map->clear();
      return unused;
    });
  }
  std::shared_ptr<std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>> byPath =
      std::make_shared<std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>>();
};
}  // namespace

bool Animator::loadController(const std::string& resourcePath) {
  auto& resources = engine().resources();
  auto& loaded = *engine().local<LoadedControllers>().byPath;
  std::shared_ptr<const AnimatorController> c;
  if (auto it = loaded.find(resourcePath); it != loaded.end()) {
    c = it->second;
  } else {
    c = AnimatorController::load(resources, resourcePath);
    if (!c) return false;
    loaded.emplace(resourcePath, c);
  }
  // A state whose clip the model's clips lack would stand frozen without a word; the pair is
  // refused instead, naming the state.
  if (library_) {
    for (const auto& layer : c->layers())
      for (const auto& s : layer.states)
        if (!library_->find(s.clip)) {
          resources.refuse(resourcePath, fmt::format("state \"{}\" of layer \"{}\" plays the clip \"{}\", which the model's clips do not have",
                                                     s.name, layer.name, s.clip));
          return false;
        }
  }
  setController(std::move(c));
  return true;
}

void Animator::rebind() {
  params_.clear();
  ++paramsVersion_;
  layers_.clear();
  lookAt_ = {};
  if (!controller_) return;
  for (const auto& p : controller_->parameters()) params_.push_back({p.defaultBool, p.defaultInt, p.defaultFloat});
  const auto& layers = controller_->layers();
  layers_.resize(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    layers_[i].weight = i == 0 ? 1.0f : layers[i].defaultWeight;
    enter(layers_[i].current, static_cast<int>(i), layers[i].defaultState, 0);
  }
}

// ---- parameters ----------------------------------------------------------------------------

void Animator::warnOnce(std::string_view name, const char* what) const {
  if (warned_.find(name) != warned_.end()) return;
  warned_.emplace(name);
  Log::warning("animator on '{}': {} '{}'", gameObject().name(), what, name);
}

int Animator::param(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) {
    warnOnce(name, "no controller for parameter");
    return -1;
  }
  int i = controller_->parameterIndex(name);
  if (i < 0) {
    warnOnce(name, "no parameter");
    return -1;
  }
  if (controller_->parameters()[i].type != type) {
    warnOnce(name, "parameter of another type");
    return -1;
  }
  return i;
}

// Every change counts, so a layer that found no way out knows when it must look again.
void Animator::setParam(int i, bool b, int n, float f) {
  ParamValue& v = params_[static_cast<std::size_t>(i)];
  if (v.b == b && v.i == n && std::bit_cast<std::uint32_t>(v.f) == std::bit_cast<std::uint32_t>(f)) return;
  v.b = b;
  v.i = n;
  v.f = f;
  ++paramsVersion_;
}

void Animator::setBool(std::string_view name, bool v) {
  if (int i = param(name, AnimatorParameterType::Bool); i >= 0) setParam(i, v, params_[i].i, params_[i].f);
}
bool Animator::getBool(std::string_view name) const {
  int i = param(name, AnimatorParameterType::Bool);
  return i >= 0 && params_[i].b;
}
void Animator::setInteger(std::string_view name, int v) {
  if (int i = param(name, AnimatorParameterType::Int); i >= 0) setParam(i, params_[i].b, v, params_[i].f);
}
int Animator::getInteger(std::string_view name) const {
  int i = param(name, AnimatorParameterType::Int);
  return i >= 0 ? params_[i].i : 0;
}
void Animator::setFloat(std::string_view name, float v) {
  if (int i = param(name, AnimatorParameterType::Float); i >= 0) setParam(i, params_[i].b, params_[i].i, std::isfinite(v) ? v : 0.0f);
}
float Animator::getFloat(std::string_view name) const {
  int i = param(name, AnimatorParameterType::Float);
  return i >= 0 ? params_[i].f : 0.0f;
}
void Animator::setTrigger(std::string_view name) {
  if (int i = param(name, AnimatorParameterType::Trigger); i >= 0) setParam(i, true, params_[i].i, params_[i].f);
}
void Animator::resetTrigger(std::string_view name) {
  if (int i = param(name, AnimatorParameterType::Trigger); i >= 0) setParam(i, false, params_[i].i, params_[i].f);
}
bool Animator::isTriggerSet(std::string_view name) const {
  int i = param(name, AnimatorParameterType::Trigger);
  return i >= 0 && params_[i].b;
}
bool Animator::hasParameter(std::string_view name) const {
  return controller_ && controller_->parameterIndex(name) >= 0;
}

// ---- states --------------------------------------------------------------------------------

int Animator::resolveLayer(std::string_view state, int layer, int& stateIndex) const {
  stateIndex = -1;
  if (!controller_) {
    warnOnce(state, "no controller to play state");
    return -1;
  }
  if (layer >= 0) {
    stateIndex = controller_->stateIndex(layer, state);
  } else {
    for (int l = 0; l < layerCount() && stateIndex < 0; ++l)
      if ((stateIndex = controller_->stateIndex(l, state)) >= 0) layer = l;
  }
  if (stateIndex < 0) {
    warnOnce(state, "no state");
    return -1;
  }
  return layer;
}

void Animator::enter(Playhead& p, int layer, int state, double time) const {
  p.state = state;
  p.time = std::max(0.0, time);
  p.lastFrom = p.lastTo = p.time;
  p.fresh = true;
}

void Animator::play(std::string_view state, int layer, float normalizedTime) {
  int s;
  layer = resolveLayer(state, layer, s);
  if (layer < 0) return;
  LayerRun& r = layers_[layer];
  const auto& def = controller_->layers()[layer].states[s];
  bool keep = std::isnan(normalizedTime);
  r.next.state = -1;
  r.fadeElapsed = r.fadeDuration = 0;
  if (keep && r.current.state == s) return;
  enter(r.current, layer, s, keep ? 0.0 : static_cast<double>(normalizedTime) * def.length);
}

void Animator::beginFade(int layer, int state, double seconds, double startTime) {
  LayerRun& r = layers_[layer];
  if (r.next.state >= 0) {
    // A new fade out of a fade: the state being faded into carries on as the source.
    r.current = r.next;
  }
  if (seconds <= 0) {
    r.next.state = -1;
    r.fadeElapsed = r.fadeDuration = 0;
    enter(r.current, layer, state, startTime);
    return;
  }
  enter(r.next, layer, state, startTime);
  r.fadeElapsed = 0;
  r.fadeDuration = seconds;
}

void Animator::crossFadeInFixedTime(std::string_view state, float seconds, int layer, float offsetSeconds) {
  int s;
  layer = resolveLayer(state, layer, s);
  if (layer < 0) return;
  const LayerRun& r = layers_[layer];
  if (r.next.state == s || (r.next.state < 0 && r.current.state == s)) return;
  beginFade(layer, s, std::max(0.0f, seconds), std::max(0.0f, offsetSeconds));
}

void Animator::crossFade(std::string_view state, float normalizedDuration, int layer, float normalizedOffset) {
  int s;
  layer = resolveLayer(state, layer, s);
  if (layer < 0) return;
  const LayerRun& r = layers_[layer];
  if (r.next.state == s || (r.next.state < 0 && r.current.state == s)) return;
  const auto& states = controller_->layers()[layer].states;
  int source = r.next.state >= 0 ? r.next.state : r.current.state;
  double seconds = std::max(0.0f, normalizedDuration) * states[source].length;
  beginFade(layer, s, seconds, std::max(0.0f, normalizedOffset) * states[s].length);
}

AnimatorStateInfo Animator::info(int layer, const Playhead& p) const {
  AnimatorStateInfo i;
  if (!controller_ || p.state < 0) return i;
  const auto& s = controller_->layers()[layer].states[p.state];
  i.name = s.name;
  i.clip = s.clip;
  i.stateIndex = p.state;
  i.time = p.time;
  i.length = s.length;
  i.loop = s.loop;
  i.tag = s.tag;
  i.normalizedTime = static_cast<float>(p.time / s.length);
  return i;
}

AnimatorStateInfo Animator::currentState(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return info(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::nextState(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return info(layer, layers_[layer].next);
}

bool Animator::isInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].next.state >= 0;
}

float Animator::transitionProgress(int layer) const {
  if (!isInTransition(layer)) return 0;
  const LayerRun& r = layers_[layer];
  return static_cast<float>(std::clamp(r.fadeElapsed / r.fadeDuration, 0.0, 1.0));
}

// ---- layers --------------------------------------------------------------------------------

int Animator::layerIndex(std::string_view name) const { return controller_ ? controller_->layerIndex(name) : -1; }

float Animator::layerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float w) {
  if (layer < 0 || layer >= layerCount()) {
    warnOnce(std::to_string(layer), "no layer");
    return;
  }
  if (layer == 0) return;
  layers_[layer].weight = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}

// ---- look-at -------------------------------------------------------------------------------

void Animator::setLookAtPosition(const Vec3& p) {
  lookAt_.position = p;
  lookAt_.active = true;
}

void Animator::setLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  lookAt_.weight = clamp01(weight);
  lookAt_.bodyWeight = clamp01(bodyWeight);
  lookAt_.headWeight = clamp01(headWeight);
  lookAt_.eyesWeight = clamp01(eyesWeight);
  lookAt_.clampWeight = clamp01(clampWeight);
  lookAt_.active = true;
}

// ---- the frame -----------------------------------------------------------------------------

bool Animator::conditionsHold(const AnimatorTransitionPlan& t) const {
  const AnimatorConditionPlan* conditions = controller_->conditionPlans().data();
  for (std::uint32_t k = t.firstCondition; k < t.endCondition; ++k) {
    const AnimatorConditionPlan& c = conditions[k];
    const ParamValue& v = params_[static_cast<std::size_t>(c.parameter)];
    double x = c.isFloat ? v.f : v.i;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
      case AnimatorConditionMode::Less: ok = x < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = v.i == c.rounded; break;
      case AnimatorConditionMode::NotEqual: ok = v.i != c.rounded; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::exitTimeReached(const AnimatorTransition& t, int layer, const Playhead& p) const {
  if (!t.hasExitTime) return true;
  const auto& s = controller_->layers()[layer].states[p.state];
  double from = p.lastFrom / s.length, to = p.lastTo / s.length;
  if (!s.loop || t.exitTime >= 1) return to >= t.exitTime;
  // Below 1 on a looping state the exit comes round once per loop, when the playhead crosses it.
  double k = std::floor(to - t.exitTime);
  double crossing = k + t.exitTime;
  return crossing >= 0 && (p.fresh ? crossing >= from : crossing > from) && crossing <= to;
}

void Animator::startTransition(int layer, const AnimatorTransition& t) {
  const auto& defs = controller_->parameters();
  for (const auto& c : t.conditions)
    if (defs[c.parameter].type == AnimatorParameterType::Trigger) setParam(c.parameter, false, params_[c.parameter].i, params_[c.parameter].f);
  const auto& states = controller_->layers()[layer].states;
  const LayerRun& r = layers_[layer];
  double seconds = t.fixedDuration ? t.duration : t.duration * states[r.current.state].length;
  beginFade(layer, t.to, seconds, t.offset * states[t.to].length);
}

double Animator::stateSpeed(int layer, int state) const {
  const auto& s = controller_->layers()[layer].states[state];
  double v = s.speed;
  if (s.speedParameter >= 0) v *= params_[s.speedParameter].f;
  return v;
}

void Animator::stepPlayhead(int layer, Playhead& p, double dt, bool collect, std::vector<const AnimationEvent*>& events) {
  const auto& s = controller_->layers()[layer].states[p.state];
  double step = dt * stateSpeed(layer, p.state);
  double from = p.time;
  double to = std::max(0.0, from + step);
  // Most states have no events: nothing to collect, and no call to find that out.
  if (collect && to >= from && !s.events.empty()) collectPassedEvents(s.events, s.length, s.loop, from, to, p.fresh, events);
  // The exit-time test keeps `fresh` meaning "the start counts" for the step it looks at.
  p.lastFrom = from;
  p.lastTo = to;
  p.time = to;
  p.fresh = p.fresh && to == from;
}

void Animator::stepLayer(int layer, double dt, std::vector<const AnimationEvent*>& events) {
  LayerRun& r = layers_[layer];
  const AnimatorLayer& def = controller_->layers()[layer];
  // Whether a transition is taken turns on its conditions first, and they read nothing but
  // the parameters: in the state where none held, with no parameter changed since, none holds
  // now either, and looking again would take nothing.
  if (r.next.state < 0 && !(r.quiet && r.quietState == r.current.state && r.quietVersion == paramsVersion_)) {
    const AnimatorLayerPlan& plan = controller_->layerPlans()[static_cast<std::size_t>(layer)];
    bool anyHeld = false;
    auto exitReached = [&](const AnimatorTransitionPlan& t, const AnimatorTransition& full) {
      return !t.hasExitTime || exitTimeReached(full, layer, r.current);
    };
    const AnimatorTransition* take = nullptr;
    for (const auto& t : plan.anyState) {
      const AnimatorTransition& full = def.anyStateTransitions[static_cast<std::size_t>(t.index)];
      if ((t.canTransitionToSelf || t.to != r.current.state) && conditionsHold(t)) {
        anyHeld = true;
        if (exitReached(t, full)) {
          take = &full;
          break;
        }
      }
    }
    if (!take) {
      const auto s = static_cast<std::size_t>(r.current.state);
      for (std::uint32_t i = plan.fromStart[s]; i < plan.fromStart[s + 1]; ++i) {
        const AnimatorTransitionPlan& t = plan.fromState[i];
        const AnimatorTransition& full = def.transitions[static_cast<std::size_t>(t.index)];
        if (conditionsHold(t)) {
          anyHeld = true;
          if (exitReached(t, full)) {
            take = &full;
            break;
          }
        }
      }
    }
    r.quiet = !anyHeld;
    r.quietState = r.current.state;
    r.quietVersion = paramsVersion_;
    if (take) startTransition(layer, *take);
  }
  bool collect = layer == 0 || r.weight > 0;
  stepPlayhead(layer, r.current, dt, collect, events);
  if (r.next.state >= 0) {
    stepPlayhead(layer, r.next, dt, collect, events);
    r.fadeElapsed += dt;
    if (r.fadeElapsed >= r.fadeDuration) {
      r.current = r.next;
      r.next.state = -1;
      r.fadeElapsed = r.fadeDuration = 0;
    }
  }
}

void Animator::advance(float scaledDt, float unscaledDt) {
  if (!controller_ || !isActiveAndEnabled()) return;
  if (culling_ == AnimatorCullingMode::CullCompletely && !visible_) return;
  double dt = static_cast<double>(updateMode_ == AnimatorUpdateMode::UnscaledTime ? unscaledDt : scaledDt) * speed_;
  if (!(dt >= 0)) return;
  std::vector<const AnimationEvent*> events;
  for (int l = 0; l < layerCount(); ++l) stepLayer(l, dt, events);
  // Copies, as the hooks and handlers below may swap the controller the events live in.
  std::vector<AnimationEvent> due;
  due.reserve(events.size());
  for (auto* e : events) due.push_back(*e);
  applyPoses();
  // Taken before the first call out of the animator (hooks and handlers may destroy it), and
  // only then: most frames of most animators call nothing.
  Ref<Animator> keep;
  if (poseHook_) {
    keep = self<Animator>();
    auto hook = poseHook_;
    hook(*this);
    if (!keep.alive()) return;
  }

  lookAt_ = {};
  for (int l = 0; controller_ && l < layerCount(); ++l)
    if (controller_->layers()[l].ikPass) {
      if (keep.empty()) keep = self<Animator>();
      MessageArg a;
      a.intValue = l;
      gameObject().sendMessage(kIkMessage, a);
      if (!keep.alive()) return;
    }

  if (due.empty()) return;
  GameObject* obj = &gameObject();
  auto objRef = obj->ref();
  for (const auto& e : due) {
    if (!objRef.alive()) return;
    obj->sendMessage(e.function, e.arg);
  }
}

// ---- bone poses ----------------------------------------------------------------------------

void Animator::setClipLibrary(std::shared_ptr<const AnimationClipLibrary> lib) {
  // Bones the old clips posed go back to rest rather than keep a pose nothing drives any more.
  for (int slot : posed_) {
    const BoneBinding& b = bones_[static_cast<std::size_t>(slot)];
    if (b.object.alive()) b.object->transform().setLocalRotation(b.rest);
  }
  posed_.clear();
  plan_.valid = false;
  plan_.holdsWrites = false;  // the bindings it would hand them back to go too
  library_ = std::move(lib);
  bones_.clear();
  boneSlots_.clear();
  clipBindings_.clear();
  stateClips_.clear();
}

int Animator::slotOf(const std::string& name) {
  auto [it, fresh] = boneSlots_.try_emplace(name, static_cast<int>(bones_.size()));
  if (fresh) {
    bones_.push_back(BoneBinding{});
    bones_.back().name = name;
  }
  return it->second;
}

const Animator::ClipBinding& Animator::bindingOf(const BoneClip& clip) {
  auto [it, fresh] = clipBindings_.try_emplace(&clip);
  if (fresh) {
    ClipBinding& cb = it->second;
    cb.trackSlots.reserve(clip.tracks.size());
    for (const auto& t : clip.tracks) cb.trackSlots.push_back(slotOf(t.bone));
    cb.firstTrack.assign(bones_.size(), -1);
    for (std::size_t i = cb.trackSlots.size(); i-- > 0;) cb.firstTrack[static_cast<std::size_t>(cb.trackSlots[i])] = static_cast<int>(i);
  }
  return it->second;
}

const Animator::StateClip& Animator::findStateClip(int layer, int state) {
  if (stateClips_.empty()) {
    stateClips_.resize(controller_->layers().size());
    for (std::size_t l = 0; l < stateClips_.size(); ++l) stateClips_[l].resize(controller_->layers()[l].states.size());
  }
  StateClip& sc = stateClips_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)];
  if (!sc.known) {
    sc.known = true;
    sc.clip = library_->find(controller_->layers()[layer].states[state].clip);
    sc.binding = sc.clip ? &bindingOf(*sc.clip) : nullptr;
  }
  return sc;
}

Animator::BoneBinding* Animator::bone(int slot) {
  BoneBinding& b = bones_[static_cast<std::size_t>(slot)];
  if (b.object.alive()) return &b;
  Transform* t = transform().findDeep(b.name);
  b.object = t ? t->gameObject().ref() : Ref<GameObject>();
  if (t) {
    b.rest = t->localRotation();
    b.restStored = b.rest.normalized();
  }
  return t ? &b : nullptr;
}

// Nothing posing runs can create or destroy objects, so a bone is looked up (and its life
// checked) once per pose, however many layers and clips name it.
Transform* Animator::liveBone(int slot) {
  BoneBinding& b = bones_[static_cast<std::size_t>(slot)];
  if (b.resolvedAt != poseStamp_) {
    b.resolvedAt = poseStamp_;
    // A bone found alive stays so until some object is destroyed, and a school day destroys
    // hardly any: while the engine's count has not moved, the bone need not be asked again.
    if (!b.live || b.liveAt != destroyedSeen_) {
      b.live = bone(slot) ? &b.object->transform() : nullptr;
      b.liveAt = destroyedSeen_;
    }
  }
  return b.live;
}

namespace {
bool sameBits(const Quat& a, const Quat& b) {
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z) &&
         std::bit_cast<std::uint32_t>(a.w) == std::bit_cast<std::uint32_t>(b.w);
}

// The clip's first track for the bone in that slot.
template <class Binding>
const BoneTrack* trackOf(const BoneClip* clip, const Binding* cb, int slot) {
  if (!clip || static_cast<std::size_t>(slot) >= cb->firstTrack.size()) return nullptr;
  int i = cb->firstTrack[static_cast<std::size_t>(slot)];
  return i < 0 ? nullptr : &clip->tracks[static_cast<std::size_t>(i)];
}
}  // namespace

// One layer's part in one bone's pose, with `from` and `to` the tracks it samples for that bone
// (null: the bone holds where the lower layers put it), and where their last samples started.
template <class Bone>
void Animator::blend(Bone& b, const LayerPose& p, const BoneTrack* from, const BoneTrack* to, std::uint16_t& fromKey,
                     std::uint16_t& toKey) {
  // What the lower layers left, as the bone's transform would hold it had each layer set it.
  auto below = [&b]() -> Quat {
    if (!b.storedKnown) {
      b.stored = b.raw.normalized();
      b.storedKnown = true;
    }
    return b.stored;
  };
  Quat q = from ? from->sample(p.fromTime, fromKey) : below();
  if (p.fading) q = Quat::slerp(q, to ? to->sample(p.toTime, toKey) : below(), p.fade);
  b.raw = p.weight >= 1 ? q : Quat::slerp(below(), q, p.weight);
  b.storedKnown = false;
}

void Animator::poseBone(const LayerPose& p, int slot) {
  if (!liveBone(slot)) return;
  // A state without a track for this bone holds it where the lower layers put it. Posing
  // without a plan keeps no search start: each search begins at the first key.
  std::uint16_t fromKey = 0, toKey = 0;
  blend(bones_[static_cast<std::size_t>(slot)], p, trackOf(p.from, p.fromSlots, slot), p.fading ? trackOf(p.to, p.toSlots, slot) : nullptr,
        fromKey, toKey);
}

namespace {
// A held pose (most bones of a seated or standing figure) comes out the same bits frame after
// frame: given the rotation of the last write while the bone still holds what that write
// stored, writing again would store those bits again. Skipping it spares the normalizing and
// the change stamp, so whatever caches the bone's world pose keeps it.
template <class Bone>
void writePose(Bone& b) {
  if (b.writtenKnown && sameBits(b.raw, b.written) && sameBits(b.live->localRotation(), b.writtenStored)) return;
  b.live->setLocalRotation(b.raw);
  b.written = b.raw;
  b.writtenStored = b.live->localRotation();
  b.writtenKnown = true;
}
}  // namespace

bool Animator::planFits() const {
  if (!plan_.valid || plan_.destroyedAt != destroyedSeen_ || plan_.shape.size() != poses_.size()) return false;
  for (std::size_t i = 0; i < poses_.size(); ++i) {
    const LayerPose& a = plan_.shape[i];
    const LayerPose& b = poses_[i];
    if (a.from != b.from || a.fromSlots != b.fromSlots || a.to != b.to || a.toSlots != b.toSlots || a.fading != b.fading ||
        (a.weight >= 1) != (b.weight >= 1))
      return false;
  }
  return true;
}

// Made after a pose worked out layer by layer, from what that pose did. Each bone's pose reads
// nothing but that bone and the layers, so working it out bone by bone through the same steps
// in the same order gives the same bits; and with every bone found alive and no object
// destroyed since, the bones the pose sets and the transforms it sets them on stay the same.
void Animator::makePlan() {
  PosePlan& plan = plan_;
  plan.valid = false;
  // A bone the clips name that was not found is looked for again each pose, as it may turn up.
  for (const LayerPose& p : poses_) {
    if (p.from)
      for (int slot : p.fromSlots->trackSlots)
        if (!bones_[static_cast<std::size_t>(slot)].live) return;
    if (p.to)
      for (int slot : p.toSlots->trackSlots)
        if (!bones_[static_cast<std::size_t>(slot)].live) return;
  }
  plan.destroyedAt = destroyedSeen_;
  plan.shape = poses_;
  std::vector<int> index(bones_.size(), -1);
  for (std::size_t i = 0; i < touched_.size(); ++i) index[static_cast<std::size_t>(touched_[i])] = static_cast<int>(i);
  // The steps in the order the layers take them, gathered per bone.
  std::vector<std::vector<PoseStep>> perBone(touched_.size());
  for (std::uint32_t k = 0; k < poses_.size(); ++k) {
    const LayerPose& p = poses_[k];
    if (p.from)
      for (int slot : p.fromSlots->trackSlots)
        perBone[static_cast<std::size_t>(index[static_cast<std::size_t>(slot)])].push_back(
            {k, 0, 0, trackOf(p.from, p.fromSlots, slot), p.fading ? trackOf(p.to, p.toSlots, slot) : nullptr});
    if (p.to)
      for (int slot : p.toSlots->trackSlots)
        if (!trackOf(p.from, p.fromSlots, slot))
          perBone[static_cast<std::size_t>(index[static_cast<std::size_t>(slot)])].push_back({k, 0, 0, nullptr, trackOf(p.to, p.toSlots, slot)});
  }
  plan.bones.clear();
  plan.rests.clear();
  plan.slots.clear();
  plan.steps.clear();
  plan.lines.clear();
  for (std::size_t i = 0; i < touched_.size(); ++i) {
    if (perBone[i].size() > 0xffff) return;  // never so many layers; posed layer by layer then
    PlannedBone pb;
    const int slot = touched_[i];
    const BoneBinding& b = bones_[static_cast<std::size_t>(slot)];
    pb.live = b.live;
    pb.seenAt = 0;
    pb.first = static_cast<std::uint32_t>(plan.steps.size());
    pb.count = static_cast<std::uint16_t>(perBone[i].size());
    // A track of one key gives that key at any time; at full weight and with no fade each step
    // sets the bone to its track's sample outright, so the last step's key is the pose.
    pb.held = true;
    for (const PoseStep& st : perBone[i]) {
      const LayerPose& p = poses_[st.pose];
      pb.held = pb.held && st.from && st.from->keys.size() <= 1 && !p.fading && p.weight >= 1;
      plan.steps.push_back(st);
    }
    // The bone's last write as its binding knows it; a held bone poses to the same bits each
    // time, so the one question is whether the last write gave them.
    pb.known = b.writtenKnown && (!pb.held || sameBits(b.written, b.raw));
    plan.bones.push_back(pb);
    plan.rests.push_back({pb.held ? b.raw : b.rest, b.restStored, b.written, b.writtenStored});
    plan.slots.push_back(slot);
  }
  // What a pose by the plan reads, line by line: the plan itself, the layers' poses it blends
  // and compares, the rest of each bone posed anew, and each bone's transform, where two lines
  // from its start reach its local pose wherever the object falls.
  auto lines = [&plan](const void* at, std::size_t bytes) {
    if (bytes == 0) return;
    const auto first = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63};
    const auto last = (reinterpret_cast<std::uintptr_t>(at) + bytes - 1) & ~std::uintptr_t{63};
    for (std::uintptr_t line = first; line <= last; line += 64) {
      const char* c = reinterpret_cast<const char*>(line);
      if (plan.lines.empty() || plan.lines.back() != c) plan.lines.push_back(c);
    }
  };
  lines(plan.bones.data(), plan.bones.size() * sizeof(PlannedBone));
  lines(plan.steps.data(), plan.steps.size() * sizeof(PoseStep));
  lines(poses_.data(), poses_.size() * sizeof(LayerPose));
  lines(plan.shape.data(), plan.shape.size() * sizeof(LayerPose));
  for (std::size_t i = 0; i < plan.bones.size(); ++i)
    if (!plan.bones[i].held) lines(&plan.rests[i], sizeof(PlannedRest));
  // Each layer's clips, looked up again each frame (the states may move on, the clips stay).
  for (std::size_t l = 0; l < layers_.size() && l < stateClips_.size(); ++l)
    for (int state : {layers_[l].current.state, layers_[l].next.state})
      if (state >= 0 && static_cast<std::size_t>(state) < stateClips_[l].size()) lines(&stateClips_[l][static_cast<std::size_t>(state)], sizeof(StateClip));
  // A held bone seen unchanged reads the transform's change stamp alone, at its very start;
  // any other bone reads and writes its local pose too, which two lines from its start reach
  // wherever the object falls.
  for (const PlannedBone& pb : plan.bones) {
    const char* t = reinterpret_cast<const char*>(pb.live);
    if (pb.held) plan.lines.push_back(t);
    else plan.lines.insert(plan.lines.end(), {t, t + 64});
  }
  plan.valid = true;
  plan.holdsWrites = true;
}

// A bone's pose by the plan comes out of the same steps on the same values as by the bindings:
// the rest and the held pose are the binding's own, copied when the plan was made (a bone's
// rest changes only when it is found anew, which no plan outlives), and each write is skipped
// or made on the same test, with the last write's values kept here instead of there.
void Animator::posePlanned() {
  PosePlan& plan = plan_;
  const LayerPose* poses = poses_.data();
  PoseStep* steps = plan.steps.data();
  bool noted = false;  // a held bone's stamp was kept this pose
  for (std::size_t i = 0, n = plan.bones.size(); i < n; ++i) {
    PlannedBone& pb = plan.bones[i];
    PlannedRest& r = plan.rests[i];
    if (pb.held) {
      // Seen holding the last write's bits, and not changed since: the test below would pass.
      if (pb.seenAt != 0 && pb.live->ownChangeStamp() == pb.seenAt) continue;
      if (!(pb.known && sameBits(pb.live->localRotation(), r.writtenStored))) {
        pb.live->setLocalRotation(r.pose);
        r.writtenStored = pb.live->localRotation();
        pb.known = true;
      }
      pb.seenAt = pb.live->ownChangeStamp();
      noted = true;
      continue;
    }
    BonePose b{r.pose, r.restStored, true};
    for (std::uint32_t k = pb.first, end = pb.first + pb.count; k < end; ++k) {
      PoseStep& st = steps[k];
      blend(b, poses[st.pose], st.from, st.to, st.fromKey, st.toKey);
    }
    if (pb.known && sameBits(b.raw, r.written) && sameBits(pb.live->localRotation(), r.writtenStored)) continue;
    pb.live->setLocalRotation(b.raw);
    r.written = b.raw;
    r.writtenStored = pb.live->localRotation();
    pb.known = true;
  }
  // Changes between two readings of the clock share a stamp: one reading after the stamps were
  // kept makes any later change stamp them later. Until then only this pose wrote, and it
  // writes each bone once, none after its stamp was kept. A reading only makes the clock count
  // finer, which every reader of it allows for.
  if (noted) plan.bones.front().live->clockReading();
}

// Back to the bindings, before a pose made without the plan: the last writes the plan kept.
void Animator::returnPlanWrites() {
  PosePlan& plan = plan_;
  if (!plan.holdsWrites) return;
  plan.holdsWrites = false;
  for (std::size_t i = 0; i < plan.bones.size(); ++i) {
    const PlannedBone& pb = plan.bones[i];
    BoneBinding& b = bones_[static_cast<std::size_t>(plan.slots[i])];
    // A held bone not known to the plan was not written since it was made: its binding holds.
    if (pb.held && !pb.known) continue;
    b.written = pb.held ? plan.rests[i].pose : plan.rests[i].written;
    b.writtenStored = plan.rests[i].writtenStored;
    b.writtenKnown = pb.known;
  }
}

void Animator::applyPoses() {
  if (!library_) return;
  if (clipsBound_ != library_->size()) {
    // Clips were added: the library's clips may have moved.
    clipBindings_.clear();
    stateClips_.clear();
    plan_.valid = false;
    clipsBound_ = library_->size();
  }
  auto clipTime = [&](int layer, const Playhead& p, const BoneClip& clip) -> float {
    const auto& s = controller_->layers()[layer].states[p.state];
    double t = p.time / s.length * clip.length;
    if (s.loop) t = loopRemainder(t, clip.length);  // fmod, exactly, in fewer steps
    return static_cast<float>(std::min(t, static_cast<double>(clip.length)));
  };
  poses_.clear();
  touched_.clear();
  destroyedSeen_ = engine().destroyedObjectCount();
  if (++poseStamp_ == 0) {
    for (auto& b : bones_) b.resolvedAt = b.touchedAt = 0;
    poseStamp_ = 1;
  }
  for (int l = 0; l < layerCount(); ++l) {
    const LayerRun& r = layers_[l];
    LayerPose p{l == 0 ? 1.0f : r.weight, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, r.next.state >= 0};
    if (p.weight <= 0) continue;
    const StateClip& from = stateClip(l, r.current.state);
    p.from = from.clip;
    p.fromSlots = from.binding;
    if (p.from) p.fromTime = clipTime(l, r.current, *p.from);
    if (p.fading) {
      const StateClip& to = stateClip(l, r.next.state);
      p.to = to.clip;
      p.toSlots = to.binding;
      if (p.to) p.toTime = clipTime(l, r.next, *p.to);
      p.fade = transitionProgress(l);
    }
    if (!p.from && !p.to) continue;
    poses_.push_back(p);
  }
  if (planFits()) {
    posePlanned();
    return;
  }
  returnPlanWrites();
  auto touch = [&](const BoneClip* clip, const ClipBinding* cb) {
    if (!clip) return;
    for (int slot : cb->trackSlots) {
      BoneBinding& b = bones_[static_cast<std::size_t>(slot)];
      if (b.touchedAt != poseStamp_ && liveBone(slot)) {
        b.touchedAt = poseStamp_;
        touched_.push_back(slot);
      }
    }
  };
  for (const LayerPose& p : poses_) {
    touch(p.from, p.fromSlots);
    touch(p.to, p.toSlots);
  }
  // Each frame builds the pose up from rest, so a bone a layer stops driving (its fade ends or
  // its weight drops) lands on what lies beneath instead of keeping last frame's rotation. The
  // pose is built beside the bones and each bone set once at the end: every step keeps what
  // setting the transform at that step would have kept, so the result is the same bits.
  for (int slot : touched_) {
    BoneBinding& b = bones_[static_cast<std::size_t>(slot)];
    b.raw = b.rest;
    b.stored = b.restStored;
    b.storedKnown = true;
  }
  for (const LayerPose& p : poses_) {
    if (p.from)
      for (int slot : p.fromSlots->trackSlots) poseBone(p, slot);
    if (p.to)
      for (int slot : p.toSlots->trackSlots)
        if (!trackOf(p.from, p.fromSlots, slot)) poseBone(p, slot);
  }
  // Bones the last pose set that no clip drives now go back to rest.
  for (int slot : posed_) {
    if (!liveBone(slot)) continue;
    BoneBinding& b = bones_[static_cast<std::size_t>(slot)];
    if (b.touchedAt != poseStamp_) b.live->setLocalRotation(b.rest);
  }
  for (int slot : touched_) writePose(bones_[static_cast<std::size_t>(slot)]);
  makePlan();
  // The next plan-made pose sets the same bones as this one, so `posed_` holds for it as well.
  posed_.swap(touched_);
}

// ---- lifecycle -----------------------------------------------------------------------------

void Animator::onEnable() {
  if (auto* s = AnimationSystem::of(engine())) {
    s->add(this);
    registered_ = true;
  }
}

void Animator::onDisable() {
  if (registered_)
    if (auto* s = engine().system<AnimationSystem>()) s->remove(this);
  registered_ = false;
  if (!keepStateOnDisable_) rebind();
}

}  // namespace hv
