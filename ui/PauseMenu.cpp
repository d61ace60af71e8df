/*
 * Runs the pause menu and settles who holds the screen: game speed, cursor, camera, HUD, the
 * player's scripts and the start of a save. Input events subscribed in start() lead to OpenMenu()
 * and the phone; opening hides the HUD and stops scripts and time, and closing brings them back.
 * IsLocked() and IsSaving() are the gates checked before such changes, and cutsceneMode makes the
 * HUD and camera switches ignore calls, so it matters when that flag is set. ScenePauseMenu, at
 * the end, looks up the scene's menu on each call and forwards to it; without a menu its queries
 * answer false.
 */
#include "ui/PauseMenu.h"

#include "core/GameScript.h"
#include "core/SceneSingleton.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Environment.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPipeline.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/OnScreenJoystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"
#include "player/InteractionScript.h"
#include "player/PlayerMovement.h"
#include "player/ThirdPersonCam.h"
#include "ui/GameoverScreenScript.h"
#include "ui/TipScript.h"

PauseMenu::PauseMenu() = default;
PauseMenu::~PauseMenu() = default;

PauseMenu* PauseMenu::Singleton(hv::Engine& e) { return SceneSingletons::of<PauseMenu>(e, true); }

GameServices& PauseMenu::game() const { return GameServices::of(engine()); }

// The wired hub comes first, then the scene's own. The result can still be null, so callers test
// it or rely on CheckSaveAllowed() having done so.
GameScript* PauseMenu::hub() const { return GameCore.live() ? GameCore.live() : GameScript::Singleton(engine()); }

TipScript* PauseMenu::tip() const { return tipWindow.live(); }

bool PauseMenu::tipOnScreen() const {
  TipScript* t = tip();
  return t && t->isOnScreen;
}

bool PauseMenu::handheld() const { return engine().environment().deviceClass == hv::DeviceClass::Handheld; }

bool PauseMenu::talkingOrBusy() const {
  // Without hands in the scene nobody counts as busy, and the HUD switches go through.
  InteractionScript* hands = script1.live();
  return hands && (hands->isTalking || hands->isPerformingASpecialAction);
}

// An empty reference is passed over, so a scene may leave out HUD pieces.
void PauseMenu::setActive(const hv::Ref<hv::GameObject>& g, bool on) const {
  if (hv::GameObject* o = g.get()) o->setActive(on);
}

bool PauseMenu::isActive(const hv::Ref<hv::GameObject>& g) const {
  hv::GameObject* o = g.get();
  return o && o->activeSelf();
}

// ---- lifecycle -------------------------------------------------------------------------------

void PauseMenu::awake() {
  playerInput_ = std::make_unique<PlayerMovement>(engine());
  isObjectiveListInScene = objectivesListCG.get() != nullptr;
  isSanityWindowInScene = sanityWindow.get() != nullptr;
}

void PauseMenu::onEnable() {
  if (playerInput_) playerInput_->Enable();
}

void PauseMenu::onDisable() {
  // With its input map off, a disabled menu hears none of its keys, neither pause nor phone.
  if (playerInput_) playerInput_->Disable();
}

void PauseMenu::start() {
  // Scene data set after creation counts as well.
  isObjectiveListInScene = objectivesListCG.get() != nullptr;
  isSanityWindowInScene = sanityWindow.get() != nullptr;
  isInPauseMenu = false;
  // True means the scripts run: the player starts free to act.
  DisableScripts(true);
  setActive(exitMenu, false);

  auto& map = playerInput_->PlayerMovementMap();
  AddPauseListener(true);
  phoneSub_ = map.Phone().onStarted([this](const hv::InputActionContext&) { Phone_started(); });
  closePhoneSub_ = map.ClosePhone().onStarted([this](const hv::InputActionContext&) { ClosePhone_started(); });
  hideCanvasSub_ = map.HideCanvas().onStarted([this](const hv::InputActionContext&) { HideCanvas_started(); });
  // The flag is read once, here; turning developerMode on later does not add the key.
  if (developerMode) commandLineSub_ = map.CommandLine().onStarted([this](const hv::InputActionContext&) { CallCommandLine(); });

  if (hv::GameObject* k = keybindingCanvas.get()) engine().destroy(k);
  setActive(keybindingSetting, false);
  if (handheld()) {
    setActive(giggleButton, canLaugh);
    setActive(throwItemButton, true);
    setActive(crouchButton, true);
    setActive(phoneIconDesktop, false);
  }
  // Comes last so that the settings widgets start out showing the quality in force.
  CheckChanges();
}

