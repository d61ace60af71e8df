#pragma once
// Where the conversation's interface and the follow rings are found, and the school's follow
// times the rings are made for.
#include <string>

#include <nlohmann/json.hpp>

namespace hv {
class Engine;
class GameObject;
class Text;
}  // namespace hv

class DialogueTemplates {
 public:
  // The conversation's panels open and close by scaling, every one at the same pace.
  static constexpr double kOpenSeconds = 0.2;
  static constexpr double kCloseSeconds = 0.15;
  static nlohmann::json scaleClip(const std::string& name, float from, float to, double length);
  // A white, outlined caption filling its parent.
  static hv::Text* label(hv::Engine& e, hv::GameObject& parent, const std::string& name, float size);
  static constexpr const char* kInterfacePath = "UI/DialogueInterface";
  static constexpr const char* kInterfaceName = "DialogueInterface";
  static constexpr const char* kTalkRing = "TalkButtons";
  static constexpr const char* kAskRing = "AskButtons";
  static constexpr const char* kLineLabel = "DialogueText";
  static constexpr const char* kFollowingCirclePath = "UI/FollowingCircle";
  static constexpr const char* kInvestigatingCirclePath = "UI/InvestigatingCircle";
  // Seconds a friend follows after Come with me, and a teacher after a crime report.
  static constexpr int kFollowSeconds = 30;
  static constexpr int kFollowToReportSeconds = 45;
};
