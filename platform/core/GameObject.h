#pragma once
// Scene objects, their transforms and their components.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Pool.h"

namespace hv {

class Component;
class GameObject;
class Scene;
class Engine;

// Counts changes of transforms, one per engine, for whoever keeps world poses worked out from
// them (the physics world). Changes made between two readings share one stamp, so the clock
// only moves on when a change follows a reading.
class TransformClock {
 public:
  // The clock now: every change made after this call is stamped later than what it returns.
  std::uint64_t reading() {
    read_ = true;
    return now_;
  }
  // The stamp of a change made now.
  std::uint64_t stamp() {
    if (read_) {
      ++now_;
      read_ = false;
    }
    return now_;
  }
  // Unchanged since a reading that returned this value: nothing was stamped since.
  std::uint64_t now() const { return now_; }

 private:
  std::uint64_t now_ = 1;  // 0 stays free for "never read"
  bool read_ = false;
};

class Transform {
 public:
  Transform(GameObject& owner, TransformClock& clock) : changedAt_(clock.stamp()), owner_(owner), clock_(clock) {}
  GameObject& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalPosition(const Vec3& p) { localPos_ = p; touch(); }
  void setLocalRotation(const Quat& q) { localRot_ = q.normalized(); touch(); }
  void setLocalScale(const Vec3& s) { localScale_ = s; touch(); }
  void setLocalEulerAngles(const Vec3& e) { localRot_ = Quat::euler(e); touch(); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q) { setPosition(p); setRotation(q); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  void setForward(const Vec3& f) { setRotation(Quat::lookRotation(f)); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return rotation().inverse() * d; }

  void translate(const Vec3& d) { setPosition(position() + d); }
  void rotate(const Vec3& eulerDeg) { localRot_ = (localRot_ * Quat::euler(eulerDeg)).normalized(); touch(); }
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& target, const Vec3& up = Vec3::up());
  void lookAt(const Transform& target, const Vec3& up = Vec3::up()) { lookAt(target.position(), up); }

  Transform* parent() const;
  Transform* root();
  // Moves the object under `parent` (null: to the root of its scene). With worldPositionStays
  // the world pose is kept, otherwise the local pose.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* child(int index) const;
  // Relative path of names ("A/B/C"); null when a link is missing. Inactive children count.
  Transform* find(std::string_view path) const;
  // First descendant of that name, depth first.
  Transform* findDeep(std::string_view name) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  bool isChildOf(const Transform& other) const;
  void detachChildren();
  std::string path() const;

  // Every change of a local pose or of a parent is stamped from the engine's transform clock.
  // A world pose worked out at some reading of the clock still holds while nothing on the way
  // up was stamped later, so whoever keeps one can skip working it out again.
  std::uint64_t clockReading() const { return clock_.reading(); }
  // The latest stamp on the way up: this transform, its parent, theirs and so on.
  inline std::uint64_t lastChange() const;
  bool changedSince(std::uint64_t reading) const { return lastChange() > reading; }
  // The stamp of the last change of this transform's own local pose or parent, leaving out
  // everything above: the local pose read at some reading of the clock holds while this is no
  // later than it.
  std::uint64_t ownChangeStamp() const { return changedAt_; }

 private:
  void touch() { changedAt_ = clock_.stamp(); }
  // lastChange() of a parent. Siblings ask their parents the same question, so the answer is
  // kept until the clock moves on: a change after it was worked out moves the clock (the
  // answer was a reading), so an answer kept at the clock's current value is still right.
  // The kept answer is looked at here, where callers see it (most asks find one: a level's
  // pieces share a few parents); only working a new one out is a call.
  std::uint64_t lastChangeAbove() const { return aboveAt_ == clock_.now() ? above_ : keepLastChangeAbove(); }
  std::uint64_t keepLastChangeAbove() const;

