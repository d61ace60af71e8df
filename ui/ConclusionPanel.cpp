/*
 * Builds the hub's full-screen summary as a template, then switches and fades its parts. The
 * builder makes the objects once, stores a reference to each in the panel and leaves the whole
 * hidden. Show resets what an earlier use left behind, and the caller brings parts in by passing
 * their groups to Fade. A button press goes to the GameScript found at that moment, so the panel
 * itself holds no game state.
 */
#include "ui/ConclusionPanel.h"

#include <algorithm>

#include "core/GameScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

// The group is held by reference and looked up again after each wait, because it may be destroyed
// between frames; the fade then just ends. It starts from the current alpha, so a fade from 0.4 to
// 1 stands at 0.7 after half a second.
hv::Routine fadeGroup(hv::Ref<hv::CanvasGroup> group, float to) {
  hv::CanvasGroup* g = group.live();
  if (!g) co_return;
  const float from = g->alpha;
  float t = 0;
  while (t < ConclusionPanel::kFadeSeconds) {
    co_await hv::NextFrame{};
    g = group.live();
    if (!g) co_return;
    t += g->engine().time().unscaledDeltaTime;
    // The cap keeps a long last frame from overshooting: 1.2 elapsed seconds still count as a
    // ratio of 1.
    g->alpha = from + (to - from) * std::min(1.0f, t / ConclusionPanel::kFadeSeconds);
  }
  g->alpha = to;
}

}  // namespace

void ConclusionPanel::Fade(hv::Component& runner, hv::CanvasGroup* group, float to) {
  if (!group) return;
  runner.startRoutine(fadeGroup(hv::refOf(group), to));
}

void ConclusionPanel::Show() {
  gameObject().setActive(true);
  // A button's caption has its own group, so a button switched on after this shows its plate bare
  // until that group is faded in.
  for (auto* g : {backgroundGroup.live(), resultsGroup.live(), finalGroup.live(), captionGroup1.live(), captionGroup2.live(),
                  captionGroup3.live()})
    if (g) g->alpha = 0;
  for (auto* t : {resultsText.live(), finalText.live()})
    if (t) t->color = {1, 1, 1, 1};
  // The buttons lie outside the background, results and final groups, so they are hidden by
  // deactivation instead of alpha.
  for (auto* b : {finalButton1.live(), finalButton2.live(), finalButton3.live()})
    if (b) b->setActive(false);
}

void ConclusionPanel::Hide() { gameObject().setActive(false); }

namespace {

// Above the hint windows at 20 and below the game-over screen at 30.
constexpr int kConclusionSorting = 25;

hv::GameObject* part(hv::Engine& e, hv::GameObject& parent, const std::string& name) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).stretchToParent();
  return g;
}

hv::Text* text(hv::Engine& e, hv::GameObject& parent, const std::string& name, float size, hv::Vec2 anchor, hv::Vec2 box) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).anchorAt(anchor, box, {0, 0});
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = size;
  t->alignment = hv::UiTextAlign::Center;
  return t;
}

void buildConclusion(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  auto* canvas = root.addComponent<hv::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kConclusionSorting;
  auto* panel = root.addComponent<ConclusionPanel>();

  hv::GameObject* background = part(e, root, "ConclusionBackground");
  auto* image = background->addComponent<hv::Image>();
  image->color = {0.05f, 0.04f, 0.08f, 0.94f};
  panel->conclusionBackground = hv::refOf(image);
  panel->backgroundGroup = hv::refOf(background->addComponent<hv::CanvasGroup>());

  hv::GameObject* results = part(e, root, "Results");
  panel->resultsGroup = hv::refOf(results->addComponent<hv::CanvasGroup>());
  panel->resultsText = hv::refOf(text(e, *results, "ResultsText", 28, {0.5f, 0.62f}, {900, 220}));
  hv::GameObject* final = part(e, root, "Final");
  panel->finalGroup = hv::refOf(final->addComponent<hv::CanvasGroup>());
  panel->finalText = hv::refOf(text(e, *final, "FinalText", 34, {0.5f, 0.4f}, {900, 80}));

  // The buttons: 1 and 2 side by side for a caught player, 3 alone for one who got away.
  const struct {
    const char* name;
    const char* caption;
    hv::Vec2 pos;
    void (*press)(GameScript&);
  } buttons[] = {
      {"FinalButton1", "RestartGame", {-150, -200}, [](GameScript& h) { h.RestartGame(); }},
      {"FinalButton2", "SendToMenu", {150, -200}, [](GameScript& h) { h.SendToMenu(); }},
      {"FinalButton3", "ContinueDayAfterSchool", {0, -200}, [](GameScript& h) { h.ContinueDayAfterSchool(); }},
  };
  // These three arrays run parallel to buttons: index i must mean the same button in each, or a
  // caption or group would land in another button's slot.
  hv::Ref<hv::GameObject>* slots[] = {&panel->finalButton1, &panel->finalButton2, &panel->finalButton3};
  hv::Ref<hv::Text>* captions[] = {&panel->TextButton1, &panel->TextButton2, &panel->TextButton3};
  hv::Ref<hv::CanvasGroup>* groups[] = {&panel->captionGroup1, &panel->captionGroup2, &panel->captionGroup3};
  hv::Engine* engine = &e;
  for (int i = 0; i < 3; ++i) {
    hv::GameObject* g = e.createObject(buttons[i].name, &root.transform());
    hv::RectTransform::of(*g).anchorAt({0.5f, 0.5f}, {260, 56}, buttons[i].pos);
    g->addComponent<hv::Image>()->color = {0.85f, 0.2f, 0.35f, 1};
    auto* b = g->addComponent<hv::Button>();
    hv::GameObject* c = part(e, *g, "Text");
    *groups[i] = hv::refOf(c->addComponent<hv::CanvasGroup>());
    auto* t = c->addComponent<hv::Text>();
    t->fontSize = 22;
    t->alignment = hv::UiTextAlign::Center;
    t->setLocalizedString({"GameStrings", buttons[i].caption, {}});
    *captions[i] = hv::refOf(t);
    // Copied out of the local table, which is gone by the time a click runs the listener.
    auto press = buttons[i].press;
    b->onClick.addListener([engine, press] {
      if (GameScript* hub = GameScript::Singleton(*engine)) press(*hub);
      else hv::Log::error("the day's summary: no hub to act for its button");
    });
    g->setActive(false);
    *slots[i] = g->ref();
  }
  root.setActive(false);
}

}  // namespace

HV_REGISTER_TEMPLATE(ConclusionPanel::kTemplatePath, buildConclusion);
