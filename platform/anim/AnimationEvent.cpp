/*
 * Reads animation events from JSON and works out which of them a playhead step passes. The parsers
 * take one event at a time, while collectPassedEvents() takes the whole list and appends pointers
 * into it to `out`, so the list must outlive their use.
 */
#include "platform/anim/AnimationEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/data/JsonNumbers.h"

namespace hv {

MessageArg parseMessageArg(const nlohmann::json& j) {
  MessageArg a;
  if (!j.is_object()) return a;
  if (auto it = j.find("string"); it != j.end() && it->is_string()) a.stringValue = it->get<std::string>();
  if (auto it = j.find("float"); it != j.end()) json_numbers::toFloat(*it, a.floatValue);
  if (auto it = j.find("int"); it != j.end()) json_numbers::toInt(*it, INT32_MIN, INT32_MAX, a.intValue);
  return a;
}

bool parseAnimationEvent(const nlohmann::json& j, AnimationEvent& out, std::string& error) {
  if (!j.is_object()) {
    error = "an event is not an object";
    return false;
  }
  auto t = j.find("time");
  auto f = j.find("function");
  float time = 0;
  if (t == j.end() || !json_numbers::toFloat(*t, time) || time < 0) {
    error = "an event has no usable \"time\"";
    return false;
  }
  if (f == j.end() || !f->is_string() || f->get<std::string>().empty()) {
    error = "an event has no \"function\"";
    return false;
  }
  out.time = time;
  out.function = f->get<std::string>();
  out.arg = parseMessageArg(j);
  return true;
}

void collectPassedEvents(const std::vector<AnimationEvent>& events, double length, bool loop, double from, double to,
                         bool includeFrom, std::vector<const AnimationEvent*>& out) {
  if (events.empty() || to < from || (to == from && !includeFrom)) return;
  auto passes = [&](double t) { return (includeFrom ? t >= from : t > from) && t <= to; };
  if (!loop || length <= 0) {
    std::vector<const AnimationEvent*> hit;
    for (const auto& e : events) {
      // An event set past the end fires at the end: time 2.5 in a 2 second clip passes at 2.
      double t = length > 0 ? std::min<double>(e.time, length) : e.time;
      if (passes(t)) hit.push_back(&e);
    }
    std::stable_sort(hit.begin(), hit.end(), [](auto* a, auto* b) { return a->time < b->time; });
    out.insert(out.end(), hit.begin(), hit.end());
    return;
  }
  // A huge step over a tiny loop would otherwise fire the same event thousands of times.
  constexpr long kMaxCycles = 64;
  // An event at the end of one pass falls on the start of the next, so the pass before `from` is
  // looked at too: with length 2 and `from` 4 included, an event at 2 fires from pass 1.
  long first = static_cast<long>(std::floor(from / length)) - 1;
  long last = static_cast<long>(std::floor(to / length));
  // With length 0.5 and a step from 0 to 50, first is -1 and last 100, so passes 36 to 100 are
  // kept and the older ones dropped.
  if (last - first > kMaxCycles) first = last - kMaxCycles;
  std::vector<std::pair<double, const AnimationEvent*>> hit;
  for (long k = std::max(first, -1L); k <= last; ++k)
    for (const auto& e : events) {
      double t = static_cast<double>(k) * length + std::min<double>(e.time, length);
      // Pass -1 lies before the clip began; counting it would fire an event at the clip's end on a
      // fresh start at 0.
      if (k >= 0 && passes(t)) hit.emplace_back(t, &e);
    }
  std::stable_sort(hit.begin(), hit.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [t, e] : hit) out.push_back(e);
}

}  // namespace hv
