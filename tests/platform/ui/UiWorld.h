#pragma once
// A test world with an interface: canvases and elements built in a line each, the screen size
// put back afterwards (it is process-wide).
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace hvtest {

struct UiWorld : TestWorld {
  explicit UiWorld(const std::string& name = "ui") : TestWorld(name), driver(engine) { hv::Camera::setScreenSize(1280, 720); }
  ~UiWorld() { hv::Camera::setScreenSize(1280, 720); }

  hv::UiDriver driver;

  hv::UiSystem& ui() { return *engine.system<hv::UiSystem>(); }
  hv::UiEventSystem& events() { return *engine.system<hv::UiEventSystem>(); }

  hv::Canvas* canvas(const std::string& name, int sortingOrder = 0) {
    auto* c = make(name)->addComponent<hv::Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  // An object with a RectTransform anchored and pivoted at the parent's centre.
  hv::GameObject* rect(const std::string& name, hv::GameObject* parent, hv::Vec2 size, hv::Vec2 pos = {}) {
    auto* g = make(name, &parent->transform());
    hv::RectTransform::of(*g).anchorAt({0.5f, 0.5f}, size, pos);
    return g;
  }
  hv::GameObject* rect(const std::string& name, hv::Component* parent, hv::Vec2 size, hv::Vec2 pos = {}) {
    return rect(name, &parent->gameObject(), size, pos);
  }

  // A rectangle filling its parent.
  hv::GameObject* fill(const std::string& name, hv::GameObject* parent) {
    auto* g = make(name, &parent->transform());
    hv::RectTransform::of(*g).stretchToParent();
    return g;
  }
  hv::GameObject* fill(const std::string& name, hv::Component* parent) { return fill(name, &parent->gameObject()); }

  // An element with an image first, so a control added after finds it as its target graphic.
  template <class T>
  T* control(const std::string& name, hv::GameObject* parent, hv::Vec2 size, hv::Vec2 pos = {}) {
    auto* g = rect(name, parent, size, pos);
    g->addComponent<hv::Image>();
    return g->addComponent<T>();
  }
  template <class T>
  T* control(const std::string& name, hv::Component* parent, hv::Vec2 size, hv::Vec2 pos = {}) {
    return control<T>(name, &parent->gameObject(), size, pos);
  }
};

inline void expectRect(const hv::UiRect& r, float x, float y, float w, float h, float tol = 0.01f) {
  EXPECT_NEAR(r.x, x, tol);
  EXPECT_NEAR(r.y, y, tol);
  EXPECT_NEAR(r.w, w, tol);
  EXPECT_NEAR(r.h, h, tol);
}

}  // namespace hvtest
