#pragma once
// The marker of one NPC on the phone's school map: whose it is, the contact picture the map
// shows for it, and its tint (white for the day's rival, grey for everyone else).
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

struct NPCScript;

class StudentMapIconScript : public hv::Component {
 public:
  static constexpr hv::Color kRivalColor{1, 1, 1, 1};
  static constexpr hv::Color kOtherColor{0.5f, 0.5f, 0.5f, 1};

  std::shared_ptr<const NPCScript> npc;
  std::string characterIcon;
  hv::Color color = kOtherColor;
};
