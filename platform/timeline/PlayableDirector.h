#pragma once
// Plays a timeline asset: its playhead moves by the frame's time while playing, and every
// signal the playhead passes is sent once, in time order across tracks.
//
// Passing, exactly: a step from time a to time b sends the signals with a < t <= b; the first
// step after the director was created or stopped also sends those at a itself, so a signal at 0
// fires. setTime() jumps without sending anything and the time it lands on counts as reached:
// a cutscene that seeks to a frame and shows that frame's line by itself does not get the line
// twice, and playing on sends the signals after it. advanceTo() is the other seek: it moves
// forward sending every signal on the way, as if the time had played.
//
// A handler may pause, stop, seek or restart the director: the signals after it in the same
// step are then not sent (a pause holds the playhead at the signal that paused it, so they
// follow when play resumes). At the end: Hold keeps playing at the last frame, Loop starts
// again at 0, None stops (time back to 0) and tells the stopped listeners.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/timeline/TimelineAsset.h"

namespace hv {

enum class DirectorState { Stopped, Playing, Paused };
enum class DirectorWrapMode { Hold, Loop, None };
enum class DirectorUpdateMode { GameTime, UnscaledGameTime, Manual };

class PlayableDirector : public Component {
 public:
  void setAsset(std::shared_ptr<const TimelineAsset> a);
  bool loadAsset(const std::string& resourcePath);  // "Timelines/LibraryPartOne"
  const std::shared_ptr<const TimelineAsset>& asset() const { return asset_; }
  // The object that receives a track's signals instead of the one its data names.
  void setBinding(std::string_view track, GameObject* obj);

  void play();
  void pause();
  void resume() { play(); }
  void stop();
  DirectorState state() const { return state_; }
  bool isPlaying() const { return state_ == DirectorState::Playing; }

  double time() const { return time_; }
  void setTime(double t);
  void advanceTo(double t);
  double duration() const { return asset_ ? asset_->duration() : 0.0; }

  DirectorWrapMode wrapMode() const { return wrap_; }
  void setWrapMode(DirectorWrapMode m) { wrap_ = m; }
  DirectorUpdateMode updateMode() const { return updateMode_; }
  void setUpdateMode(DirectorUpdateMode m) { updateMode_ = m; }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool p) { playOnAwake_ = p; }
  void addStoppedListener(std::function<void(PlayableDirector&)> fn) { stopped_.push_back(std::move(fn)); }

  // Moves a playing director by `dt` seconds whatever its update mode (Manual directors are
  // driven only by this).
  void tick(double dt);
  // One frame; the timeline system calls it with the frame's scaled and real times.
  void advance(float scaledDt, float unscaledDt);

  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  // Sends the signals passed from `from` to `to`; false when a handler took the playhead.
  bool pass(double from, double to, bool includeFrom);
  void send(const TimelineTrack& track, const TimelineSignal& s);
  void finishStop();

  std::shared_ptr<const TimelineAsset> asset_;
  std::unordered_map<std::string, Ref<GameObject>> bindings_;
  std::vector<std::function<void(PlayableDirector&)>> stopped_;
  DirectorState state_ = DirectorState::Stopped;
  DirectorWrapMode wrap_ = DirectorWrapMode::Hold;
  DirectorUpdateMode updateMode_ = DirectorUpdateMode::GameTime;
  double time_ = 0;
  bool fresh_ = true;  // the start time still counts as not yet passed
  bool playOnAwake_ = false;
  bool registered_ = false;
  std::uint64_t generation_ = 0;  // bumped by every call that takes the playhead
};

}  // namespace hv