void PauseMenu::onDestroy() {
  if (playerInput_) {
    auto& map = playerInput_->PlayerMovementMap();
    AddPauseListener(false);
    // A zero id means no subscription was made: start() may not have run, or developerMode was off
    // for the command line.
    if (phoneSub_) map.Phone().unsubscribe(phoneSub_);
    if (closePhoneSub_) map.ClosePhone().unsubscribe(closePhoneSub_);
    if (hideCanvasSub_) map.HideCanvas().unsubscribe(hideCanvasSub_);
    if (commandLineSub_) map.CommandLine().unsubscribe(commandLineSub_);
  }
  SceneSingletons::forget(engine(), this);
}

// Decides the cursor in order of weight: talk, menu, tip or victim window show it; then a phone
// that is out shows it except in camera mode; only then does showCursor count. So with the phone's
// camera up the cursor stays hidden even if showCursor is true, but opening the menu brings it
// back.
void PauseMenu::update() {
  const bool shown = IsShown();
  InteractionScript* hands = script1.live();
  Phone& phone = *game().phone;
  bool cursor;
  if ((hands && hands->isTalking) || shown || (tip() && tip()->gameObject().activeSelf()) || isShowingVictimWindow)
    cursor = true;
  else if (phone.isOut())
    cursor = !phone.inCameraMode();
  else
    cursor = showCursor;
  if (auto* ui = engine().system<hv::UiEventSystem>()) {
    // The window's own rule already frees the cursor over a stopped game; the menu only adds
    // the cases it knows of and never takes a cursor away that rule shows.
    if (!ui->autoCursor || cursor) {
      ui->setCursorVisible(cursor);
      ui->setCursorLocked(!cursor);
    }
  }
  // The two are equal just when the camera brain is in the wrong state, on with the menu up or off
  // without it, so it is switched only on a change.
  if (hv::CameraBrain* brain = cameraBrain.live(); brain && brain->enabled() == shown) brain->setEnabled(!shown);
}

// ---- the menu --------------------------------------------------------------------------------

bool PauseMenu::IsLocked() const {
  // The open menu itself is no lock; otherwise DisableScripts() could not give the player back
  // when the menu closes.
  if (isShowingVictimWindow || cutsceneMode || tipOnScreen()) return true;
  InteractionScript* hands = script1.live();
  return hands && (hands->isTalking || hands->isPerformingASpecialAction);
}

bool PauseMenu::IsShown() const {
  hv::GameObject* root = exitMenu.get();
  return root && root->activeSelf();
}

bool PauseMenu::IsSaving() const {
  // The flag covers this menu's own save from the click on; the hub's flag covers saves started
  // elsewhere, such as the one in a room.
  if (saveRunning_) return true;
  GameScript* h = hub();
  return h && h->isSaving;
}

void PauseMenu::Pause_started() { OpenMenu(); }

void PauseMenu::OpenMenu() {
  // One key opens, steps back and closes. From saves or settings it returns to the main page, from
  // the main page it closes, and with the menu down it opens. canOpenMenu blocks all three.
  if (!canOpenMenu) return;
  // A save captures the screen behind the menu and leaves time stopped for it: the menu stays
  // as it is until the save is done.
  if (IsSaving()) return;
  if (IsShown()) {
    if (isActive(saves) || isActive(settings)) {
      setActive(saves, false);
      setActive(settings, false);
      setActive(menu, true);
    } else if (isActive(menu)) {
      CloseMenu();
    }
  } else {
    game().console->hide();
    setActive(saves, false);
    setActive(settings, false);
    setActive(exitMenu, true);
    setActive(menu, true);
    // The phone is put away before the HUD is hidden, so that ShowGUI(false) has the last word on
    // what stays visible.
    if (game().phone->isOut()) game().phone->togglePhone();
    ShowGUI(false);
    DisableScripts(false);
    isInPauseMenu = true;
    // Whatever speed the game had (a knock-out's slow motion) comes back on closing.
    timeScaleAtOpening_ = engine().timeScale();
    engine().setTimeScale(0);
    if (hv::Text* t = saveStatusText.get()) t->setText("");
  }
  ResetJoystick();
}

