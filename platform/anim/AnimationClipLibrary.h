#pragma once
// Keyframed bone rotations by clip name, so an animator can pose the bones of its model when a
// state's clip has such data. Headless runs pose the same bones the window draws.
//
// JSON shape: {"clips": [ {"name": "Idle", "length": 2.0,
//                          "bones": {"J_Bip_C_Head": [ {"time": 0, "euler": [0, 10, 0]},
//                                                      {"time": 1, "rotation": [0, 0, 0, 1]} ]}} ]}
// Rotations are local; "euler" is in degrees (Z-X-Y), "rotation" a quaternion x, y, z, w.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace hv {

class Resources;

struct BoneRotationKey {
  float time = 0;
  Quat rotation;
};

struct BoneTrack {
  std::string bone;                   // found by name under the animator's object
  std::vector<BoneRotationKey> keys;  // sorted by time, at least one
  Quat sample(float time) const;      // clamped to the first and last key
  // The same, for a caller that samples this track again and again at times that mostly move
  // forward a little: `key` keeps the key the last sample blended from, and is looked at first
  // (then the one after it) before the keys are searched. Any value of `key` gives the same
  // result; only the search it spares differs.
  Quat sample(float time, std::uint16_t& key) const;
  // Works out the slerp span between each key and the next, so sampling pays only for the
  // blend itself. The library does it for the clips it holds; keys changed afterwards need it
  // again (a track whose spans do not match its keys samples without them).
  void prepare();
  std::vector<Quat::SlerpSpan> spans;  // spans[i]: from keys[i] to keys[i + 1]
};

struct BoneClip {
  std::string name;
  float length = 1;
  std::vector<BoneTrack> tracks;
};

class AnimationClipLibrary {
 public:
  static std::shared_ptr<const AnimationClipLibrary> fromJson(const nlohmann::json& j, std::string* error = nullptr);
  static std::shared_ptr<const AnimationClipLibrary> load(Resources& resources, const std::string& path);

  void add(BoneClip clip);
  const BoneClip* find(std::string_view name) const;
  std::size_t size() const { return clips_.size(); }

 private:
  std::vector<BoneClip> clips_;
};

}  // namespace hv
