/*
 * Keeps a flat list of groups whose parent links form the tree, and a list of names bound to some
 * of them. setFloat finds the name and stores clamped decibels in the group; nothing is cached, so
 * gain() picks up the change the next time it is asked.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace hv {

// Multiplies linear gains up to the root. With Voices and SFX both at -6 dB and Master at 0, that
// is about 0.5 x 0.5 = 0.25; one group at the floor silences everything below it.
float AudioMixerGroup::gain() const {
  float g = 1.0f;
  for (const AudioMixerGroup* p = this; p; p = p->parent()) g *= AudioMixer::dbToLinear(p->volumeDb_);
  return g;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  // Master must be the first entry, because master() returns the front of the list.
  groups_.push_back(std::make_shared<AudioMixerGroup>("Master", nullptr));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::addGroup(const std::string& name, const std::shared_ptr<AudioMixerGroup>& parent) {
  // Names are unique within a mixer. For a name already there, the parent argument is ignored and
  // the group stays where it was.
  if (auto g = findGroup(name)) return g;
  auto p = parent ? parent : master();
  auto g = std::make_shared<AudioMixerGroup>(name, p);
  groups_.push_back(g);
  return g;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::findGroup(std::string_view name) const {
  for (const auto& g : groups_)
    if (g->name() == name) return g;
  return nullptr;
}

bool AudioMixer::exposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group) {
  if (!group || std::find(groups_.begin(), groups_.end(), group) == groups_.end()) return false;
  for (auto& p : parameters_)
    if (p.name == parameter) return p.group == group;
  parameters_.push_back({parameter, group});
  return true;
}

const AudioMixer::Parameter* AudioMixer::find(std::string_view parameter) const {
  for (const auto& p : parameters_)
    if (p.name == parameter) return &p;
  return nullptr;
}

bool AudioMixer::setFloat(std::string_view parameter, float decibels) {
  const Parameter* p = find(parameter);
  if (!p) {
    Log::warning("audio mixer '{}' exposes no parameter '{}'", name_, parameter);
    return false;
  }
  // NaN has to be caught here, since std::clamp would pass it on. Infinities are accepted and land
  // on the nearer limit.
  if (std::isnan(decibels)) {
    Log::warning("audio mixer '{}': '{}' set to NaN decibels; kept at {}", name_, parameter, p->group->volumeDb_);
    return false;
  }
  p->group->volumeDb_ = std::clamp(decibels, kMinDb, kMaxDb);
  return true;
}

bool AudioMixer::getFloat(std::string_view parameter, float& decibels) const {
  const Parameter* p = find(parameter);
  if (!p) return false;
  decibels = p->group->volumeDb_;
  return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
  std::vector<std::string> r;
  for (const auto& p : parameters_) r.push_back(p.name);
  return r;
}

std::shared_ptr<AudioMixer> AudioMixer::makeDefault(std::string name) {
  auto m = std::make_shared<AudioMixer>(std::move(name));
  auto music = m->addGroup("Music");
  auto sfx = m->addGroup("SFX");
  auto voices = m->addGroup("Voices", sfx);
  m->exposeVolume("MasterVolume", m->master());
  m->exposeVolume("MusicVolume", music);
  m->exposeVolume("SFXVolume", sfx);
  m->exposeVolume("VoicesVolume", voices);
  return m;
}

float AudioMixer::dbToLinear(float db) {
  // Written as a negated comparison so that NaN also gives 0. The floor itself is exact silence,
  // not the 0.0001 the formula would yield.
  if (!(db > kMinDb)) return 0.0f;
  return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

float AudioMixer::linearToDb(float linear) {
  // Zero, negative and NaN inputs go to the floor before the logarithm; 0.5 gives about -6 dB.
  if (!(linear > 0)) return kMinDb;
  return std::clamp(20.0f * std::log10(linear), kMinDb, kMaxDb);
}

}  // namespace hv