// Undoes OpenMenu(). The speed goes by rank: a tip on screen keeps 0, a time skip gets 1, and
// otherwise the speed noted at opening returns. While IsLocked() holds, DisableScripts(true)
// changes nothing and the scripts stay as they were.
void PauseMenu::CloseMenu() {
  if (IsSaving()) return;
  setActive(exitMenu, false);
  ShowGUI(true);
  DisableScripts(true);
  isInPauseMenu = false;
  Phone& phone = *game().phone;
  if (tipOnScreen())
    engine().setTimeScale(0);  // a tip keeps time stopped
  else if (phone.isSkippingTime())
    engine().setTimeScale(1);
  else
    engine().setTimeScale(timeScaleAtOpening_);
  // Closed last, because the choice of speed above still asks whether a skip is running.
  if (phone.isSkippingTime()) phone.closeSkipTime();
}

void PauseMenu::OpenSettings() {
  setActive(menu, false);
  setActive(settings, true);
  // Reads the quality settings afresh, since they may have changed since the page was last open.
  CheckChanges();
}

void PauseMenu::GoBack() {
  setActive(menu, true);
  setActive(settings, false);
}

void PauseMenu::OpenSaveMenu() { isInPauseMenu = false; }

// Shows nothing on screen: the player is stopped, the port's isOpen() answers true, and OpenMenu()
// returns at once until canOpenMenu is set again.
void PauseMenu::FreezeMenu() {
  DisableScripts(false);
  isInPauseMenu = true;
  canOpenMenu = false;
}

void PauseMenu::AddPauseListener(bool state) {
  if (!playerInput_) return;
  hv::InputAction& pause = playerInput_->PlayerMovementMap().Pause();
  // A nonzero id marks a live subscription. Asking twice for the same state therefore adds no
  // second listener, which would run OpenMenu() twice for one press and so open and close the menu
  // at once.
  if (state && !pauseSub_) pauseSub_ = pause.onStarted([this](const hv::InputActionContext&) { Pause_started(); });
  if (!state && pauseSub_) {
    pause.unsubscribe(pauseSub_);
    pauseSub_ = 0;
  }
}

// ---- the HUD -------------------------------------------------------------------------------

void PauseMenu::setNotifIcon(bool state) { setActive(notifIcon, state && game().phone->notifCounter() > 0); }

// Shows or hides the HUD as a whole and sets CanInteract with it, without asking IsLocked() as
// DisableScripts() does. In cutscene mode the call is dropped, not kept for later.
void PauseMenu::ShowGUI(bool state) {
  if (cutsceneMode) return;
  InteractionScript* hands = script1.live();
  if (hands) hands->CanInteract = state;
  setActive(timeGFX, state);
  setActive(scheduleGFX, state);
  setActive(interactionText, state);
  // The objectives list is faded through its group instead of being switched off, so its object
  // stays active.
  if (isObjectiveListInScene)
    if (hv::CanvasGroup* g = objectivesListCG.get()) g->alpha = state ? 1.0f : 0.0f;
  if (isSanityWindowInScene) setActive(sanityWindow, state);
  setActive(reputationBar, state);
  if (hands) {
    // The current offer is withdrawn for both values of state. With the type at None,
    // InteractionPromptView puts the phone's action button away in its next lateUpdate.
    hands->InteractPopup(false, hands->popUpText);
    hands->currentButtonType = InteractionScript::ButtonType::None;
  }
  Phone& phone = *game().phone;
  if (phone.isSkippingTime()) phone.hideSkipTimeButton();

  const hv::DeviceClass device = engine().environment().deviceClass;
  if (device == hv::DeviceClass::Desktop) {
    // During a talk or a special action these pieces stay as they are, so a ShowGUI(true) in the
    // middle of one does not bring the icons back. On handhelds the menu button above this test
    // follows state even then.
    if (!talkingOrBusy()) {
      setActive(phoneIconDesktop, state);
      setActive(invGUI, state);
      setNotifIcon(state);
    }
  } else if (device == hv::DeviceClass::Handheld) {
    ResetJoystick();
    setActive(menuButton, state);
    if (!talkingOrBusy()) {
      setActive(invGUI, state);
      setActive(phoneButton, state);
      setActive(runButton, state);
      setActive(joyst1, state);
      setActive(giggleButton, state && canLaugh);
      setActive(throwItemButton, state);
      setActive(crouchButton, state);
      setNotifIcon(state);
    }
  }
}

