// The pause menu as a template: the menu's root with its three pages (the main page, the
// settings panel, the saves panel with one entry per slot), the click of its buttons, and the
// HUD's on-screen controls that the menu switches with the HUD. A scene places both under its
// "Canvas" and wires them to its player (see the scene wiring).
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Environment.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/FrameRateCounter.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/render/QualitySettings.h"
#include "ui/PauseMenu.h"

namespace {

// Over the tip and game-over windows: the menu opens over a tip on screen.
constexpr int kMenuSorting = 50;
constexpr hv::Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr hv::Color kPanel{0.1f, 0.07f, 0.12f, 0.95f};
constexpr hv::Color kButton{0.85f, 0.2f, 0.35f, 1};
constexpr hv::Color kRow{0.18f, 0.14f, 0.2f, 1};
constexpr hv::Color kCheck{1.0f, 0.78f, 0.2f, 1};
constexpr hv::Color kTrack{0.3f, 0.3f, 0.36f, 1};
const hv::Vec2 kButtonSize{300, 54};

hv::LocalizedString str(const char* key) { return {PauseMenu::kStringTable, key, {}}; }

hv::GameObject* child(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec2 anchor, hv::Vec2 size, hv::Vec2 pos = {}) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).anchorAt(anchor, size, pos);
  return g;
}

hv::Image* fill(hv::GameObject& g, hv::Color c, bool catchesClicks = true) {
  auto* i = g.addComponent<hv::Image>();
  i->color = c;
  i->raycastTarget = catchesClicks;
  return i;
}

hv::Text* label(hv::Engine& e, hv::GameObject& parent, const std::string& name, float size, hv::UiTextAlign align = hv::UiTextAlign::Center) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  hv::RectTransform::of(*g).stretchToParent();
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = size;
  t->alignment = align;
  t->color = hv::Color::white();
  return t;
}

// A short soft click: a falling tone under a quick decay.
std::shared_ptr<hv::AudioClip> clickSound() {
  static std::shared_ptr<hv::AudioClip> clip = [] {
    constexpr int rate = 22050;
    const int n = rate / 25;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(n));
    float phase = 0;
    for (int i = 0; i < n; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(n);
      phase += (1400.0f - 700.0f * u) / rate;
      const float v = std::sin(6.2831853f * phase) * std::exp(-6.0f * u) * 0.35f;
      pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * 32000.0f);
    }
    return hv::AudioClip::fromSamples("Sounds/MenuClick", pcm, rate);
  }();
  return clip;
}

struct Builder {
  hv::Engine& e;
  PauseMenu* menu;
  hv::Ref<PauseMenu> self;

  // A button that clicks and then does `act` on the menu.
  hv::Button* button(hv::GameObject& parent, const std::string& name, hv::Vec2 anchor, hv::Vec2 pos, const char* caption,
                     std::function<void(PauseMenu&)> act, hv::Vec2 size = kButtonSize) {
    hv::GameObject* g = child(e, parent, name, anchor, size, pos);
    fill(*g, kButton);
    auto* b = g->addComponent<hv::Button>();
    label(e, *g, "Text", 24)->setLocalizedString(str(caption));
    hv::Ref<PauseMenu> m = self;
    b->onClick.addListener([m, act] {
      if (PauseMenu* p = m.live()) {
        p->PlaySound(clickSound());
        act(*p);
      }
    });
    return b;
  }

  // A row of the settings panel: its caption on the left, its control on the right.
  hv::GameObject* row(hv::GameObject& panel, const std::string& name, int index, const char* caption) {
    const float y = -92.0f - 42.0f * static_cast<float>(index);
    hv::GameObject* r = child(e, panel, name, {0.5f, 1.0f}, {620, 36}, {0, y});
    fill(*r, kRow, false);
    hv::GameObject* c = child(e, *r, "Caption", {0.0f, 0.5f}, {380, 36}, {16, 0});
    hv::RectTransform::of(*c).pivot = {0.0f, 0.5f};
    label(e, *c, "Text", 20, hv::UiTextAlign::Left)->setLocalizedString(str(caption));
    return r;
  }

