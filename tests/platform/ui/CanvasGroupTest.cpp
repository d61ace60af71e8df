/*
 * Applies a table of changes to canvas groups and to the object tree, and checks whether a button
 * below them can be used afterwards. Each row gets a world of its own, lets the button settle for
 * a frame, makes its change, and compares the answer at once with the expected one and with a
 * fresh walk up the tree. It asks again after another frame, when the button's shown state must
 * agree too.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "UiWorld.h"

namespace hv {
namespace {

using hvtest::UiWorld;

// A control under a menu group, and a blocking group in another tree. A control keeps the
// groups above it between frames: every change to the trees must show at the next ask, just
// as a fresh walk up the tree sees it.
struct Controls {
  UiWorld w;
  Canvas* canvas = w.canvas("Canvas");
  GameObject* menu = w.fill("Menu", canvas);
  CanvasGroup* menuGroup = menu->addComponent<CanvasGroup>();
  GameObject* panel = w.fill("Panel", menu);
  Button* button = w.control<Button>("Button", panel, {100, 40});
  GameObject* other = w.make("Blocker");
  CanvasGroup* otherGroup = other->addComponent<CanvasGroup>();
  // This group has no effect on the button until a row moves the panel or the canvas under it.
  Controls() { otherGroup->interactable = false; }
};

TEST(CanvasGroup, a_control_sees_each_change_to_the_groups_above_it_at_the_next_ask) {
  struct Case {
    const char* what;
    bool menuInteractable;  // at the start
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // world only through the argument.
    void (*change)(Controls&);
    bool after;
  };
  const Case cases[] = {
      {"a blocking group added between", true, [](Controls& c) { c.panel->addComponent<CanvasGroup>()->interactable = false; }, false},
      {"the group above switched off", true, [](Controls& c) { c.menuGroup->interactable = false; }, false},
      {"the blocking group above disabled", false, [](Controls& c) { c.menuGroup->setEnabled(false); }, true},
      {"the blocking group above destroyed", false, [](Controls& c) { c.w.engine.destroy(c.menuGroup); }, true},
      {"the branch moved under a blocking group", true, [](Controls& c) { c.panel->transform().setParent(&c.other->transform()); }, false},
      {"the whole tree moved under a blocking group", true,
       [](Controls& c) { c.canvas->transform().setParent(&c.other->transform()); }, false},
      {"a group on the control that ignores its parents", false,
       [](Controls& c) { c.button->gameObject().addComponent<CanvasGroup>()->ignoreParentGroups = true; }, true},
      {"the ignoring group on the control destroyed", false,
       [](Controls& c) {
         auto* own = c.button->gameObject().addComponent<CanvasGroup>();
         own->ignoreParentGroups = true;
         // Asking here makes the control take up its own group before that group is destroyed. The
         // next ask must let go of it and find the blocking menu group again.
         EXPECT_TRUE(c.button->isInteractable());
         c.w.engine.destroy(own);
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Controls c;
    c.menuGroup->interactable = k.menuInteractable;
    // The step and the ask below give the control its groups before the change; without them,
    // groups kept from earlier would not be tested.
    c.w.step();
    EXPECT_EQ(c.button->isInteractable(), k.menuInteractable);
    k.change(c);
    EXPECT_EQ(c.button->isInteractable(), k.after);
    // The static call serves as the reference: whatever the control keeps must agree with it.
    EXPECT_EQ(c.button->isInteractable(), CanvasGroup::allowsInteraction(c.button->gameObject()));
    c.w.step();
    EXPECT_EQ(c.button->isInteractable(), k.after) << "once the frame is over";
    EXPECT_EQ(c.button->currentState() == SelectionState::Disabled, !k.after);
  }
}

}  // namespace
}  // namespace hv
