/*
 * Turns clip JSON into named bone rotation tracks and samples them. load() gets the JSON through
 * Resources and hands it to fromJson(), which checks it clip by clip, sorts each track and passes
 * finished clips to add(); one bad entry refuses the whole library. add() has each track work out
 * the spans that sample() blends with, so keys must be in order before it runs.
 */
#include "platform/anim/AnimationClipLibrary.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/data/JsonNumbers.h"
#include "platform/data/Resources.h"

namespace hv {

Quat BoneTrack::sample(float time) const {
  std::uint16_t key = 0;
  return sample(time, key);
}

Quat BoneTrack::sample(float time, std::uint16_t& key) const {
  if (keys.empty()) return Quat::identity();
  // Written so a time that is not a number lands on the first key instead of past the last.
  if (!(time > keys.front().time)) return keys.front().rotation;
  if (time >= keys.back().time) return keys.back().rotation;
  // The span to blend is the last key at or before the time and the one after it, which with
  // the keys in order is the one pair whose times hold it (at least two keys lie either side
  // of it here). Last time's pair or the next one mostly does; else the keys are searched.
  auto holds = [&](std::size_t i) { return i + 1 < keys.size() && keys[i].time <= time && time < keys[i + 1].time; };
  std::size_t at = key;
  if (!holds(at)) {
    if (holds(at + 1)) {
      ++at;
    } else {
      // The checks above leave the time after the first key and before the last, so the result is
      // neither begin nor end and stepping back one stays in range. With keys at 0, 1, 1 and 2,
      // time 1 gives hi = 3 and at = 2, the later of the equal pair.
      auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const BoneRotationKey& k) { return t < k.time; });
      at = static_cast<std::size_t>(hi - keys.begin()) - 1;
    }
    // An index past 65535 does not fit `key`, so 0 is kept and the next sample looks at the first
    // pair first.
    key = at <= 0xffff ? static_cast<std::uint16_t>(at) : 0;
  }
  const BoneRotationKey* lo = &keys[at];
  const BoneRotationKey* hi = lo + 1;
  float span = hi->time - lo->time;
  float t = span > 0 ? (time - lo->time) / span : 1.0f;
  // Only the counts are compared, so a rotation changed in place still blends by the old spans
  // until prepare() runs again.
  if (spans.size() + 1 == keys.size()) return Quat::slerp(spans[at], t);
  return Quat::slerp(lo->rotation, hi->rotation, t);
}

void BoneTrack::prepare() {
  spans.clear();
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) spans.push_back(Quat::slerpSpan(keys[i].rotation, keys[i + 1].rotation));
}

std::shared_ptr<const AnimationClipLibrary> AnimationClipLibrary::fromJson(const nlohmann::json& j, std::string* error) {
  auto lib = std::make_shared<AnimationClipLibrary>();
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!j.is_object() || !j.contains("clips") || !j["clips"].is_array()) return fail("no \"clips\" array");
  if (j["clips"].empty()) return fail("the \"clips\" array is empty");
  for (const auto& cj : j["clips"]) {
    if (!cj.is_object() || !cj.contains("name") || !cj["name"].is_string()) return fail("a clip has no name");
    BoneClip clip;
    clip.name = cj["name"].get<std::string>();
    if (clip.name.empty()) return fail("a clip has an empty name");
    // add() would quietly replace the earlier clip, so a repeated name has to be caught here.
    for (const auto& earlier : lib->clips_)
      if (earlier.name == clip.name) return fail(fmt::format("clip \"{}\" is defined twice", clip.name));
    clip.length = 1.0f;
    if (cj.contains("length") && !json_numbers::toFloat(cj["length"], clip.length))
      return fail(fmt::format("clip \"{}\" has a length that is not a finite number", clip.name));
    if (!(clip.length > 0)) return fail(fmt::format("clip \"{}\" has a length of zero or less", clip.name));
    if (cj.contains("bones")) {
      if (!cj["bones"].is_object()) return fail(fmt::format("clip \"{}\": \"bones\" is not an object", clip.name));
      for (const auto& [bone, keys] : cj["bones"].items()) {
        BoneTrack track;
        track.bone = bone;
        if (!keys.is_array() || keys.empty()) return fail(fmt::format("clip \"{}\": bone \"{}\" has no keys", clip.name, bone));
        for (const auto& kj : keys) {
          BoneRotationKey k;
          if (!kj.is_object() || !kj.contains("time") || !kj["time"].is_number())
            return fail(fmt::format("clip \"{}\": a key of \"{}\" has no time", clip.name, bone));
          if (!json_numbers::toFloat(kj["time"], k.time) || k.time < 0 || k.time > clip.length)
            return fail(fmt::format("clip \"{}\": a key of \"{}\" has a time outside 0 to {}", clip.name, bone, clip.length));
          auto numbers = [](const nlohmann::json& a, std::size_t n) {
            if (!a.is_array() || a.size() != n) return false;
            float unused = 0;
            for (auto& v : a)
              if (!json_numbers::toFloat(v, unused)) return false;
            return true;
          };
          // A usable "euler" wins when both are given; a malformed one falls through to
          // "rotation". numbers() has checked the count and each value by then, so the
          // get<float>() calls do not throw.
          if (kj.contains("euler") && numbers(kj["euler"], 3)) {
            k.rotation = Quat::euler(kj["euler"][0].get<float>(), kj["euler"][1].get<float>(), kj["euler"][2].get<float>());
          } else if (kj.contains("rotation") && numbers(kj["rotation"], 4)) {
            auto& r = kj["rotation"];
            k.rotation = Quat{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}.normalized();
          } else {
            return fail(fmt::format("clip \"{}\": a key of \"{}\" has no finite \"euler\" or \"rotation\"", clip.name, bone));
          }
          track.keys.push_back(k);
        }
        // The stable sort keeps keys of equal time in their JSON order, so two keys at time 1
        // inside a track make a jump: the blend runs up to the first and leaves from the second.
        std::stable_sort(track.keys.begin(), track.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
        clip.tracks.push_back(std::move(track));
      }
    }
    lib->add(std::move(clip));
  }
  return lib;
}

std::shared_ptr<const AnimationClipLibrary> AnimationClipLibrary::load(Resources& resources, const std::string& path) {
  auto j = resources.loadJson(path);
  if (!j) return nullptr;
  std::string error;
  auto lib = fromJson(*j, &error);
  if (!lib) resources.refuse(path, "bone clip library: " + error);
  return lib;
}

// Replacing a clip reuses its place in the list, while appending may move every clip and leave
// pointers from find() dangling; Animator watches size() and drops its cached ones when it
// changes.
void AnimationClipLibrary::add(BoneClip clip) {
  for (auto& t : clip.tracks) t.prepare();
  for (auto& c : clips_)
    if (c.name == clip.name) {
      c = std::move(clip);
      return;
    }
  clips_.push_back(std::move(clip));
}

const BoneClip* AnimationClipLibrary::find(std::string_view name) const {
  for (const auto& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace hv
