#pragma once
// A test world with the interface windows of the game placed as a scene would: a canvas, the
// hint service, the tip window and the game-over screen, all from their templates.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/ClipPlayer.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiWorld.h"
#include "ui/AlertWindow.h"
#include "ui/AlertWindowManager.h"
#include "ui/GameoverScreenScript.h"
#include "ui/TipScript.h"

namespace hvtest {

struct HintWorld : UiWorld {
  hv::Canvas* mainCanvas;
  AlertWindowManager* hints = nullptr;
  TipScript* tip = nullptr;
  GameoverScreenScript* gameOver = nullptr;

  explicit HintWorld(const std::string& name = "hints") : UiWorld(name) {
    mainCanvas = canvas("Canvas");
    hv::Transform* parent = &mainCanvas->transform();
    hints = engine.resources().instantiate("UI/HintWindows", parent)->getComponent<AlertWindowManager>();
    tip = engine.resources().instantiate("UI/TipWindow", parent)->getComponent<TipScript>();
    gameOver = engine.resources().instantiate("UI/GameOverScreen", parent)->getComponent<GameoverScreenScript>();
    tip->gameoverScreen = hv::refOf(gameOver);
    gameOver->mainCanvas = hv::refOf(mainCanvas);
  }

  AlertWindow& window(int i) { return *hints->alertWindows.at(i).get(); }
  float alpha(int i) { return window(i).windowCanvasGroup->alpha; }
  std::string hintText(const std::string& key) { return engine.localization().get("AlertWindow", key); }
  // Whole frames of the fixed test frame time.
  void seconds(double s) { step(static_cast<int>(s / kDt + 0.5)); }
};

}  // namespace hvtest
