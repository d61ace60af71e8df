// The interface windows of this folder as templates: the hint service with its pop-ups, the tip
// window and the game-over screen. A scene builder places them under its "Canvas".
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/AlertWindow.h"
#include "ui/AlertWindowManager.h"
#include "ui/GameoverScreenScript.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "platform/core/Log.h"
#include "ui/TipScript.h"
#include "platform/anim/ClipPlayer.h"

namespace {

constexpr int kHintWindowCount = 3;
const hv::Vec2 kHintWindowSize{520, 56};
constexpr float kHintWindowGap = 8;
const char* const kHintTable = "AlertWindow";

hv::LocalizedString hintString(const char* key) { return {kHintTable, key, {}}; }

hv::GameObject* child(hv::Engine& e, hv::GameObject& parent, const std::string& name) {
  return e.createObject(name, &parent.transform());
}

hv::Text* label(hv::Engine& e, hv::GameObject& parent, const std::string& name, float size) {
  hv::GameObject* g = child(e, parent, name);
  hv::RectTransform::of(*g).stretchToParent();
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = size;
  t->alignment = hv::UiTextAlign::Center;
  return t;
}

hv::Button* button(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec2 pos, const hv::LocalizedString& caption) {
  hv::GameObject* g = child(e, parent, name);
  hv::RectTransform::of(*g).anchorAt({0.5f, 0.5f}, {240, 56}, pos);
  g->addComponent<hv::Image>()->color = {0.85f, 0.2f, 0.35f, 1};
  auto* b = g->addComponent<hv::Button>();
  label(e, *g, "Text", 22)->setLocalizedString(caption);
  return b;
}

// Each window draws on its own canvas, over the HUD whichever canvas it is placed under, and
// stays visible when the game-over screen switches the main canvas off. Hints lie under the
// game-over screen, which hides them, and under the tip window, which dims them.
constexpr int kHintSorting = 20;
constexpr int kGameOverSorting = 30;
constexpr int kTipSorting = 40;

void ownCanvas(hv::GameObject& root, int sortingOrder) {
  hv::RectTransform::of(root).stretchToParent();
  auto* c = root.addComponent<hv::Canvas>();
  c->overrideSorting = true;
  c->sortingOrder = sortingOrder;
}


void buildHintWindows(hv::Engine& e, hv::GameObject& root) {
  // The stack hangs from the top centre of the screen, newest rotation slot lowest.
  ownCanvas(root, kHintSorting);
  auto* manager = root.addComponent<AlertWindowManager>();
  for (int i = 0; i < kHintWindowCount; ++i) {
    hv::GameObject* g = child(e, root, "AlertWindow" + std::to_string(i));
    float y = -(kHintWindowSize.y / 2 + 24) - i * (kHintWindowSize.y + kHintWindowGap);
    hv::RectTransform::of(*g).anchorAt({0.5f, 1.0f}, kHintWindowSize, {0, y});
    auto* group = g->addComponent<hv::CanvasGroup>();
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* bg = g->addComponent<hv::Image>();
    bg->color = {0.08f, 0.05f, 0.1f, 0.85f};
    bg->raycastTarget = false;
    auto* w = g->addComponent<AlertWindow>();
    w->windowCanvasGroup = hv::refOf(group);
    w->text = hv::refOf(label(e, *g, "Text", 20));
    w->anim = hv::refOf(g->addComponent<hv::ClipPlayer>());
    w->anim->loadClips(std::string("UI/AlertWindowClips"));
    w->alertScriptLocTable = kHintTable;
    w->busyStLStr = hintString("Busy");
    w->blWashedLStr = hintString("BloodWashed");
    w->vArmedLStr = hintString("VisiblyArmed");
    w->saveLoadedLStr = hintString("SaveLoaded");
    w->beforeClassLStr = hintString("BeforeClass");
    w->doorClosedLStr = hintString("DoorClosed");
    w->questComplLStr = hintString("QuestCompleted");
    w->adLStr = hintString("Ad");
    w->provaccessLStr = hintString("ProvideAccess");
    w->errorLStr = hintString("Error");
    w->foundcorpseLStr = hintString("FoundCorpse");
    w->hideCorpseErrorLStr = hintString("HideCorpseError");
    w->corpseHiddenSuccessfullyLStr = hintString("CorpseHiddenSuccessfully");
    w->foundBloodLStr = hintString("FoundBlood");
    w->noloveLetterLStr = hintString("NoLoveLetter");
    w->senpaiCanSee = hintString("SenpaiCanSee");
    w->setEnabled(false);
    manager->alertWindows.push_back(hv::refOf(w));
  }
}

void buildTipWindow(hv::Engine& e, hv::GameObject& root) {
  // A dimmed full screen that takes every click, with the panel in the middle.
  ownCanvas(root, kTipSorting);
  root.addComponent<hv::Image>()->color = {0, 0, 0, 0.6f};
  auto* tip = root.addComponent<TipScript>();
  hv::GameObject* panel = child(e, root, "Panel");
  // A little below the middle, clear of the hints hanging from the top.
  hv::RectTransform::of(*panel).anchorAt({0.5f, 0.5f}, {640, 320}, {0, -40});
  panel->addComponent<hv::Image>()->color = {0.1f, 0.07f, 0.12f, 0.95f};

  hv::GameObject* textBox = child(e, *panel, "TipText");
  hv::RectTransform::of(*textBox).anchorAt({0.5f, 0.5f}, {580, 160}, {0, 50});
  auto* text = textBox->addComponent<hv::Text>();
  text->fontSize = 24;
  text->alignment = hv::UiTextAlign::Center;
  tip->tipText = hv::refOf(text);

  hv::Button* tipButton = button(e, *panel, "TipButton", {-140, -100}, hintString("TipContinue"));
  hv::Button* adButton = button(e, *panel, "WatchAdButton", {140, -100}, hintString("TipRevive"));
  tip->tipButton = hv::refOf(tipButton);
  tip->tipButtonText = hv::refOf(tipButton->gameObject().getComponentInChildren<hv::Text>());
  tip->hideTipCaption = hintString("TipContinue");
  tip->restartCaption = hintString("TipRestart");
  tip->endingCaption = hintString("TipMainMenu");
  tip->watchAdButton = hv::refOf(adButton);

  hv::GameObject* tryLater = child(e, *panel, "TryLaterText");
  hv::RectTransform::of(*tryLater).anchorAt({0.5f, 0.5f}, {240, 30}, {140, -50});
  label(e, *tryLater, "Text", 16)->setLocalizedString(hintString("TipTryLater"));
  hv::GameObject* loading = child(e, *panel, "LoadText");
  hv::RectTransform::of(*loading).anchorAt({0.5f, 0.5f}, {240, 30}, {140, -50});
  label(e, *loading, "Text", 16)->setLocalizedString(hintString("TipLoading"));
  tryLater->setActive(false);
  loading->setActive(false);
  tip->tryLaterText = tryLater->ref();
  tip->loadText = loading->ref();

  hv::Ref<TipScript> self = hv::refOf(tip);
  tipButton->onClick.addListener([self] {
    if (TipScript* t = self.live()) t->CloseWindow();
  });
  adButton->onClick.addListener([self] {
    if (TipScript* t = self.live()) GameServices::of(t->engine()).ads->watchAnAdToReviveCharacter();
  });
  root.setActive(false);
}

void buildGameoverScreen(hv::Engine& e, hv::GameObject& root) {
  ownCanvas(root, kGameOverSorting);
  auto* screen = root.addComponent<GameoverScreenScript>();
  hv::GameObject* background = child(e, root, "GameOverBackground");
  hv::RectTransform::of(*background).stretchToParent();
  background->addComponent<hv::Image>()->color = {0, 0, 0, 1};
  hv::GameObject* panel = child(e, root, "GameOverScreen");
  hv::RectTransform::of(*panel).stretchToParent();
  auto* text = label(e, *panel, "GameOverText", 48);
  text->setText("GAME OVER");
  // Hidden until the screen's show clip fades it in, after the background has gone black.
  text->color.a = 0;
  screen->gameOverText = hv::refOf(text);
  // The screen stays until the scene is left: its one button leaves it for the menu.
  hv::Button* menu = button(e, *panel, "GameOverMenuButton", {0, -120}, hintString("TipMainMenu"));
  hv::Engine* engine = &e;
  menu->onClick.addListener([engine] {
    if (GameScript* hub = GameScript::Singleton(*engine)) hub->SendToMenu();
    else hv::Log::error("game-over screen: no hub to go back to the menu with");
  });
  menu->gameObject().setActive(false);
  screen->menuButton = menu->gameObject().ref();
  screen->gameOverBackground = hv::refOf(background->addComponent<hv::ClipPlayer>());
  screen->gameOverBackground->loadClips(std::string("UI/GameOverClips"));
  screen->gameOverScreen = hv::refOf(panel->addComponent<hv::ClipPlayer>());
  screen->gameOverScreen->loadClips(std::string("UI/GameOverClips"));
  // The clips sit on the screen's parts, so their events are handed on to the screen itself.
  hv::Ref<GameoverScreenScript> self = hv::refOf(screen);
  for (hv::GameObject* part : {background, panel}) {
    auto* relay = part->addComponent<hv::Component>();
    for (const char* message : {"ShowGameOverText", "SetCursorVisible", "SetPlayerMeshVisibleToCamera", "SetGameOverText"})
      relay->bindMessage(message, [self, message](const hv::MessageArg& arg) {
        if (GameoverScreenScript* s = self.live()) s->gameObject().sendMessage(message, arg);
      });
  }
  panel->setActive(false);
  root.setActive(false);
}

}  // namespace

HV_REGISTER_TEMPLATE("UI/HintWindows", buildHintWindows);
HV_REGISTER_TEMPLATE("UI/TipWindow", buildTipWindow);
HV_REGISTER_TEMPLATE("UI/GameOverScreen", buildGameoverScreen);
