#pragma once
// Where the conversation's interface and the follow rings are found, and the school's follow
// times the rings are made for.
class DialogueTemplates {
 public:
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