void PauseMenu::ShowTimeUIElement(bool state) {
  setActive(timeGFX, state);
  setActive(scheduleGFX, state);
}

// True hides the controls, the reverse of ShowGUI(). Neither cutscene mode nor a running talk
// holds this call back.
void PauseMenu::DisableControlsVisibilityGameUI(bool state) {
  const bool show = !state;
  setActive(invGUI, show);
  setNotifIcon(show);
  if (handheld()) {
    ResetJoystick();
    setActive(phoneButton, show);
    setActive(runButton, show);
    setActive(joyst1, show);
    setActive(giggleButton, show && canLaugh);
    setActive(throwItemButton, show);
    setActive(crouchButton, show);
  } else {
    setActive(phoneIconDesktop, show);
  }
}

void PauseMenu::ToggleCamera(bool state) {
  if (cutsceneMode) return;
  // The controller's switch also gives the model back its near-camera hiding.
  if (ThirdPersonCam* c = script2.live())
    c->ToggleThirdPersonCamera(state);
  else if (hv::FreeLookCamera* orbit = cameraS.live())
    orbit->setEnabled(state);
}

// The order matters: ToggleCamera() and ShowGUI() ignore calls while cutsceneMode is set. On
// leaving, the flag is cleared first so that both can restore; on entering, it is set last so that
// both can still hide.
void PauseMenu::ToggleCutsceneMode(bool state) {
  if (!state) cutsceneMode = false;
  ToggleCamera(!state);
  ShowGUI(!state);
  if (ThirdPersonCam* c = script2.live()) c->MutePlayer(state);
  cutsceneMode = state;
}

// True lets the player act and false stops them, whatever the name suggests. During a lock neither
// takes effect, so a player halted before it stays halted until a call comes after it.
void PauseMenu::DisableScripts(bool state) {
  if (IsLocked()) return;
  if (InteractionScript* hands = script1.live()) hands->CanInteract = state;
  if (ThirdPersonCam* c = script2.live()) c->halted = !state;
}

void PauseMenu::OnPhoneToggled(bool state) {
  // Here state is the HUD's, as in ShowGUI(): true brings back the HUD and the player's scripts.
  ShowGUI(state);
  DisableScripts(state);
}

void PauseMenu::ResetJoystick() {
  if (hv::OnScreenJoystick* j = joystick.live()) j->reset();
}

// ---- the canvas ---------------------------------------------------------------------------

void PauseMenu::HideCanvas() {
  if (hv::Canvas* c = canvas.live()) c->setEnabled(false);
}

void PauseMenu::ShowCanvas() {
  // While hideCanvas is set, the canvas stays down for this call and for the key.
  if (hideCanvas) return;
  if (hv::Canvas* c = canvas.live()) c->setEnabled(true);
}

void PauseMenu::ShowMainCanvasForLoadingScreen() {
  // Pays no heed to hideCanvas, unlike ShowCanvas().
  if (hv::Canvas* c = canvas.live()) c->setEnabled(true);
}

void PauseMenu::HideCanvasDynamicScreenshot() {
  HideCanvas();
  setActive(sanityWindow, false);
  setActive(cameraCanvas, false);
}

