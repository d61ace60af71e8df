/*
 * Builds small canvas trees, steps the world, and reads the draw list that the interface system
 * produced for that frame. The checks cover the order of the commands, the alpha, rectangle and
 * fill they carry, and which elements are left out. Changes to the tree show in the list only
 * after another step. The last test needs no drawing: it sets and reads animated properties by
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "UiWorld.h"

namespace hv {
namespace {

using hvtest::UiWorld;

// Reduces each command to its sprite name, or to "text:" and the words for a label, so a whole
// frame's order can be compared at once.
std::vector<std::string> sprites(const UiDrawList& l) {
  std::vector<std::string> out;
  for (auto& c : l.cmds) out.push_back(c.kind == UiDrawKind::Text ? "text:" + c.text : c.sprite);
  return out;
}

// Returns the image so that a caller can hang more pictures under it or change its colour, group
// or state before the step.
Image* picture(UiWorld& w, const std::string& name, GameObject* parent, const std::string& sprite) {
  auto* img = w.fill(name, parent)->addComponent<Image>();
  img->sprite = sprite;
  return img;
}

TEST(UiSystem, draws_canvases_by_sorting_order_then_hierarchy_and_each_tree_depth_first) {
  UiWorld w;
  auto* hud = w.canvas("Hud", 0);
  auto* popups = w.canvas("Popups", 5);
  auto* menu = w.canvas("Menu", 0);  // same order as the HUD, later in the hierarchy
  picture(w, "Tip", &popups->gameObject(), "tip");
  auto* bar = picture(w, "Bar", &hud->gameObject(), "bar");
  picture(w, "Fill", &bar->gameObject(), "bar/fill");
  picture(w, "Clock", &hud->gameObject(), "clock");
  picture(w, "Page", &menu->gameObject(), "page");
  auto* label = w.fill("Caption", menu)->addComponent<Text>();
  label->setText("Paused");

  w.step();
  // Hud and Menu share order 0, so the hierarchy decides between them, and Popups with 5 comes
  // last. Within Hud, the bar's child is drawn before the bar's sibling, the clock.
  EXPECT_EQ(sprites(w.ui().drawList()), (std::vector<std::string>{"bar", "bar/fill", "clock", "page", "text:Paused", "tip"}));

  // First among its siblings, Menu now goes before Hud at the same order, while -1 takes Popups
  // from last place to first.
  menu->transform().setSiblingIndex(0);
  popups->sortingOrder = -1;
  w.step();
  EXPECT_EQ(sprites(w.ui().drawList()), (std::vector<std::string>{"tip", "page", "text:Paused", "bar", "bar/fill", "clock"}));
}

TEST(UiSystem, canvas_group_alphas_multiply_down_the_tree_and_hidden_things_are_not_drawn) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* window = picture(w, "Window", &canvas->gameObject(), "window");
  window->color = {1, 0.5f, 0.25f, 0.8f};
  window->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  auto* inner = picture(w, "Inner", &window->gameObject(), "inner");
  inner->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  auto* faded = picture(w, "Faded", &canvas->gameObject(), "faded");
  // An alpha of 0 leaves no command at all, not an invisible one.
  faded->gameObject().addComponent<CanvasGroup>()->alpha = 0;
  picture(w, "Off", &canvas->gameObject(), "off")->gameObject().setActive(false);
  picture(w, "Disabled", &canvas->gameObject(), "disabled")->setEnabled(false);

  w.step();
  const auto& cmds = w.ui().drawList().cmds;
  ASSERT_EQ(sprites(w.ui().drawList()), (std::vector<std::string>{"window", "inner"}));
  // A group also fades the graphic on its own object: 0.8 * 0.5 = 0.4. Only alpha is scaled, so
  // green stays 0.5.
  EXPECT_FLOAT_EQ(cmds[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(cmds[0].color.g, 0.5f);
  // The inner picture keeps its default alpha of 1 and passes through both groups: 1 * 0.5 * 0.5 =
  // 0.25. The window's own colour alpha of 0.8 is not handed down.
  EXPECT_FLOAT_EQ(cmds[1].color.a, 0.25f);
}

TEST(UiSystem, commands_carry_top_left_rectangles_fill_and_a_plain_rectangle_without_a_sprite) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* go = w.make("Reputation", &canvas->transform());
  auto& rt = RectTransform::of(*go);
  // With both anchors and the pivot in the bottom left corner, the anchored position is the
  // distance from the canvas corner to the bar's corner.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  rt.sizeDelta = {300, 20};
  rt.setAnchoredPosition({40, 30});  // from the bottom left
  auto* bar = go->addComponent<Image>();
  bar->type = ImageType::Filled;
  bar->fillMethod = UiFillMethod::Horizontal;
  bar->setFillAmount(0.3f);

  w.step();
  const UiDrawCmd& c = w.ui().drawList().cmds.at(0);
  EXPECT_EQ(c.kind, UiDrawKind::Rect);
  EXPECT_FLOAT_EQ(c.rect.x, 40);
  // Layout counts y upwards and commands count it downwards, from the top edge: the 720-high
  // screen less 30 below the bar and the bar's own 20 gives 670.
  EXPECT_FLOAT_EQ(c.rect.y, 720 - 30 - 20);
  EXPECT_FLOAT_EQ(c.rect.w, 300);
  EXPECT_EQ(c.fill, UiFillMethod::Horizontal);
  EXPECT_FLOAT_EQ(c.fillAmount, 0.3f);
}

TEST(UiSystem, a_control_shows_its_disabled_colour_while_its_group_is_not_interactable) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* group = w.fill("Menu", canvas)->addComponent<CanvasGroup>();
  auto* button = w.control<Button>("Save", &group->gameObject(), {100, 40});
  button->colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
  w.step();
  EXPECT_EQ(w.ui().drawList().cmds.at(0).color, Color::white());
  // Only the group changes; the button's own setting is left alone, yet its colour must follow.
  group->interactable = false;
  w.step();
  EXPECT_EQ(w.ui().drawList().cmds.at(0).color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

struct PropertyCase {
  std::string name;
  float value;
  float expected;  // what reads back (fill and alpha are clamped)
};

TEST(UiAnimatable, groups_images_and_labels_expose_their_animated_properties_by_name) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* group = w.make("G", &canvas->transform())->addComponent<CanvasGroup>();
  auto* image = w.fill("I", canvas)->addComponent<Image>();
  auto* text = w.fill("T", canvas)->addComponent<Text>();
  struct Target {
    UiAnimatable* a;
    std::vector<PropertyCase> cases;
  };
  const Target targets[] = {
      {group, {{"alpha", 0.25f, 0.25f}, {"alpha", 3, 1}}},
      {image, {{"fillAmount", 0.5f, 0.5f}, {"fillAmount", -1, 0}, {"color.r", 0.1f, 0.1f}, {"color.g", 0.2f, 0.2f},
               {"color.b", 0.3f, 0.3f}, {"color.a", 0.4f, 0.4f}}},
      {text, {{"color.a", 0.6f, 0.6f}}},
  };
  // The cases run in order on the same object, so the last one for a property decides what it
  // holds afterwards: alpha ends at 1 after the 3, and fillAmount at 0 after the -1.
  for (const auto& t : targets)
    for (const auto& c : t.cases) {
      EXPECT_TRUE(t.a->setProperty(c.name, c.value)) << c.name;
      EXPECT_FLOAT_EQ(t.a->getProperty(c.name), c.expected) << c.name;
    }
  // Reads the member directly, to show that the named property writes the image's real colour and
  // not a copy of its own.
  EXPECT_FLOAT_EQ(image->color.b, 0.3f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0);
  // A name that the component does not have is refused with false, even when another kind of
  // component knows it.
  EXPECT_FALSE(group->setProperty("fillAmount", 1));
  EXPECT_FALSE(text->setProperty("fillAmount", 1));
  EXPECT_FALSE(image->setProperty("colour.a", 1));
  EXPECT_FLOAT_EQ(group->alpha, 1);
}

}  // namespace
}  // namespace hv
