#pragma once
// The pause menu of a game scene (school, home, town). It stops time while its pages show (the
// main page, the settings panel, the saves panel), switches the HUD and every on-screen control
// on and off, and holds the scene-wide locks other subsystems set while they take the screen
// (cutscene mode, the victim window, a forced cursor). It also hands the phone key to the phone
// and the console key to the developer console, and carries the graphics switches of its
// settings panel. The HUD pieces are scene references; the optional ones may be missing.
#include <memory>
#include <string>

#include "core/GameServices.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/LocalizedString.h"

namespace hv {
class AudioClip;
class AudioSource;
class Camera;
class CameraBrain;
class Canvas;
class CanvasGroup;
class Dropdown;
class Engine;
class FreeLookCamera;
class GameObject;
class OnScreenJoystick;
class PostProcessVolume;
class Text;
class Toggle;
}  // namespace hv
class GameScript;
class InteractionScript;
class PlayerMovement;
class ThirdPersonCam;
class TipScript;

class PauseMenu : public hv::Component {
 public:
  static inline const std::string kTemplatePath = "UI/PauseMenu";
  static inline const std::string kStringTable = "PauseMenu";
  // The graphics presets of the settings panel, by the quality level each selects.
  static constexpr int kPresetLevels[3] = {0, 2, 5};
  static constexpr int kQueuedFrames = 60;

  // Why a save is refused right now, or none.
  enum class SaveRefusal { None, Saving, ScreenHeld, Window, KnockedOut, Killing, Investigation, NoHub };

  PauseMenu();
  ~PauseMenu() override;

  static PauseMenu* Singleton(hv::Engine& e);

  // ---- scene references ------------------------------------------------------------------
  hv::Ref<GameScript> GameCore;
  hv::Ref<TipScript> tipWindow;
  hv::Ref<hv::PostProcessVolume> postProcessingVolume;
  hv::Ref<hv::FreeLookCamera> cameraS;
  hv::Ref<hv::CameraBrain> cameraBrain;
  hv::Ref<hv::Camera> cam;
  hv::Ref<hv::OnScreenJoystick> joystick;
  hv::Ref<hv::Canvas> canvas;
  hv::Ref<InteractionScript> script1;
  hv::Ref<ThirdPersonCam> script2;

  hv::Ref<hv::GameObject> menu;
  hv::Ref<hv::GameObject> exitMenu;
  hv::Ref<hv::GameObject> settings;
  hv::Ref<hv::GameObject> saves;
  hv::Ref<hv::GameObject> joyst1;
  hv::Ref<hv::GameObject> giggleButton;
  hv::Ref<hv::GameObject> throwItemButton;
  hv::Ref<hv::GameObject> crouchButton;
  hv::Ref<hv::GameObject> fps;
  hv::Ref<hv::GameObject> timeGFX;
  hv::Ref<hv::GameObject> scheduleGFX;
  hv::Ref<hv::GameObject> interactionText;
  hv::Ref<hv::GameObject> sanityWindow;
  hv::Ref<hv::GameObject> cameraCanvas;
  hv::Ref<hv::GameObject> menuButton;
  hv::Ref<hv::GameObject> phoneButton;
  hv::Ref<hv::GameObject> invGUI;
  hv::Ref<hv::GameObject> runButton;
  hv::Ref<hv::GameObject> phoneIconDesktop;
  hv::Ref<hv::GameObject> notifIcon;
  hv::Ref<hv::CanvasGroup> objectivesListCG;
  hv::Ref<hv::GameObject> reputationBar;
  hv::Ref<hv::GameObject> keybindingCanvas;
  hv::Ref<hv::GameObject> keybindingSetting;
  hv::Ref<hv::Toggle> shadowstoggle;
  hv::Ref<hv::Dropdown> GraphicsDropdown;
  hv::Ref<hv::AudioSource> source;
  // The saves panel's line that says why a save did not start.
  hv::Ref<hv::Text> saveStatusText;
  // Over the whole menu: what a capture turns invisible.
  hv::Ref<hv::CanvasGroup> menuGroup;

  // ---- flags ------------------------------------------------------------------------------
  bool isInPauseMenu = false;
  bool canOpenMenu = true;
  bool isShowingVictimWindow = false;
  bool showCursor = false;
  bool cutsceneMode = false;
  bool invertX = false;
  bool invertY = false;
  bool developerMode = false;  // scene setting
  bool hideCanvas = false;
  bool canLaugh = true;  // scene setting
  // Scene setting: the saves panel's entries make the home's room save instead of the school's.
  bool roomSave = false;
  bool isObjectiveListInScene = false;
  bool isSanityWindowInScene = false;

