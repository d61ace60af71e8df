#pragma once
// A simple player of named clips on an interface object (fades, banners). It knows each clip's
// length; the animation system plays the frames.
#include <map>
#include <string>

#include "platform/core/Component.h"

class UiClipPlayer : public hv::Component {
 public:
  std::map<std::string, float> clipLengths;
  std::string lastPlayed;
  int playCount = 0;

  // Starts the clip and returns its length in seconds (0 for a clip the object does not have).
  float Play(const std::string& clip) {
    lastPlayed = clip;
    playCount++;
    auto it = clipLengths.find(clip);
    return it == clipLengths.end() ? 0.0f : it->second;
  }
};
