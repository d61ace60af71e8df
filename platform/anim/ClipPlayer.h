#pragma once
// The simple clip player of interface objects and props: named clips that move, turn and scale
// the object and its children and drive the float properties their components expose (a canvas
// group's alpha, an image's colour or fill), with events at clip times.
//
// One clip plays at a time. play() of the clip already playing keeps its time; another clip
// starts from 0 and replaces it. Every frame (from the animation system) the playing clip moves
// by the frame's time times `speed`, its curves are applied, and the events passed are sent
// through GameObject::sendMessage on the player's object, each once per pass (an event at the
// very end of a "once" clip fires as it ends). A "once" clip ends holding its last values and
// stops playing before its final events are sent, so an end event may start the next clip.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {

class ClipPlayer : public Component {
 public:
  // ---- clips ---------------------------------------------------------------------------
  // A clip of the same name is replaced. The first clip added becomes the default.
  void addClip(AnimationClip clip);
  // {"defaultClip": "...", "clips": [ ...clips... ]} or one clip object; false, with the error
  // logged and nothing added, when any clip is broken.
  bool loadClips(const nlohmann::json& j);
  bool loadClips(const std::string& resourcePath);
  const AnimationClip* clip(std::string_view name) const;
  std::size_t clipCount() const { return clips_.size(); }
  void setDefaultClip(std::string name) { defaultClip_ = std::move(name); }
  const std::string& defaultClip() const { return defaultClip_; }
  float clipLength(std::string_view name) const;  // 0 for an unknown clip

  // ---- playback ------------------------------------------------------------------------
  bool play();                       // the default clip
  bool play(std::string_view name);  // false, with a warning, for an unknown clip
  void stop();
  void stop(std::string_view name);
  bool isPlaying() const { return playing_ >= 0; }
  bool isPlaying(std::string_view name) const;
  const std::string& playingClip() const;  // empty when none plays
  float time() const { return static_cast<float>(time_); }
  void setTime(float seconds);  // moves the playing clip's playhead without sending events
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s < 0 ? 0 : s; }
  bool unscaledTime() const { return unscaled_; }
  void setUnscaledTime(bool u) { unscaled_ = u; }
  // Plays the default clip each time the component is enabled.
  bool playAutomatically() const { return playAutomatically_; }
  void setPlayAutomatically(bool p) { playAutomatically_ = p; }
  // Applies the named clip's values at `seconds` at once, without playing it.
  void sample(std::string_view name, float seconds);

  // One frame; the animation system calls it with the frame's scaled and real times.
  void advance(float scaledDt, float unscaledDt);

  void onEnable() override;
  void onDisable() override;

 private:
  void takeClips(std::vector<AnimationClip> parsed, const nlohmann::json& j);
  enum class Channel { Property, Position, Euler, Scale };
  struct Binding {
    Channel channel = Channel::Property;
    int axis = 0;
    Ref<GameObject> target;
    Ref<Component> component;
    const ClipCurve* curve = nullptr;
    Vec3 baseEuler;
  };
  int indexOf(std::string_view name) const;
  void bind(int clip, std::vector<Binding>& out) const;
  void apply(const std::vector<Binding>& bindings, float t) const;

  std::vector<AnimationClip> clips_;
  std::string defaultClip_;
  int playing_ = -1;
  double time_ = 0;
  bool fresh_ = false;
  std::vector<Binding> bindings_;
  float speed_ = 1;
  bool unscaled_ = false;
  bool playAutomatically_ = false;
  bool registered_ = false;
};

}  // namespace hv
