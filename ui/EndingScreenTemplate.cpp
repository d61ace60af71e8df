// The ending screen, put under the day banner the first time an ending is shown: a dark
// backdrop with the ending's caption and text, and one control. The plain state offers the way
// back to the menu; the senpai's ending offers the way on instead.
#include "core/GameScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

// Over the HUD and the hints, under the tip window.
constexpr int kEndingSorting = 35;
// Both the time of the last alpha key and the length of the clip, so a state ends just as the
// screen is fully shown.
constexpr double kFadeIn = 1.0;

// Makes centred text in a box of fixed size at one anchor point; no wording is set here.
hv::Text* label(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec2 anchor, hv::Vec2 size, float fontSize) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  auto& rt = hv::RectTransform::of(*g);
  rt.setAnchors(anchor, anchor);
  rt.sizeDelta = size;
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = fontSize;
  t->alignment = hv::UiTextAlign::Center;
  return t;
}

// Both controls are made at the same spot, so only one may be usable at a time. Each starts clear
// and deaf to clicks through its own group, and the state that is played switches one on. The
// caption sits under that group, so it shows and hides with the plate.
hv::Button* control(hv::Engine& e, hv::GameObject& parent, const std::string& name, const hv::LocalizedString& caption) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).anchorAt({0.5f, 0.2f}, {260, 56}, {0, 0});
  g->addComponent<hv::Image>()->color = {0.85f, 0.2f, 0.35f, 1};
  auto* group = g->addComponent<hv::CanvasGroup>();
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
  auto* b = g->addComponent<hv::Button>();
  hv::GameObject* text = e.createObject("Text", &g->transform());
  hv::RectTransform::of(*text).stretchToParent();
  auto* t = text->addComponent<hv::Text>();
  t->fontSize = 22;
  t->alignment = hv::UiTextAlign::Center;
  t->setLocalizedString(caption);
  return b;
}

// One control shown and usable, the other hidden, while the whole screen fades in.
nlohmann::json state(const std::string& name, const char* shown, const char* hidden) {
  // The first curve fades the whole screen; the loop then sets each control in one step at time 0,
  // so neither is seen half switched.
  nlohmann::json curves = nlohmann::json::array();
  curves.push_back({{"path", ""}, {"property", "alpha"}, {"keys", {{0, 0}, {kFadeIn, 1}}}});
  // Alpha alone would leave the hidden control able to take clicks meant for the one drawn in the
  // same place, so all three properties switch together.
  for (const char* property : {"alpha", "interactable", "blocksRaycasts"}) {
    curves.push_back({{"path", shown}, {"property", property}, {"interpolation", "constant"}, {"keys", {{0, 1}}}});
    curves.push_back({{"path", hidden}, {"property", property}, {"interpolation", "constant"}, {"keys", {{0, 0}}}});
  }
  return {{"name", name}, {"length", kFadeIn}, {"curves", curves}};
}

// The root carries the canvas, the backdrop and the group together, so a single alpha curve fades
// everything. That alpha starts at 0, and the screen stays clear until a state is played.
void buildEndingScreen(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  auto* canvas = root.addComponent<hv::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kEndingSorting;
  root.addComponent<hv::Image>()->color = {0.03f, 0.01f, 0.04f, 0.94f};
  auto* group = root.addComponent<hv::CanvasGroup>();
  group->alpha = 0;
  hv::Text* caption = label(e, root, "StartScreenText3", {0.5f, 0.62f}, {1000, 80}, 56);
  caption->color = {0.9f, 0.15f, 0.3f, 1};
  caption->outlineWidth = 3;
  label(e, root, "StartScreenText4", {0.5f, 0.45f}, {1100, 160}, 22);

  // The listeners outlive this call, so they keep the engine's address by value and look the hub
  // up on each click.
  hv::Engine* engine = &e;
  control(e, root, "EndingMenuButton", {"GameStrings", "SendToMenu", {}})->onClick.addListener([engine] {
    if (GameScript* hub = GameScript::Singleton(*engine)) hub->SendToMenu();
    else hv::Log::error("ending screen: no hub to go back to the menu with");
  });
  control(e, root, "EndingContinueButton", {"AlertWindow", "TipContinue", {}})->onClick.addListener([engine] {
    if (GameScript* hub = GameScript::Singleton(*engine)) hub->ContinueAfterEnding();
    else hv::Log::error("ending screen: no hub to continue with");
  });
  // The two states differ only in name and in which control they show. The control names double as
  // curve paths, so renaming an object above means renaming it here too.
  root.addComponent<hv::ClipPlayer>()->loadClips(nlohmann::json{
      {"clips",
       {state(GameScript::kEndingState, "EndingMenuButton", "EndingContinueButton"),
        state(GameScript::kEndingContinueState, "EndingContinueButton", "EndingMenuButton")}}});
}

}  // namespace

HV_REGISTER_TEMPLATE("UI/EndingScreen", buildEndingScreen);
