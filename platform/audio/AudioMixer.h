#pragma once
// A mixer: a tree of groups under "Master", each with a volume in decibels, and parameters
// exposed by name that set a group's volume ("MusicVolume", "SFXVolume", "MasterVolume").
// A source sent to a group plays at the product of the gains of that group and its parents.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

class AudioMixer;

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent) : name_(std::move(name)), parent_(std::move(parent)) {}
  const std::string& name() const { return name_; }
  AudioMixerGroup* parent() const { return parent_.get(); }
  float volumeDb() const { return volumeDb_; }
  // Linear gain of this group and all its parents; 0 at or below the floor.
  float gain() const;

 private:
  friend class AudioMixer;
  std::string name_;
  std::shared_ptr<AudioMixerGroup> parent_;  // parents live as long as their children are used
  float volumeDb_ = 0;
};

class AudioMixer {
 public:
  // Volumes are held between these; the floor is silence (20 log10 of a slider at 0 is minus
  // infinity and lands here).
  static constexpr float kMinDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;

  explicit AudioMixer(std::string name = "Mixer");
  const std::string& name() const { return name_; }

  const std::shared_ptr<AudioMixerGroup>& master() const { return groups_.front(); }
  // A new group under `parent` (the master when null); an existing group of that name is
  // returned as it is.
  std::shared_ptr<AudioMixerGroup> addGroup(const std::string& name, const std::shared_ptr<AudioMixerGroup>& parent = nullptr);
  std::shared_ptr<AudioMixerGroup> findGroup(std::string_view name) const;
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  // Exposes the volume of `group` (one of this mixer's) as `parameter`; false when the name is
  // taken by another group or the group is not ours.
  bool exposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group);
  // Sets an exposed parameter in decibels (clamped to the range above). False, with a warning,
  // for an unknown parameter or a NaN, which leave every volume as it was.
  bool setFloat(std::string_view parameter, float decibels);
  bool getFloat(std::string_view parameter, float& decibels) const;
  std::vector<std::string> exposedParameters() const;

  // A mixer with Master > Music and SFX > Voices, exposing "MasterVolume", "MusicVolume",
  // "SFXVolume", "VoicesVolume".
  static std::shared_ptr<AudioMixer> makeDefault(std::string name = "GameMixer");

  static float dbToLinear(float db);
  static float linearToDb(float linear);

 private:
  struct Parameter {
    std::string name;
    std::shared_ptr<AudioMixerGroup> group;
  };
  const Parameter* find(std::string_view parameter) const;
  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::vector<Parameter> parameters_;
};

}  // namespace hv
