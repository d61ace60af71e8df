/*
 * Implements the object tree: poses relative to a parent, the links between objects, activation,
 * messages and walks. A Transform holds no links of its own; it reads and edits its owner's
 * parent, children and scene lists, whose shared pointers own the objects. Pose changes are
 * stamped on the engine's transform clock, which tells a kept world matrix when it is stale, while
 * changes to the tree's shape or activation stamp the object and its ancestors. Callbacks can
 * change the tree while it is being walked, so walks work from copied lists or recheck each object
 * before using it.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hv {

// ---- Transform ------------------------------------------------------------------------------


Transform* Transform::root() {
  Transform* t = this;
  while (t->parent()) t = t->parent();
  return t;
}

Vec3 Transform::position() const {
  Transform* p = parent();
  if (!p) return localPos_;
  return p->transformPoint(localPos_);
}

Quat Transform::rotation() const {
  Quat q = localRot_;
  // Each ancestor multiplies from the left, so the finished product applies this object's own
  // rotation first and the root's last.
  for (Transform* p = parent(); p; p = p->parent()) q = p->localRot_ * q;
  return q;
}

// Multiplies scales axis by axis and ignores rotations, so under a rotated parent with uneven
// scale it only approximates the matrix's scale.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s = Vec3::scale(p->localScale_, s);
  return s;
}

void Transform::setPosition(const Vec3& p) {
  Transform* par = parent();
  localPos_ = par ? par->inverseTransformPoint(p) : p;
  touch();
}

void Transform::setRotation(const Quat& q) {
  Transform* par = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
  // keeps rounding errors from building up over repeated sets.
  localRot_ = (par ? par->rotation().inverse() * q : q).normalized();
  touch();
}

Mat4 Transform::localToWorldMatrix() const {
  // Nothing stamped anywhere since the reading, or nothing on the way up: the kept one holds.
  if (world_ && (world_->at == clock_.now() || !changedSince(world_->at))) return world_->m;
  Mat4 m = Mat4::trs(localPos_, localRot_, localScale_);
  for (Transform* p = parent(); p; p = p->parent()) m = Mat4::trs(p->localPos_, p->localRot_, p->localScale_) * m;
  if (!world_) world_ = std::make_unique<WorldMatrix>();
  world_->m = m;
  // Must be reading(), not now(): it makes the next change take a later stamp. With now(), that
  // change could share this stamp and the old matrix would still look current.
  world_->at = clock_.reading();
  return m;
}

Vec3 Transform::transformPoint(const Vec3& p) const {
  Vec3 r = localRot_ * Vec3::scale(localScale_, p) + localPos_;
  Transform* par = parent();
  return par ? par->transformPoint(r) : r;
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  Transform* par = parent();
  Vec3 local = par ? par->inverseTransformPoint(p) : p;
  // Undoes transformPoint in reverse, outermost ancestor first: take off the offset, turn back,
  // divide by scale. With no rotation, x = 7 at offset 1 and scale 2 gives 3. An axis scaled to
  // nearly zero gives 0 instead of infinity.
  Vec3 d = localRot_.inverse() * (local - localPos_);
  auto div = [](float a, float b) { return std::fabs(b) > kEpsilon ? a / b : 0.0f; };
  return {div(d.x, localScale_.x), div(d.y, localScale_.y), div(d.z, localScale_.z)};
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = Quat::angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  // Too close to the target there is no direction to face, so the rotation stays as it was.
  if (d.sqrLength() < kEpsilon) return;
  setRotation(Quat::lookRotation(d, up));
}

int Transform::childCount() const { return static_cast<int>(owner_.children_.size()); }

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &owner_.children_[static_cast<std::size_t>(index)]->transform_;
}

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "/A//B" finds the same as "A/B" and an empty path returns this
    // transform.
    if (part.empty()) continue;
    const Transform* next = nullptr;
    // Takes the first live match and never backtracks: with two children named A, "A/B" looks for
    // B under the first one only.
    for (auto& c : t->owner_.children_) {
      if (!c->destroyPending() && c->name() == part) {
        next = &c->transform_;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

Transform* Transform::findDeep(std::string_view name) const {
  for (auto& c : owner_.children_) {
    if (c->destroyPending()) continue;
    if (c->name() == name) return &c->transform_;
    // A child's whole subtree is searched before its next sibling, so a deep match under an early
    // child beats a shallow one under a later child.
    if (Transform* t = c->transform_.findDeep(name)) return t;
  }
  return nullptr;
}

int Transform::siblingIndex() const {
  const auto& list = owner_.parent_ ? owner_.parent_->children_ : owner_.scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &owner_) return static_cast<int>(i);
  return 0;
}

void Transform::setSiblingIndex(int index) {
  auto& list = owner_.parent_ ? owner_.parent_->children_ : owner_.scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &owner_; });
  if (it == list.end()) return;
  // This copy keeps the object alive while it is in no list.
  auto keep = *it;
  list.erase(it);
  // The index counts positions after the removal: moving A to 1 in A, B, C gives B, A, C. Clamping
  // lets setAsLastSibling pass a huge index.
  std::size_t i = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), keep);
  owner_.treeChanged();
}

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}

// Each setParent takes the last child off the list, which ends the loop; children A, B, C join the
// roots as C, B, A.
void Transform::detachChildren() {
  while (!owner_.children_.empty()) owner_.children_.back()->transform_.setParent(nullptr, true);
}

std::string Transform::path() const {
  std::string p = owner_.name();
  for (Transform* t = parent(); t; t = t->parent()) p = t->owner_.name() + "/" + p;
  return "/" + p;
}

std::uint64_t Transform::keepLastChangeAbove() const {
  // Asking for lastChange() goes through the parents' own kept answers, so one miss here refreshes
  // every stale one on the way up.
  above_ = lastChange();
  aboveAt_ = clock_.reading();
  return above_;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  GameObject& g = owner_;
  if (newParent == parent()) return;
  // isChildOf counts the transform itself, so this refuses both a loop through a descendant and an
  // object as its own parent.
  if (newParent && newParent->isChildOf(*this)) {
    Log::error("cannot parent '{}' under its own descendant '{}'", g.name(), newParent->gameObject().name());
    return;
  }
  // The world pose has to be read before the links change, since it is worked out through the old
  // parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();

  std::shared_ptr<GameObject> self;
  // The old ancestors are stamped while the link still exists; the treeChanged() after the move
  // only reaches the new ones.
  if (g.parent_) g.parent_->treeChanged();
  auto& oldList = g.parent_ ? g.parent_->children_ : g.scene_->roots_;
  auto it = std::find_if(oldList.begin(), oldList.end(), [&](auto& p) { return p.get() == &g; });
  if (it != oldList.end()) {
    self = *it;
    oldList.erase(it);
  } else {
    self = std::static_pointer_cast<GameObject>(g.shared_from_this());
  }
  if (newParent) {
    GameObject& np = newParent->owner_;
    g.parent_ = &np;
    np.children_.push_back(self);
    // Descendants carry their own scene pointer, so the whole branch is switched. Moving to the
    // root keeps the current scene.
    if (np.scene_ != g.scene_) {
      Scene* s = np.scene_;
      g.visit([s](GameObject& o) { o.scene_ = s; return true; });
    }
  } else {
    g.parent_ = nullptr;
    g.scene_->roots_.push_back(self);
  }
  g.treeChanged();
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    // Divides the old world scale by the new parent's: 6 under a parent of 2 becomes 3. Where the
    // parent's axis is nearly zero, the world value is stored undivided.
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return std::fabs(b) > kEpsilon ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  touch();
  // Activation comes last, so its callbacks see the finished links and pose. A root counts as
  // having an active parent.
  bool parentActive = newParent ? newParent->owner_.activeInHierarchy_ : true;
  if (!g.destroyPending()) g.refreshActiveInHierarchy(parentActive);
}

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this, engine.transformClock_) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string name) {
  if (name == name_) return;
  bool indexed = scene_ && !destroyed_;
  // The index is keyed by name, so the entry must be taken out under the old name before it is
  // overwritten.
  if (indexed) engine_.indexName(*this, false);
  name_ = std::move(name);
  if (indexed) engine_.indexName(*this, true);
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  bool indexed = scene_ && !destroyed_;
  if (indexed) engine_.indexTag(*this, false);
  tag_ = std::move(tag);
  if (indexed) engine_.indexTag(*this, true);
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::warning("layer {} of '{}' is outside 0 to 31; kept at {}", layer, name_, layer_);
    return;
  }
  if (layer != layer_) engine_.layerChanges_++;
  layer_ = layer;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (destroyPending()) return;
  // A root without a scene counts as under an inactive parent, so it stays inactive until it
  // enters one.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
  refreshActiveInHierarchy(parentActive);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    // The flag is set before the callback runs, so code called from there already reads the new
    // state.
    activeInHierarchy_ = now;
    treeChanged();
    engine_.objectActivationChanged(*this, now);
  }
  // Children copied: a callback may reparent or create objects.
  auto kids = children_;
  // A child that a callback moved away is skipped. The member is passed on, not the local value,
  // because a callback may have switched this object again.
  for (auto& c : kids)
    if (c->parent_ == this && !c->destroyPending()) c->refreshActiveInHierarchy(activeInHierarchy_);
}

void GameObject::attach(std::shared_ptr<Component> c) {
  c->owner_ = this;
  c->engine_ = &engine_;
  Component* raw = c.get();
  if (c->messages_) bindsMessages_ = true;
  components_.push_back(std::move(c));
  treeChanged();
  // Registered last, once the component has its owner and engine and is in the list.
  engine_.registerComponent(raw);
}

bool GameObject::sendMessage(std::string_view message, const MessageArg& arg) {
  // No component here ever bound a message: none can handle this one.
  if (!bindsMessages_) return false;
  // Most messages find no handler on most objects (the animator's look-at message goes to
  // every animated object each frame). Until a handler runs, nothing can change the list, so
  // it is walked in place; from the first handler on, the rest is copied and kept alive as
  // before, since a handler may add, remove or destroy components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    const Component& first = *components_[i];
    if (first.destroyPending() || !first.handlesMessage(message)) continue;
    const std::vector<std::shared_ptr<Component>> comps(components_.begin() + static_cast<std::ptrdiff_t>(i), components_.end());
    bool any = false;
    // Every remaining handler gets the message, not just the first; a component destroyed by an
    // earlier handler is passed over.
    for (auto& c : comps)
      if (!c->destroyPending() && c->receiveMessage(message, arg)) any = true;
    return any;
  }
  return false;
}

void GameObject::visit(const std::function<bool(GameObject&)>& fn, bool includeInactive) {
  // Each level walks the children it had when it was reached, so a visitor may reparent,
  // create or destroy objects. Those lists are plain pointers on one shared stack instead of
  // copies of the owning list: nothing is allocated or counted per level. They cannot
  // dangle, since objects are only freed when a scene's lists are let go, and while a visit
  // runs the engine keeps what it lets go until the outermost visit returns.
  Engine& e = engine_;
  const std::size_t base = e.visitStack_.size();
  e.visitDepth_++;
  // Cleanup sits in a destructor so that a visitor that throws still restores the stack and the
  // depth. A nested visit cuts back only to its own base.
  struct Leave {
    Engine& e;
    std::size_t base;
    ~Leave() {
      e.visitStack_.resize(base);
      if (--e.visitDepth_ == 0) e.releaseKeptForVisit();
    }
  } leave{e, base};
  visitFrom(fn, includeInactive);
}

void GameObject::visitFrom(const std::function<bool(GameObject&)>& fn, bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return;
  if (!fn(*this)) return;
  if (children_.empty()) return;
  auto& stack = engine_.visitStack_;
  const std::size_t begin = stack.size();
  // Gathered after the visitor ran, so children it has just added to this object are walked too.
  for (auto& c : children_) stack.push_back(c.get());
  const std::size_t end = stack.size();
  // Indexed: deeper levels push above `end` and may move the stack's storage.
  for (std::size_t i = begin; i < end; ++i) {
    GameObject* c = stack[i];
    // Checked on arrival, since visiting an earlier sibling may have marked this one for
    // destruction.
    if (!c->destroyPending()) c->visitFrom(fn, includeInactive);
  }
  stack.resize(begin);
}

}  // namespace hv
