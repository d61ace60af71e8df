#pragma once
// A cutscene's sequence: tracks of signals at times. A signal names a method (sent through
// GameObject::sendMessage) and/or a signal asset (answered by the SignalReceiver reactions),
// and the object that receives it: the signal's own receiver name, else its track's, else the
// object the director is bound to.
//
// JSON shape (content/data/Timelines/<Name>.json):
// {"duration": 70.0,
//  "tracks": [ {"name": "Lines", "receiver": "LibraryCutscene", "muted": false,
//               "signals": [ {"time": 34.38, "method": "ShowDialogueText", "signal": "",
//                             "receiver": "", "string": "", "float": 0, "int": 0} ]} ]}
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace hv {

class Resources;

struct TimelineSignal {
  double time = 0;
  std::string method;    // sent by name; may be empty when `signal` is set
  std::string signal;    // a signal asset name for SignalReceiver reactions; may be empty
  std::string receiver;  // object name; empty: the track's receiver
  MessageArg arg;
};

struct TimelineTrack {
  std::string name;
  std::string receiver;  // object name; empty: the director's object (or the track's binding)
  bool muted = false;
  std::vector<TimelineSignal> signals;  // sorted by time
};

class TimelineAsset {
 public:
  static std::shared_ptr<const TimelineAsset> fromJson(const nlohmann::json& j, std::string name, std::string* error = nullptr);
  static std::shared_ptr<const TimelineAsset> load(Resources& resources, const std::string& path);

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  // The declared duration, or the last signal's time when that is later.
  double duration() const;
  void setDuration(double d) { duration_ = d < 0 ? 0 : d; }
  const std::vector<TimelineTrack>& tracks() const { return tracks_; }
  // Built in code: the signals are sorted on the way in.
  void addTrack(TimelineTrack t);

 private:
  std::string name_;
  double duration_ = 0;
  std::vector<TimelineTrack> tracks_;
};

}  // namespace hv
