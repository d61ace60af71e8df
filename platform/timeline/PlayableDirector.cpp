/*
 * Turns elapsed time into signals sent to objects. The timeline system calls advance, which picks
 * the clock and calls tick; tick cuts the step at the timeline's end, pass collects and orders the
 * signals due, and send delivers each one. Handlers may call back into the director at any point,
 * so calls that take the playhead raise generation_, and pass stops once it sees a new value. Only
 * an uninterrupted pass lets its caller move time_ to the end of the step.
 */
#include "platform/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/timeline/SignalReceiver.h"
#include "platform/timeline/TimelineSystem.h"

namespace hv {

// The state is left alone, so a playing director carries on with the new asset from 0.
void PlayableDirector::setAsset(std::shared_ptr<const TimelineAsset> a) {
  asset_ = std::move(a);
  time_ = 0;
  fresh_ = true;
  generation_++;
}

bool PlayableDirector::loadAsset(const std::string& resourcePath) {
  auto a = TimelineAsset::load(engine().resources(), resourcePath);
  if (!a) return false;
  setAsset(std::move(a));
  return true;
}

void PlayableDirector::setBinding(std::string_view track, GameObject* obj) {
  // A null object still leaves an entry, and send then stops at it instead of going on to the
  // track's receiver.
  bindings_[std::string(track)] = obj ? obj->ref() : Ref<GameObject>();
}

void PlayableDirector::play() {
  if (!asset_) {
    Log::warning("director on '{}' has no timeline to play", gameObject().name());
    return;
  }
  // Returns before the generation changes, so a handler calling play() on a playing director
  // doesn't cut the current step short.
  if (state_ == DirectorState::Playing) return;
  state_ = DirectorState::Playing;
  generation_++;
}

void PlayableDirector::pause() {
  if (state_ == DirectorState::Stopped) return;
  state_ = DirectorState::Paused;
  generation_++;
}

void PlayableDirector::stop() {
  if (state_ == DirectorState::Stopped) {
    time_ = 0;
    fresh_ = true;
    return;
  }
  finishStop();
}

void PlayableDirector::finishStop() {
  state_ = DirectorState::Stopped;
  time_ = 0;
  fresh_ = true;
  generation_++;
  // The state is reset first, so a listener may call play() and start from 0. The copy lets
  // listeners add others during the loop, and the ref notices when one destroys the director.
  auto listeners = stopped_;
  auto me = self<PlayableDirector>();
  for (auto& fn : listeners) {
    if (!me.alive()) return;
    fn(*this);
  }
}

void PlayableDirector::setTime(double t) {
  time_ = std::isfinite(t) ? std::max(0.0, t) : 0.0;
  fresh_ = false;
  generation_++;
}

void PlayableDirector::advanceTo(double t) {
  if (!std::isfinite(t)) return;
  t = std::max(0.0, t);
  // Going back sends nothing; it is a plain jump.
  if (t < time_) {
    setTime(t);
    return;
  }
  double from = time_;
  bool inclusive = fresh_;
  fresh_ = false;
  generation_++;
  if (pass(from, t, inclusive)) time_ = t;
}

// The first source that applies decides: the signal's receiver, the track's binding, the track's
// receiver, then the director's own object. A name that finds no object ends in the warning, not
// in the next source.
void PlayableDirector::send(const TimelineTrack& track, const TimelineSignal& s) {
  GameObject* target = nullptr;
  if (!s.receiver.empty()) {
    target = engine().find(s.receiver);
  } else if (auto it = bindings_.find(track.name); it != bindings_.end()) {
    target = it->second.live();
  } else if (!track.receiver.empty()) {
    target = engine().find(track.receiver);
  } else {
    target = &gameObject();
  }
  const std::string& what = s.method.empty() ? s.signal : s.method;
  if (!target) {
    Log::warning("timeline '{}': no receiver for '{}' at {:.3f}", asset_->name(), what, s.time);
    return;
  }
  bool answered = false;
  auto targetRef = target->ref();
  // The invoke stands left of the || so every receiver on the object runs, even after one has
  // answered.
  if (!s.signal.empty())
    for (SignalReceiver* r : target->getComponents<SignalReceiver>()) answered = r->invoke(s.signal) || answered;
  if (!s.method.empty() && targetRef.alive()) answered = target->sendMessage(s.method, s.arg) || answered;
  if (!answered) Log::warning("timeline '{}': '{}' does not answer '{}' at {:.3f}", asset_->name(), target->name(), what, s.time);
}

bool PlayableDirector::pass(double from, double to, bool includeFrom) {
  if (!asset_) return true;
  struct Due {
    const TimelineTrack* track;
    const TimelineSignal* signal;
  };
  std::vector<Due> due;
  for (const auto& track : asset_->tracks()) {
    if (track.muted) continue;
    for (const auto& s : track.signals)
      if ((includeFrom ? s.time >= from : s.time > from) && s.time <= to) due.push_back({&track, &s});
  }
  // Stable, so signals at the same time keep the order of their tracks.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.signal->time < b.signal->time; });
  // Keeps the asset alive even if a handler swaps it.
  auto keepAsset = asset_;
  auto me = self<PlayableDirector>();
  std::uint64_t gen = generation_;
  for (const auto& d : due) {
    // The handler sees the signal's own time, and a pause leaves the playhead there.
    time_ = d.signal->time;
    send(*d.track, *d.signal);
    if (!me.alive()) return false;
    if (generation_ != gen) return false;
  }
  return true;
}

void PlayableDirector::tick(double dt) {
  // Written as a negation so that a NaN step is refused too.
  if (state_ != DirectorState::Playing || !asset_ || !(dt >= 0)) return;
  double d = duration();
  double from = time_, to = time_ + dt;
  bool inclusive = fresh_;
  fresh_ = false;
  if (to < d) {
    if (pass(from, to, inclusive)) time_ = to;
    return;
  }
  // With a duration of 10, a step from 9.75 to 10.25 first sends what lies up to 10. Loop then
  // goes on from 0 to 0.25, while Hold stays at 10, where later ticks find nothing new.
  if (!pass(from, d, inclusive)) return;
  switch (wrap_) {
    case DirectorWrapMode::Hold:
      time_ = d;
      return;
    case DirectorWrapMode::None:
      finishStop();
      return;
    case DirectorWrapMode::Loop: {
      // A zero length would make the fmod below NaN.
      if (d <= 0) {
        time_ = 0;
        return;
      }
      // Whole extra rounds are dropped: 23 seconds past the end of a 10 second loop leave a rest
      // of 3.
      double rest = std::fmod(to - d, d);
      std::uint64_t gen = generation_;
      time_ = 0;
      if (pass(0, rest, true) && generation_ == gen) time_ = rest;
      return;
    }
  }
}

void PlayableDirector::advance(float scaledDt, float unscaledDt) {
  if (!isActiveAndEnabled()) return;
  if (updateMode_ == DirectorUpdateMode::Manual) return;
  tick(updateMode_ == DirectorUpdateMode::UnscaledGameTime ? unscaledDt : scaledDt);
}

void PlayableDirector::start() {
  if (playOnAwake_ && asset_ && state_ == DirectorState::Stopped) play();
}

void PlayableDirector::onEnable() {
  if (auto* s = TimelineSystem::of(engine())) {
    s->add(this);
    registered_ = true;
  }
}

void PlayableDirector::onDisable() {
  // Looks the system up without creating one, unlike onEnable.
  if (registered_)
    if (auto* s = engine().system<TimelineSystem>()) s->remove(this);
  registered_ = false;
}

}  // namespace hv