void PauseMenu::ShowCanvasDynamicScreenshot() {
  // With hideCanvas set, the sanity window and camera canvas stay off as well. Otherwise just one
  // of the two returns: the camera's in camera mode, the sanity window outside it.
  if (hideCanvas) return;
  if (hv::Canvas* c = canvas.live()) c->setEnabled(true);
  if (game().phone->inCameraMode())
    setActive(cameraCanvas, true);
  else
    setActive(sanityWindow, true);
}

// ---- keys --------------------------------------------------------------------------------------

void PauseMenu::Phone_started() {
  if (IsLocked()) return;
  Phone& phone = *game().phone;
  // Must ask before the toggle: a phone that is out is about to go, so the HUD comes back; one
  // that is away is about to come out, so the HUD hides.
  ShowGUI(phone.isOut());
  phone.togglePhone();
}

void PauseMenu::ClosePhone_started() {
  if (game().phone->inCameraMode()) game().phone->closeCamera();
}

void PauseMenu::HideCanvas_started() {
  if (hideCanvas) return;
  if (hv::Canvas* c = canvas.live()) c->setEnabled(!c->enabled());
}

void PauseMenu::CallCommandLine() { game().console->toggle(); }

// ---- saving ------------------------------------------------------------------------------------

PauseMenu::SaveRefusal PauseMenu::CheckSaveAllowed() const {
  if (IsSaving()) return SaveRefusal::Saving;
  // A result of None also promises that hub() is not null, which SaveSlot() relies on.
  if (!hub()) return SaveRefusal::NoHub;
  // A save taken while a window or a scene of its own holds the game would come back without
  // it: an arrest, a kill or the police's visit undone by loading it.
  if (tipOnScreen()) return SaveRefusal::Window;
  if (auto* screen = engine().findObjectOfType<GameoverScreenScript>(); screen && screen->IsShown()) return SaveRefusal::Window;
  // The investigation and a kill scene hold the screen in cutscene mode too; they say so by name.
  if (auto* police = engine().findObjectOfType<PoliceInvestigationScreenScript>(true); police && police->IsStarted())
    return SaveRefusal::Investigation;
  if (InteractionScript* hands = script1.live()) {
    if (hands->isKnocked) return SaveRefusal::KnockedOut;
    if (hands->isKillingAPerson) return SaveRefusal::Killing;
  }
  // The general test comes last. It also covers tips and cutscenes, and earlier it would replace
  // their own reasons with ScreenHeld; what reaches it is, for example, a plain conversation.
  if (IsLocked()) return SaveRefusal::ScreenHeld;
  return SaveRefusal::None;
}

const char* PauseMenu::RefusalKey(SaveRefusal r) {
  switch (r) {
    case SaveRefusal::None: return "";
    case SaveRefusal::Saving: return "SaveBusy";
    case SaveRefusal::ScreenHeld: return "SaveScreenHeld";
    case SaveRefusal::Window: return "SaveWindow";
    case SaveRefusal::KnockedOut: return "SaveKnockedOut";
    case SaveRefusal::Killing: return "SaveKilling";
    case SaveRefusal::Investigation: return "SaveInvestigation";
    case SaveRefusal::NoHub: return "SaveNoHub";
  }
  // Reached only by a value outside the enum.
  return "";
}

// The reason goes to the log by its key and to the player through the string table. Without a
// status text the log line still comes.
void PauseMenu::sayWhy(SaveRefusal r) {
  hv::Log::info("save refused: {}", RefusalKey(r));
  if (hv::Text* t = saveStatusText.get()) t->setLocalizedString({kStringTable, RefusalKey(r), {}});
}

void PauseMenu::SaveDataToJSON(const std::string& savename) {
  // A click during a running save is the same click again: nothing, and nothing to say.
  if (IsSaving()) return;
  if (SaveRefusal r = CheckSaveAllowed(); r != SaveRefusal::None) {
    sayWhy(r);
    return;
  }
  if (hv::Text* t = saveStatusText.get()) t->setText("");
  // Set before the routine starts, so a second click already finds IsSaving() true and the menu
  // cannot close under the save.
  saveRunning_ = true;
  startRoutine(saveInto(savename));
}