  hv::Toggle* toggle(hv::GameObject& panel, const std::string& name, int index, const char* caption, bool on,
                     std::function<void(PauseMenu&, bool)> act) {
    hv::GameObject* r = row(panel, name, index, caption);
    hv::GameObject* box = child(e, *r, "Toggle", {1.0f, 0.5f}, {30, 30}, {-30, 0});
    fill(*box, {0.92f, 0.92f, 0.9f, 1});
    auto* t = box->addComponent<hv::Toggle>();
    hv::GameObject* mark = child(e, *box, "Checkmark", {0.5f, 0.5f}, {20, 20});
    t->graphic = hv::Ref<hv::Graphic>(fill(*mark, kCheck, false));
    t->setIsOnWithoutNotify(on);
    hv::Ref<PauseMenu> m = self;
    t->onValueChanged.addListener([m, act](bool v) {
      if (PauseMenu* p = m.live()) {
        p->PlaySound(clickSound());
        act(*p, v);
      }
    });
    return t;
  }
};

void buildPauseMenu(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  auto* ownCanvas = root.addComponent<hv::Canvas>();
  ownCanvas->overrideSorting = true;
  ownCanvas->sortingOrder = kMenuSorting;
  auto* menu = root.addComponent<PauseMenu>();
  menu->menuGroup = hv::refOf(root.addComponent<hv::CanvasGroup>());
  auto* source = root.addComponent<hv::AudioSource>();
  source->playOnAwake = false;
  menu->source = hv::refOf(source);
  Builder b{e, menu, menu->self<PauseMenu>()};

  // The menu's root dims the game and takes every click meant for the world behind it.
  hv::GameObject* exitMenu = e.createObject("ExitMenu", &root.transform());
  hv::RectTransform::of(*exitMenu).stretchToParent();
  fill(*exitMenu, kDim);
  menu->exitMenu = exitMenu->ref();

  // ---- the main page ----
  hv::GameObject* page = child(e, *exitMenu, "Menu", {0.5f, 0.5f}, {420, 340});
  fill(*page, kPanel);
  hv::GameObject* title = child(e, *page, "Title", {0.5f, 1.0f}, {400, 60}, {0, -50});
  label(e, *title, "Text", 36)->setLocalizedString(str("Paused"));
  b.button(*page, "ResumeButton", {0.5f, 1.0f}, {0, -130}, "Resume", [](PauseMenu& m) { m.CloseMenu(); });
  b.button(*page, "SettingsButton", {0.5f, 1.0f}, {0, -200}, "Settings", [](PauseMenu& m) { m.OpenSettings(); });
  b.button(*page, "SavesButton", {0.5f, 1.0f}, {0, -270}, "SaveGame", [](PauseMenu& m) {
    // The page shows the saves panel itself; the menu only learns it left its main page.
    if (hv::GameObject* p = m.menu.get()) p->setActive(false);
    if (hv::GameObject* s = m.saves.get()) s->setActive(true);
    m.OpenSaveMenu();
  });
  menu->menu = page->ref();

  // ---- the settings panel ----
  hv::GameObject* settings = child(e, *exitMenu, "Settings", {0.5f, 0.5f}, {680, 690});
  fill(*settings, kPanel);
  hv::GameObject* st = child(e, *settings, "Title", {0.5f, 1.0f}, {600, 50}, {0, -38});
  label(e, *st, "Text", 32)->setLocalizedString(str("Settings"));
  int i = 0;
  b.toggle(*settings, "ShowFPS", i++, "ShowFPS", false, [](PauseMenu& m, bool v) { m.ShowFPS(v); });
  menu->shadowstoggle = hv::refOf(b.toggle(*settings, "Shadows", i++, "Shadows", true, [](PauseMenu& m, bool v) {
    hv::QualitySettings::of(m.engine()).setShadowsAllowed(v);
  }));
  b.toggle(*settings, "AmbientOcclusion", i++, "AmbientOcclusion", true, [](PauseMenu& m, bool v) { m.SetAO(v); });
  b.toggle(*settings, "MotionBlur", i++, "MotionBlur", false, [](PauseMenu& m, bool v) { m.SetMotionBlur(v); });
  b.toggle(*settings, "Bloom", i++, "Bloom", true, [](PauseMenu& m, bool v) { m.SetBloom(v); });
  b.toggle(*settings, "DepthOfField", i++, "DepthOfField", true, [](PauseMenu& m, bool v) { m.SetDOF(v); });
  b.toggle(*settings, "ColorGrading", i++, "ColorGrading", true, [](PauseMenu& m, bool v) { m.SetColorGrading(v); });
  b.toggle(*settings, "Skybox", i++, "Skybox", true, [](PauseMenu& m, bool v) { m.SkyboxChanged(v); });
  b.toggle(*settings, "InvertX", i++, "InvertX", false, [](PauseMenu& m, bool v) { m.InvertX(v); });
  b.toggle(*settings, "InvertY", i++, "InvertY", false, [](PauseMenu& m, bool v) { m.InvertY(v); });
  {
    hv::GameObject* r = b.row(*settings, "RenderDistance", i++, "RenderDistance");
    hv::GameObject* track = child(e, *r, "Slider", {1.0f, 0.5f}, {200, 12}, {-120, 0});
    fill(*track, kTrack);
    auto* slider = track->addComponent<hv::Slider>();
    hv::GameObject* filled = e.createObject("Fill", &track->transform());
    hv::RectTransform::of(*filled).stretchToParent();
    fill(*filled, kCheck, false);
    slider->fillRect = hv::refOf(&hv::RectTransform::of(*filled));
    slider->setMinValue(100);
    slider->setMaxValue(1000);
    slider->setValueWithoutNotify(1000);
    hv::Ref<PauseMenu> m = b.self;
    slider->onValueChanged.addListener([m](float v) {
      if (PauseMenu* p = m.live()) p->SetRenderDistance(v);
    });
  }
  {
    hv::GameObject* r = b.row(*settings, "Graphics", i++, "Graphics");
    hv::GameObject* box = child(e, *r, "Dropdown", {1.0f, 0.5f}, {200, 34}, {-120, 0});
    fill(*box, {0.92f, 0.92f, 0.9f, 1});
    auto* dropdown = box->addComponent<hv::Dropdown>();
    hv::Text* caption = label(e, *box, "Label", 18);
    caption->color = {0.08f, 0.08f, 0.1f, 1};
    dropdown->captionText = hv::refOf(caption);
    dropdown->addOptions({"Low", "Medium", "High"});
    hv::Ref<PauseMenu> m = b.self;
    dropdown->onValueChanged.addListener([m](int v) {
      if (PauseMenu* p = m.live()) {
        p->PlaySound(clickSound());
        p->SetPreset(v);
      }
    });
    menu->GraphicsDropdown = hv::refOf(dropdown);
  }
  b.button(*settings, "BackButton", {0.5f, 0.0f}, {0, 42}, "Back", [](PauseMenu& m) { m.GoBack(); });
  settings->setActive(false);
  menu->settings = settings->ref();

  // ---- the saves panel ----
  hv::GameObject* saves = child(e, *exitMenu, "Saves", {0.5f, 0.5f}, {560, 500});
  fill(*saves, kPanel);
  hv::GameObject* svt = child(e, *saves, "Title", {0.5f, 1.0f}, {500, 50}, {0, -40});
  label(e, *svt, "Text", 32)->setLocalizedString(str("SaveGame"));
  for (int s = 0; s < 4; ++s) {
    const std::string slot = "Slot" + std::to_string(s + 1);
    hv::GameObject* entry = child(e, *saves, slot, {0.5f, 1.0f}, {500, 60}, {0, -110.0f - 70.0f * static_cast<float>(s)});
    fill(*entry, kRow, false);
    hv::GameObject* name = child(e, *entry, "SlotName", {0.0f, 0.5f}, {260, 60}, {20, 0});
    hv::RectTransform::of(*name).pivot = {0.0f, 0.5f};
    label(e, *name, "Text", 24, hv::UiTextAlign::Left)->setText(slot);
    b.button(*entry, "SaveButton", {1.0f, 0.5f}, {-90, 0}, "Save", [slot](PauseMenu& m) { m.SaveSlot(slot); }, {150, 44});
  }
  hv::GameObject* status = child(e, *saves, "SaveStatus", {0.5f, 0.0f}, {520, 36}, {0, 110});
  hv::Text* statusText = label(e, *status, "Text", 20);
  statusText->color = {1.0f, 0.85f, 0.55f, 1};
  menu->saveStatusText = hv::refOf(statusText);
  b.button(*saves, "BackButton", {0.5f, 0.0f}, {0, 50}, "Back", [](PauseMenu& m) {
    if (hv::GameObject* s = m.saves.get()) s->setActive(false);
    if (hv::GameObject* p = m.menu.get()) p->setActive(true);
  });
  saves->setActive(false);
  menu->saves = saves->ref();
  exitMenu->setActive(false);
}
HV_REGISTER_TEMPLATE(PauseMenu::kTemplatePath, buildPauseMenu);

