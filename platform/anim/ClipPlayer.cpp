/*
 * Plays one clip at a time, held as an index into clips_. play picks the clip and bind resolves
 * its curves into bindings_, which hold pointers into clips_, so addClip rebinds whenever it
 * changes the list during playback. Each advance moves time_, collects the events passed, applies
 * the curves and sends the events last, when handlers may freely change the player.
 */
#include "platform/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <map>

#include "platform/anim/AnimatableProperty.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace hv {

void ClipPlayer::addClip(AnimationClip clip) {
  clip.finish();
  if (int i = indexOf(clip.name); i >= 0) {
    // These bindings point at the curves about to be overwritten, so they go first and are rebuilt
    // from the new clip. The playhead stays where it was.
    if (i == playing_) bindings_.clear();
    clips_[i] = std::move(clip);
    if (i == playing_) bind(i, bindings_);
    return;
  }
  if (defaultClip_.empty()) defaultClip_ = clip.name;
  // Bindings point into clips_; growing it moves them.
  std::string playingName = playingClip();
  clips_.push_back(std::move(clip));
  if (playing_ >= 0) {
    playing_ = indexOf(playingName);
    // Binding again also takes the current Euler angles as the base for axes without a curve.
    bind(playing_, bindings_);
  }
}

namespace {

// The clips of an asset, or why it is refused.
std::optional<std::vector<AnimationClip>> parseClips(const nlohmann::json& j, std::string& error) {
  std::vector<AnimationClip> parsed;
  if (j.is_object() && j.contains("clips")) {
    if (!j["clips"].is_array()) {
      error = "\"clips\" is not an array";
      return std::nullopt;
    }
    for (const auto& cj : j["clips"]) {
      auto c = AnimationClip::fromJson(cj, &error);
      if (!c) return std::nullopt;
      parsed.push_back(std::move(*c));
    }
  } else {
    auto c = AnimationClip::fromJson(j, &error);
    if (!c) return std::nullopt;
    parsed.push_back(std::move(*c));
  }
  if (j.is_object() && j.contains("defaultClip")) {
    const auto& d = j["defaultClip"];
    // The default has to be among the clips of this same asset; a clip the player already holds
    // does not count.
    bool known = d.is_string() && std::any_of(parsed.begin(), parsed.end(), [&](auto& c) { return c.name == d.get<std::string>(); });
    if (!known) {
      error = fmt::format("the default clip {} is not one of its clips", d.dump());
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace

// Expects clips that parseClips has accepted. An explicit default replaces the one already set,
// while without it addClip picks the first clip only if there was no default.
void ClipPlayer::takeClips(std::vector<AnimationClip> parsed, const nlohmann::json& j) {
  for (auto& c : parsed) addClip(std::move(c));
  if (j.is_object() && j.contains("defaultClip") && j["defaultClip"].is_string()) defaultClip_ = j["defaultClip"].get<std::string>();
}

bool ClipPlayer::loadClips(const nlohmann::json& j) {
  std::string error;
  auto parsed = parseClips(j, error);
  if (!parsed) {
    Log::error("clips of '{}': {}", gameObject().name(), error);
    return false;
  }
  takeClips(std::move(*parsed), j);
  return true;
}

bool ClipPlayer::loadClips(const std::string& resourcePath) {
  auto& resources = engine().resources();
  auto j = resources.loadJson(resourcePath);
  if (!j) return false;
  std::string error;
  auto parsed = parseClips(*j, error);
  if (!parsed) {
    resources.refuse(resourcePath, "clips: " + error);
    return false;
  }
  takeClips(std::move(*parsed), *j);
  return true;
}

// Returns -1 for an unknown name. Names are unique because addClip replaces a clip of the same
// name.
int ClipPlayer::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into clips_, so it must not be kept across an addClip.
const AnimationClip* ClipPlayer::clip(std::string_view name) const {
  int i = indexOf(name);
  return i >= 0 ? &clips_[i] : nullptr;
}

float ClipPlayer::clipLength(std::string_view name) const {
  const AnimationClip* c = clip(name);
  return c ? c->length : 0.0f;
}

bool ClipPlayer::play() {
  if (defaultClip_.empty()) {
    Log::warning("clip player on '{}' has no default clip", gameObject().name());
    return false;
  }
  return play(defaultClip_);
}

bool ClipPlayer::play(std::string_view name) {
  int i = indexOf(name);
  if (i < 0) {
    Log::warning("clip player on '{}' has no clip '{}'", gameObject().name(), name);
    return false;
  }
  // A Once clip that has ended left playing_ at -1, so it gets past this check and starts again
  // from 0.
  if (i == playing_) return true;
  playing_ = i;
  time_ = 0;
  // Stays true until the first advance or setTime, so collectPassedEvents can tell the first step
  // of a play from later ones.
  fresh_ = true;
  bind(i, bindings_);
  return true;
}

// The pose is not put back: objects keep the values last applied.
void ClipPlayer::stop() {
  playing_ = -1;
  time_ = 0;
  bindings_.clear();
}

void ClipPlayer::stop(std::string_view name) {
  if (isPlaying(name)) stop();
}

bool ClipPlayer::isPlaying(std::string_view name) const { return playing_ >= 0 && clips_[playing_].name == name; }

const std::string& ClipPlayer::playingClip() const {
  static const std::string none;
  return playing_ >= 0 ? clips_[playing_].name : none;
}

void ClipPlayer::setTime(float seconds) {
  if (playing_ < 0) return;
  // There is no upper bound here, since advance wraps or caps the time. The curves are applied at
  // the next advance, not now.
  time_ = std::max(0.0f, seconds);
  fresh_ = false;
}

void ClipPlayer::bind(int clipIndex, std::vector<Binding>& out) const {
  out.clear();
  if (clipIndex < 0) return;
  for (const auto& c : clips_[clipIndex].curves) {
    Binding b;
    b.curve = &c;
    Transform* t = c.path.empty() ? &transform() : transform().find(c.path);
    if (!t) {
      Log::warning("clip '{}' on '{}': no child '{}'", clips_[clipIndex].name, gameObject().name(), c.path);
      // Only this curve is dropped; the rest of the clip still plays.
      continue;
    }
    b.target = t->gameObject().ref();
    const std::string& p = c.property;
    // Accepts exactly the prefix, a dot and one axis letter: "localPosition.y" gives 1, while
    // "localPosition" or "localPosition.w" gives -1 and is then looked up as a component property.
    auto axisOf = [&](std::string_view prefix) {
      if (p.size() != prefix.size() + 2 || p.compare(0, prefix.size(), prefix) != 0 || p[prefix.size()] != '.') return -1;
      char a = p.back();
      return a == 'x' ? 0 : a == 'y' ? 1 : a == 'z' ? 2 : -1;
    };
    if ((b.axis = axisOf("localPosition")) >= 0) b.channel = Channel::Position;
    else if ((b.axis = axisOf("localEulerAngles")) >= 0) b.channel = Channel::Euler;
    else if ((b.axis = axisOf("localScale")) >= 0) b.channel = Channel::Scale;
    else {
      b.axis = 0;
      Component* comp = findAnimatableComponent(t->gameObject(), p);
      if (!comp) {
        Log::warning("clip '{}' on '{}': nothing exposes '{}' on '{}'", clips_[clipIndex].name, gameObject().name(), p, t->gameObject().name());
        continue;
      }
      b.component = comp->self<Component>();
    }
    // Turns keep the un-animated axes of the pose at the start.
    b.baseEuler = t->localEulerAngles();
    out.push_back(std::move(b));
  }
}

void ClipPlayer::apply(const std::vector<Binding>& bindings, float t) const {
  struct Pose {
    Vec3 pos, euler, scale;
    bool pos_ = false, euler_ = false, scale_ = false;
  };
  // Each axis is a curve of its own, so the axes are gathered per object and every transform value
  // is set once, complete.
  std::map<GameObject*, Pose> poses;
  auto set = [](Vec3& v, int axis, float x) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = x; };
  for (const auto& b : bindings) {
    float v = b.curve->curve.evaluate(t);
    if (b.channel == Channel::Property) {
      Component* c = b.component.live();
      if (!c) continue;
      setAnimatableValue(*c, b.curve->property, v);
      continue;
    }
    GameObject* g = b.target.live();
    if (!g) continue;
    auto [it, fresh] = poses.try_emplace(g);
    Pose& pose = it->second;
    if (fresh) {
      pose.pos = g->transform().localPosition();
      pose.scale = g->transform().localScale();
      // Angles read back from a rotation can come out as a different triple for the same turn,
      // which would make the axes without a curve jump. The angles taken in bind stay steady.
      pose.euler = b.baseEuler;
    }
    if (b.channel == Channel::Position) set(pose.pos, b.axis, v), pose.pos_ = true;
    if (b.channel == Channel::Euler) set(pose.euler, b.axis, v), pose.euler_ = true;
    if (b.channel == Channel::Scale) set(pose.scale, b.axis, v), pose.scale_ = true;
  }
  for (auto& [g, pose] : poses) {
    if (pose.pos_) g->transform().setLocalPosition(pose.pos);
    if (pose.euler_) g->transform().setLocalEulerAngles(pose.euler);
    if (pose.scale_) g->transform().setLocalScale(pose.scale);
  }
}

void ClipPlayer::sample(std::string_view name, float seconds) {
  int i = indexOf(name);
  if (i < 0) return;
  // Separate bindings leave the playing clip and its playhead alone. The time goes to the curves
  // as given, neither wrapped nor capped.
  std::vector<Binding> b;
  bind(i, b);
  apply(b, seconds);
}

void ClipPlayer::advance(float scaledDt, float unscaledDt) {
  if (playing_ < 0 || !isActiveAndEnabled()) return;
  double dt = static_cast<double>(unscaled_ ? unscaledDt : scaledDt) * speed_;
  // Written this way round to reject NaN too. A step of 0 goes on and applies the pose again.
  if (!(dt >= 0)) return;
  const AnimationClip& c = clips_[playing_];
  double from = time_, to = time_ + dt;
  bool ends = false;
  std::vector<const AnimationEvent*> passed;
  float at = 0;
  if (c.wrap == ClipWrapMode::Loop && c.length > 0) {
    collectPassedEvents(c.events, c.length, true, from, to, fresh_, passed);
    // time_ runs on across loops and only the sampling time wraps: with length 2, a step from 1.9
    // to 2.2 samples at 0.2, and the events see the unwrapped range.
    at = static_cast<float>(std::fmod(to, static_cast<double>(c.length)));
  } else {
    double capped = std::min(to, static_cast<double>(c.length));
    // time_ also runs past the end of a clip that does not loop. With length 2, a step from 1.9 to
    // 2.4 collects up to 2, and the next one starts at 2.4 and collects nothing.
    if (from <= c.length) collectPassedEvents(c.events, c.length, false, from, capped, fresh_, passed);
    at = static_cast<float>(capped);
    ends = c.wrap == ClipWrapMode::Once && to >= c.length;
  }
  time_ = to;
  fresh_ = false;
  apply(bindings_, at);

  std::vector<AnimationEvent> due;
  // Copied because a handler may replace or add clips, which would leave pointers into the old
  // events dangling.
  for (auto* e : passed) due.push_back(*e);
  if (ends) stop();
  auto obj = gameObject().ref();
  for (const auto& e : due) {
    // A handler may destroy the object and this player with it, so the loop uses only locals and
    // checks before each send.
    if (!obj.alive()) return;
    obj->sendMessage(e.function, e.arg);
  }
}

void ClipPlayer::onEnable() {
  if (auto* s = AnimationSystem::of(engine())) {
    s->add(this);
    registered_ = true;
  }
  if (playAutomatically_ && !defaultClip_.empty()) {
    // Without the stop, play would return early for a default clip that is still selected, and it
    // would not restart from 0.
    stop();
    play();
  }
}

// playing_ and time_ are kept, so a clip interrupted here goes on from the same time when enabled
// again, unless playAutomatically_ restarts the default.
void ClipPlayer::onDisable() {
  if (registered_)
    if (auto* s = engine().system<AnimationSystem>()) s->remove(this);
  registered_ = false;
}

}  // namespace hv
