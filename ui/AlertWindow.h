#pragma once
// One hint pop-up. The manager hands it a hint; it takes the text, presents itself with its
// clip and counts 3 seconds of game time down, fading out over the last one. Idle windows have
// their component disabled and sit at (about) zero alpha until they are used again.
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/LocalizedString.h"
#include "ui/HeardSound.h"
#include "ui/HintText.h"

namespace hv {
class CanvasGroup;
class Text;
class ClipPlayer;
}  // namespace hv

class AlertWindow : public hv::Component {
 public:
  using HintText = ::HintText;
  static constexpr int kLastHintNumber = 25;

  // What an NPC heard; also the sound type that noise hands to every NPC.
  using HeardSound = ::HeardSound;

  static constexpr float kShowSeconds = 3.0f;
  // The window fades linearly while less than this is left.
  static constexpr float kFadeSeconds = 1.0f;
  static inline const std::string kElevatorBusyText = "Elevator is busy";

  // ---- scene data --------------------------------------------------------------------------
  hv::Ref<hv::CanvasGroup> windowCanvasGroup;
  hv::Ref<hv::Text> text;
  hv::Ref<hv::ClipPlayer> anim;  // its default clip presents the window
  float timer = 0;
  std::string alertScriptLocTable = "AlertWindow";
  hv::LocalizedString busyStLStr;
  hv::LocalizedString blWashedLStr;
  hv::LocalizedString vArmedLStr;
  hv::LocalizedString saveLoadedLStr;
  hv::LocalizedString beforeClassLStr;
  hv::LocalizedString doorClosedLStr;
  hv::LocalizedString questComplLStr;
  hv::LocalizedString adLStr;
  hv::LocalizedString provaccessLStr;
  hv::LocalizedString errorLStr;
  hv::LocalizedString foundcorpseLStr;
  hv::LocalizedString hideCorpseErrorLStr;
  hv::LocalizedString corpseHiddenSuccessfullyLStr;
  hv::LocalizedString foundBloodLStr;
  hv::LocalizedString noloveLetterLStr;
  hv::LocalizedString senpaiCanSee;

  // A hint number the game can show: 0 to 25 without the reserved places.
  static bool IsShownHint(int number);
  // Kinds 0 to 3 pop up; a metal detector or a thrown item is heard without one.
  static bool HeardSoundShowsPopUp(HeardSound type);

  // The text a hint shows in the selected locale; none for a reserved or unknown number.
  std::optional<std::string> HintTextOf(HintText type);
  std::optional<std::string> HeardSoundTextOf(const std::string& npcName, HeardSound type);
  std::string FoundTextOf(const std::string& npcName, bool isACorpse);

  // Called by the manager only. A text of none leaves the window as it was.
  void StartAlert(HintText type);
  void StartAlert(const std::string& npcName, bool isACorpse);
  void StartAlert(const std::string& npcName, HeardSound type);

  // For scene events: a full 3 s again with the same text, and putting the window to rest.
  void RefreshTimer();
  void DisableSelf();

  // What the window shows now (empty without a label).
  std::string shownText() const;

  // Scene events reach an idle window too, so its messages are bound from the start.
  AlertWindow();
  void update() override;

 private:
  void show(const std::string& content);
  void setAlpha(float a);
};