// ---- the HUD's on-screen controls -----------------------------------------------------------

hv::GameObject* roundButton(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec2 anchor, float size,
                            const char* caption, hv::Color c) {
  hv::GameObject* g = child(e, parent, name, anchor, {size, size});
  fill(*g, c);
  g->addComponent<hv::Button>();
  label(e, *g, "Text", 20)->setLocalizedString(str(caption));
  return g;
}

void buildHudControls(hv::Engine& e, hv::GameObject& root) {
  hv::RectTransform::of(root).stretchToParent();
  // The phone's stick at the left thumb and its buttons at the right, for handheld devices.
  hv::GameObject* stick = child(e, root, "Joystick", {0.12f, 0.22f}, {220, 220});
  fill(*stick, {1, 1, 1, 0.12f});
  hv::GameObject* knob = child(e, *stick, "Handle", {0.5f, 0.5f}, {90, 90});
  fill(*knob, {1, 1, 1, 0.35f}, false);
  auto* pad = stick->addComponent<hv::OnScreenJoystick>();
  (void)pad;
  const hv::Color shade{0.2f, 0.2f, 0.28f, 0.75f};
  roundButton(e, root, "RunButton", {0.78f, 0.12f}, 100, "Run", shade);
  roundButton(e, root, "CrouchButton", {0.70f, 0.12f}, 90, "Crouch", shade);
  roundButton(e, root, "ThrowItemButton", {0.78f, 0.36f}, 90, "Throw", shade);
  roundButton(e, root, "GiggleButton", {0.70f, 0.36f}, 90, "Giggle", shade);
  roundButton(e, root, "MenuButton", {0.04f, 0.93f}, 70, "Menu", shade);
  // The stick, the run and the menu buttons belong to phones; the menu's start shows the others
  // there as the character allows.
  const bool handheld = e.environment().deviceClass == hv::DeviceClass::Handheld;
  for (const char* n : {"Joystick", "RunButton", "MenuButton"})
    if (hv::Transform* t = root.transform().find(n)) t->gameObject().setActive(handheld);
  for (const char* n : {"CrouchButton", "ThrowItemButton", "GiggleButton"})
    if (hv::Transform* t = root.transform().find(n)) t->gameObject().setActive(false);

  // The desktop's phone icon with the key that raises the phone, and its unread badge.
  hv::GameObject* icon = child(e, root, "PhoneIconDesktop", {1.0f, 0.0f}, {84, 120}, {-60, 90});
  fill(*icon, {0.12f, 0.12f, 0.16f, 0.9f}, false);
  hv::GameObject* screen = child(e, *icon, "Screen", {0.5f, 0.55f}, {66, 84});
  fill(*screen, {0.35f, 0.55f, 0.85f, 0.9f}, false);
  hv::GameObject* key = child(e, *icon, "Key", {0.5f, 0.0f}, {40, 26}, {0, 2});
  label(e, *key, "Text", 18)->setText("E");
  hv::GameObject* badge = child(e, *icon, "NotifIcon", {1.0f, 1.0f}, {28, 28}, {-4, -4});
  fill(*badge, {0.9f, 0.15f, 0.2f, 1}, false);
  badge->setActive(false);

  // The frame counter, off until the settings ask for it.
  hv::GameObject* counter = child(e, root, "FPS", {0.0f, 1.0f}, {160, 30}, {90, -20});
  hv::Text* fpsText = label(e, *counter, "Text", 18, hv::UiTextAlign::Left);
  fpsText->outlineWidth = 1;
  fpsText->gameObject().addComponent<hv::FrameRateCounter>();
  counter->setActive(false);
}
HV_REGISTER_TEMPLATE("UI/HudControls", buildHudControls);

}  // namespace
