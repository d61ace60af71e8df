/*
 * Builds a timeline from JSON and hands it out as a shared read-only asset. load fetches the
 * document and fromJson checks it while filling tracks, refusing the whole timeline at the first
 * bad entry. Tracks go in through addTrack, whose sorting duration() relies on.
 */
#include "platform/timeline/TimelineAsset.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/anim/AnimationEvent.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace hv {

// The last signal of each track is its latest because addTrack sorted them. A declared 5 with a
// signal at 7.5 gives 7.5; muted tracks count as well.
double TimelineAsset::duration() const {
  double d = duration_;
  for (const auto& t : tracks_)
    if (!t.signals.empty()) d = std::max(d, t.signals.back().time);
  return d;
}

void TimelineAsset::addTrack(TimelineTrack t) {
  // Signals with equal times keep the order they were written in.
  std::stable_sort(t.signals.begin(), t.signals.end(), [](auto& a, auto& b) { return a.time < b.time; });
  tracks_.push_back(std::move(t));
}

std::shared_ptr<const TimelineAsset> TimelineAsset::fromJson(const nlohmann::json& j, std::string name, std::string* error) {
  // Gives the null result and stores the reason, if the caller asked for one.
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // A missing key and a value of the wrong type both read as empty, so a numeric "method" counts
  // as no method.
  auto str = [](const nlohmann::json& o, const char* k) {
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto a = std::make_shared<TimelineAsset>();
  a->name_ = std::move(name);
  if (!j.is_object()) return fail("the timeline is not an object");
  // Without this key the declared length stays 0 and the last signal sets the duration.
  if (auto d = j.find("duration"); d != j.end()) {
    if (!d->is_number() || !std::isfinite(d->get<double>()) || d->get<double>() < 0) return fail("\"duration\" is not usable");
    a->duration_ = d->get<double>();
  }
  if (auto tr = j.find("tracks"); tr != j.end()) {
    if (!tr->is_array()) return fail("\"tracks\" is not an array");
    for (const auto& tj : *tr) {
      if (!tj.is_object()) return fail("a track is not an object");
      TimelineTrack t;
      t.name = str(tj, "name");
      t.receiver = str(tj, "receiver");
      t.muted = tj.contains("muted") && tj["muted"].is_boolean() && tj["muted"].get<bool>();
      if (tj.contains("signals")) {
        if (!tj["signals"].is_array()) return fail(fmt::format("track \"{}\": \"signals\" is not an array", t.name));
        for (const auto& sj : tj["signals"]) {
          if (!sj.is_object()) return fail(fmt::format("track \"{}\": a signal is not an object", t.name));
          TimelineSignal s;
          // contains() has to come first: operator[] on a const JSON object must not be given a
          // missing key.
          if (!sj.contains("time") || !sj["time"].is_number() || !std::isfinite(sj["time"].get<double>()) || sj["time"].get<double>() < 0)
            return fail(fmt::format("track \"{}\": a signal has no usable time", t.name));
          s.time = sj["time"].get<double>();
          s.method = str(sj, "method");
          s.signal = str(sj, "signal");
          s.receiver = str(sj, "receiver");
          if (s.method.empty() && s.signal.empty())
            return fail(fmt::format("track \"{}\": the signal at {} names neither a method nor a signal", t.name, s.time));
          s.arg = parseMessageArg(sj);
          t.signals.push_back(std::move(s));
        }
      }
      a->addTrack(std::move(t));
    }
  }
  return a;
}

std::shared_ptr<const TimelineAsset> TimelineAsset::load(Resources& resources, const std::string& path) {
  auto j = resources.loadJson(path);
  if (!j) return nullptr;
  std::string error;
  auto a = fromJson(*j, path, &error);
  // A document that loaded but failed the checks is reported under its path, with the reason from
  // fromJson.
  if (!a) resources.refuse(path, "timeline: " + error);
  return a;
}

}  // namespace hv