void PauseMenu::HideForCapture(bool hidden) {
  hv::CanvasGroup* g = menuGroup.get();
  if (!g) return;
  // The menu is made invisible but stays active, so IsShown() holds and update() leaves cursor and
  // camera as they are for a shown menu. The group also stops taking input, or unseen buttons
  // could be pressed.
  g->alpha = hidden ? 0.0f : 1.0f;
  g->blocksRaycasts = !hidden;
  g->interactable = !hidden;
}

// Saves through the hub's room save when roomSave is set, and by SaveDataToJSON() otherwise. The
// room path repeats the same checks, since it does not pass through that method.
void PauseMenu::SaveSlot(const std::string& savename) {
  if (!roomSave) {
    SaveDataToJSON(savename);
    return;
  }
  if (IsSaving()) return;
  if (SaveRefusal r = CheckSaveAllowed(); r != SaveRefusal::None) {
    sayWhy(r);
    return;
  }
  if (hv::Text* t = saveStatusText.get()) t->setText("");
  hub()->SaveInARoom(savename);
  // Noted as soon as the room save is asked for, whereas saveInto() notes its slot after the save
  // has ended.
  lastSavedSlot = savename;
}

// The name is taken by value because the coroutine outlives its caller; a reference could dangle
// after the first wait.
hv::Routine PauseMenu::saveInto(std::string savename) {
  GameScript* h = hub();
  if (!h) {
    // The flag has to fall on this way out too, or the menu would count as saving from then on and
    // neither open, close nor save.
    saveRunning_ = false;
    co_return;
  }
  hv::RoutineHandle save = startRoutine(h->SaveProcess(savename, false));
  co_await save;
  saveRunning_ = false;
  lastSavedSlot = savename;
  hv::Log::info("the pause menu's save into '{}' finished", savename);
}

void PauseMenu::PlaySound(const std::shared_ptr<hv::AudioClip>& clip) {
  if (hv::AudioSource* s = source.live(); s && clip) s->playOneShot(clip);
}

// ---- settings ------------------------------------------------------------------------------

void PauseMenu::ShowFPS(bool state) { setActive(fps, state); }

void PauseMenu::SetMotionBlur(bool state) { hv::RenderPipeline::of(engine()).motionBlur.setActive(state); }

void PauseMenu::SetAO(bool state) { hv::RenderPipeline::of(engine()).ambientOcclusion.setActive(state); }

namespace {
template <class T>
void setEffect(hv::PostProcessVolume* volume, bool state) {
  // A scene without a volume, a profile or this effect simply keeps its look.
  if (!volume || !volume->profile) return;
  if (T* effect = volume->profile->get<T>()) effect->active = state;
}
}  // namespace

void PauseMenu::SetBloom(bool state) { setEffect<hv::Bloom>(postProcessingVolume.live(), state); }

void PauseMenu::SetDOF(bool state) { setEffect<hv::DepthOfField>(postProcessingVolume.live(), state); }

// Colour grading is four effects of the profile, switched together.
void PauseMenu::SetColorGrading(bool state) {
  hv::PostProcessVolume* v = postProcessingVolume.live();
  setEffect<hv::ColorAdjustments>(v, state);
  setEffect<hv::LiftGammaGain>(v, state);
  setEffect<hv::WhiteBalance>(v, state);
  setEffect<hv::ColorCurves>(v, state);
}

void PauseMenu::SetRenderDistance(float distance) {
  // The orbit camera's lens is the main camera's while it drives it.
  if (hv::Camera* c = cam.live()) c->farClipPlane = distance;
}

void PauseMenu::InvertX(bool state) {
  if (hv::FreeLookCamera* orbit = cameraS.live()) orbit->xAxis.invertInput = state;
  // Kept even without an orbit camera, since the port's invertX() answers from this field.
  invertX = state;
}

void PauseMenu::InvertY(bool state) {
  invertY = state;
  // The orbit's own vertical axis runs inverted by default.
  if (hv::FreeLookCamera* orbit = cameraS.live()) orbit->yAxis.invertInput = !state;
}