  // First, next to the owner's layer and parent, which the physics sync reads with it.
  std::uint64_t changedAt_;
  GameObject& owner_;
  TransformClock& clock_;
  mutable std::uint64_t aboveAt_ = 0;  // the clock when lastChangeAbove() was kept (0: never)
  mutable std::uint64_t above_ = 0;
  Vec3 localPos_{};
  Quat localRot_{};
  Vec3 localScale_{1, 1, 1};
  // The last world matrix worked out, with the clock's reading right after: it still holds
  // while nothing on the way up was stamped later, and is then returned as it was (the same
  // bits the walk up would give, since the walk would read the same poses). Made on first use:
  // most objects never ask for their matrix.
  struct WorldMatrix {
    Mat4 m;
    std::uint64_t at = 0;
  };
  mutable std::unique_ptr<WorldMatrix> world_;
};

class GameObject final : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return engine_; }
  Ref<GameObject> ref() { return Ref<GameObject>(this); }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  // transform().parent(), read from this object's own parent link instead of going through the
  // transform's link back to its owner: one load fewer for whoever walks many objects.
  const Transform* parentTransform() const { return parent_ ? &parent_->transform_ : nullptr; }
  Scene* scene() const { return scene_; }

  template <class T, class... A>
  T* addComponent(A&&... args) {
    // Kept together with the other components, in the order they are made.
    auto c = std::allocate_shared<T>(detail::PoolAllocator<T, detail::ComponentBlocks>{}, std::forward<A>(args)...);
    T* raw = c.get();
    // A class that never overrides update or lateUpdate has nothing to run there: the frame
    // loop skips it instead of calling the empty base every frame. &T::update names the class
    // that last declared it, so an override anywhere between Component and T counts.
    raw->runsUpdate_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    raw->runsLateUpdate_ = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
    raw->handlesTriggerStay_ = !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>;
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = componentCast<T>(c.get()); t && !c->destroyPending()) return t;
    return nullptr;
  }
  template <class T>
  bool tryGetComponent(T*& out) const { out = getComponent<T>(); return out != nullptr; }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> r;
    for (auto& c : components_)
      if (auto* t = componentCast<T>(c.get()); t && !c->destroyPending()) r.push_back(t);
    return r;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) {
    T* found = nullptr;
    visit([&](GameObject& g) {
      if (found || (!includeInactive && !g.activeInHierarchy())) return !found;
      found = g.getComponent<T>();
      return !found;
    }, includeInactive);
    return found;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> r;
    visit([&](GameObject& g) {
      if (!includeInactive && !g.activeInHierarchy()) return true;
      for (T* t : g.getComponents<T>()) r.push_back(t);
      return true;
    }, includeInactive);
    return r;
  }
  template <class T>
  T* getComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Calls the named message on every component of this object that binds it; true when one did.
  bool sendMessage(std::string_view message, const MessageArg& arg = {});

  // Depth-first over this object and its descendants; the visitor returns false to stop
  // descending into an object's children.
  void visit(const std::function<bool(GameObject&)>& fn, bool includeInactive = true);

  // Stamped from one clock whenever what a walk of this object's tree finds may change: a
  // component or child arriving, going or moved in the order, a branch switched on or off.
  // Each stamp runs up to every ancestor, so a list gathered from the tree (its renderers, say)
  // still holds while its root's stamp reads the same.
  std::uint64_t treeChangedAt() const { return treeChangedAt_; }

 private:
  friend class Transform;
  friend class Engine;
  friend class Scene;
  friend class Component;
  void attach(std::shared_ptr<Component> c);
  void refreshActiveInHierarchy(bool parentActive);
  void visitFrom(const std::function<bool(GameObject&)>& fn, bool includeInactive);
  void treeChanged() {
    const std::uint64_t stamp = ++treeClock_;
    for (GameObject* g = this; g; g = g->parent_) g->treeChangedAt_ = stamp;
  }

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true when it enters a scene
  GameObject* parent_ = nullptr;
  Transform transform_;
  Scene* scene_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  inline static std::uint64_t treeClock_ = 0;
  std::uint64_t treeChangedAt_ = 0;
  // Some component here has bound a message at some time (never cleared: a hint, not a count).
  bool bindsMessages_ = false;
};

template <class T>
T* Component::getComponent() const { return owner_->getComponent<T>(); }

// Asked by most components of most others every frame: kept where the compiler can see it.
inline bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyPending(); }

// Walked up on every world-pose and scale read: kept where the compiler can see through it.
inline Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

inline std::uint64_t Transform::lastChange() const {
  const Transform* p = parent();
  if (!p) return changedAt_;
  const std::uint64_t above = p->lastChangeAbove();
  return above > changedAt_ ? above : changedAt_;
}

}  // namespace hv
