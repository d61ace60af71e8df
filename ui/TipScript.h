#pragma once
// The tip window of a school scene: one text, one button, and the game's time stopped until the
// button is pressed. It carries every game-over message (arrest, being told on, trespassing, the
// senpai seeing a crime) with a restart button and, for most, the offer to revive by watching a
// rewarded ad. The component sits on the window's object, which is inactive while no tip shows.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/LocalizedString.h"

namespace hv {
class Button;
class GameObject;
class Text;
}  // namespace hv
class GameoverScreenScript;

class TipScript : public hv::Component {
 public:
  enum class ButtonTask { HideTip = 0, RestartGame = 1, Ending = 2, RestartGameNoAd = 3 };

  // A run of the application allows this many revives, each at least this long (game seconds)
  // after the one before.
  static constexpr int kMaxRevivesPerRun = 2;
  static constexpr float kReviveCooldownSeconds = 360.0f;
  // The ending's button goes back to the menu through the cross-scene handler on this object.
  static inline const std::string kInformationHandler = "InformationHandler";


  // What the revive button shows for a game over with the RestartGame task.
  struct ReviveOffer {
    bool showLoadText = false;
    bool showTryLaterText = false;
    // False forces the button off; true leaves it to the validator, which turns it on once a
    // rewarded ad is ready.
    bool mayBeClickable = false;
  };
  static ReviveOffer DecideReviveOffer(int revivesThisRun, float lastReviveTime, float now);

  // ---- scene data --------------------------------------------------------------------------
  hv::Ref<hv::Text> tipText;
  hv::Ref<hv::GameObject> tryLaterText;
  hv::Ref<hv::GameObject> loadText;
  hv::Ref<hv::Button> tipButton;
  // The button says what it will do: carry on, restart the day, or leave for the menu.
  hv::Ref<hv::Text> tipButtonText;
  hv::LocalizedString hideTipCaption;
  hv::LocalizedString restartCaption;
  hv::LocalizedString endingCaption;
  hv::Ref<hv::Button> watchAdButton;
  // While its screen runs the game is over, and tips that arrive are dropped.
  hv::Ref<GameoverScreenScript> gameoverScreen;

  // ---- state --------------------------------------------------------------------------------
  bool isGameOver = false;
  bool isOnScreen = false;
  ButtonTask buttonTask = ButtonTask::HideTip;

  // A tip over another ordinary tip replaces its text and task. A tip that arrives while a game
  // over holds the screen is dropped: the player cannot be let off by a later hint's button,
  // and one game over counts one arrest.
  void OpenTipWindow(std::string content, ButtonTask task);
  // The window's button.
  void CloseWindow();
  // After a rewarded ad revived the player: the game over is lifted and the window closed.
  void CloseAfterRevive();

  std::string shownText() const;

  void onEnable() override;
  void onDisable() override;

 private:
  bool gameOverOnScreen() const;
  void prepareReviveOffer();
};