  // The slot whose save last ran to its end from this menu; empty before.
  std::string lastSavedSlot;

  // ---- operations -------------------------------------------------------------------------
  bool IsLocked() const;
  // Whether the menu's pages are on screen.
  bool IsShown() const;
  void OpenMenu();
  void CloseMenu();
  void ShowGUI(bool state);
  void ToggleCamera(bool state);
  void ToggleCutsceneMode(bool state);
  void DisableScripts(bool state);
  void DisableControlsVisibilityGameUI(bool state);
  void FreezeMenu();
  void AddPauseListener(bool state);
  void ShowTimeUIElement(bool state);
  void HideCanvas();
  void ShowCanvas();
  void ShowMainCanvasForLoadingScreen();
  void DisableMainCanvas(bool state) { hideCanvas = state; }
  void HideCanvasDynamicScreenshot();
  void ShowCanvasDynamicScreenshot();
  void ResetJoystick();
  // Starts the school form of the hub's save into the slot, unless a save runs or the screen
  // is held (the saves panel's line then says why).
  void SaveDataToJSON(const std::string& savename);
  SaveRefusal CheckSaveAllowed() const;
  // The menu's pages vanish from the screen (and take no clicks) while a save takes the
  // thumbnail, so the picture shows the day rather than the menu; the menu stays open.
  void HideForCapture(bool hidden);
  // A slot entry's save button: the school save, or in the home the hub's room save.
  void SaveSlot(const std::string& savename);
  bool IsSaving() const;
  void PlaySound(const std::shared_ptr<hv::AudioClip>& clip);
  void OnPhoneToggled(bool state);

  // Pause-page buttons.
  void OpenSettings();
  void GoBack();
  void OpenSaveMenu();

  // Settings panel.
  void ShowFPS(bool state);
  void SetMotionBlur(bool state);
  void SetAO(bool state);
  void SetBloom(bool state);
  void SetDOF(bool state);
  void SetColorGrading(bool state);
  void SetRenderDistance(float distance);
  void InvertX(bool state);
  void InvertY(bool state);
  void SetPreset(int preset);
  void SetFps();
  void CheckChanges();
  void SkyboxChanged(bool state);
  void ToggleKeybindingWindow(bool) {}

  PlayerMovement* playerInput() const { return playerInput_.get(); }
  // The text a refusal shows on the saves panel.
  static const char* RefusalKey(SaveRefusal r);

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onDestroy() override;

 private:
  GameServices& game() const;
  GameScript* hub() const;
  TipScript* tip() const;
  bool tipOnScreen() const;
  bool handheld() const;
  bool talkingOrBusy() const;
  void setActive(const hv::Ref<hv::GameObject>& g, bool on) const;
  bool isActive(const hv::Ref<hv::GameObject>& g) const;
  void setNotifIcon(bool state);
  void sayWhy(SaveRefusal r);
  hv::Routine saveInto(std::string savename);

  void Pause_started();
  void Phone_started();
  void ClosePhone_started();
  void HideCanvas_started();
  void CallCommandLine();

  std::unique_ptr<PlayerMovement> playerInput_;
  int pauseSub_ = 0;
  int phoneSub_ = 0;
  int closePhoneSub_ = 0;
  int hideCanvasSub_ = 0;
  int commandLineSub_ = 0;
  // The time scale found when the menu opened, given back when it closes.
  float timeScaleAtOpening_ = 1.0f;
  bool saveRunning_ = false;
};

// The pause menu port, served by the loaded scene's menu; without one its calls do nothing.
class ScenePauseMenu : public PauseMenuPort {
 public:
  explicit ScenePauseMenu(hv::Engine& e) : engine_(e) {}
  void setCutsceneMode(bool state) override;
  void toggleCamera(bool state) override;
  void showGUI(bool state) override;
  void showCursor(bool state) override;
  void hideControls(bool state) override;
  void victimWindowHolds(bool state) override;
  bool isOpen() override;
  bool invertX() override;
  bool invertY() override;
  void disableScripts(bool state) override;
  void disablePausing() override;
  bool isLocked() override;
  void setMenuEnabled(bool state) override;
  void saveDataToJSON(const std::string& savename) override;

 private:
  PauseMenu* menu() const;
  hv::Engine& engine_;
};