void PauseMenu::SetPreset(int preset) {
  // Presets run from 0 to 2, the places of kPresetLevels used here; other values leave the quality
  // as it is.
  if (preset < 0 || preset > 2) return;
  hv::QualitySettings::of(engine()).setLevel(kPresetLevels[preset]);
}

void PauseMenu::SetFps() { hv::QualitySettings::of(engine()).setMaxQueuedFrames(kQueuedFrames); }

// Sets the widgets without notifying, or showing the current state would run their change
// handlers. Level 5 shows as entry 2, level 2 as entry 1, and the rest, such as 3, as entry 0.
void PauseMenu::CheckChanges() {
  hv::QualitySettings& q = hv::QualitySettings::of(engine());
  if (hv::Toggle* t = shadowstoggle.live()) t->setIsOnWithoutNotify(q.shadowsAllowed());
  if (hv::Dropdown* d = GraphicsDropdown.live()) d->setValueWithoutNotify(q.level() == 5 ? 2 : q.level() == 2 ? 1 : 0);
}

void PauseMenu::SkyboxChanged(bool state) {
  if (hv::Camera* c = cam.live()) c->clearFlags = state ? hv::CameraClearFlags::Skybox : hv::CameraClearFlags::SolidColor;
}

// ---- the port --------------------------------------------------------------------------------

PauseMenu* ScenePauseMenu::menu() const { return PauseMenu::Singleton(engine_); }

void ScenePauseMenu::setCutsceneMode(bool state) {
  // Sets the bare flag, unlike ToggleCutsceneMode(): camera and HUD are left as they are, and
  // later showGUI() and toggleCamera() calls are dropped until it is cleared. A caller that wants
  // them hidden does that first.
  if (PauseMenu* m = menu()) m->cutsceneMode = state;
}
void ScenePauseMenu::toggleCamera(bool state) {
  if (PauseMenu* m = menu()) m->ToggleCamera(state);
}
void ScenePauseMenu::showGUI(bool state) {
  if (PauseMenu* m = menu()) m->ShowGUI(state);
}
void ScenePauseMenu::showCursor(bool state) {
  PauseMenu* m = menu();
  if (m) m->showCursor = state;
  // The menu's update frees the cursor; while a window (the day's summary) holds the menu
  // switched off, the cursor is freed here, or that window's buttons could not be chosen.
  if (m && m->enabled() && m->gameObject().activeInHierarchy()) return;
  // Only a request to show is carried out here; hiding is left to the menu's update() once it runs
  // again.
  if (auto* ui = engine_.system<hv::UiEventSystem>(); ui && state) {
    ui->setCursorVisible(true);
    ui->setCursorLocked(false);
  }
}
void ScenePauseMenu::hideControls(bool state) {
  if (PauseMenu* m = menu()) m->DisableControlsVisibilityGameUI(state);
}
void ScenePauseMenu::victimWindowHolds(bool state) {
  if (PauseMenu* m = menu()) m->isShowingVictimWindow = state;
}
bool ScenePauseMenu::isOpen() {
  PauseMenu* m = menu();
  // Answers from the flag, not from what is on screen: after disablePausing() it is true with no
  // menu showing.
  return m && m->isInPauseMenu;
}
bool ScenePauseMenu::invertX() {
  PauseMenu* m = menu();
  return m && m->invertX;
}
bool ScenePauseMenu::invertY() {
  PauseMenu* m = menu();
  return m && m->invertY;
}
void ScenePauseMenu::disableScripts(bool state) {
  if (PauseMenu* m = menu()) m->DisableScripts(state);
}
void ScenePauseMenu::disablePausing() {
  if (PauseMenu* m = menu()) m->FreezeMenu();
}
bool ScenePauseMenu::isLocked() {
  PauseMenu* m = menu();
  return m && m->IsLocked();
}
void ScenePauseMenu::setMenuEnabled(bool state) {
  if (PauseMenu* m = menu()) m->setEnabled(state);
}
void ScenePauseMenu::saveDataToJSON(const std::string& savename) {
  // The caller gets no result: a refusal shows only in the log and the menu's status text.
  if (PauseMenu* m = menu()) m->SaveDataToJSON(savename);
}
