#pragma once
// Base of everything that lives in a scene, and the handle that knows when it is gone.
#include <memory>
#include <string>
#include <type_traits>

namespace hv {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // True once the object has been removed from its scene (at the end of the frame of destroy()).
  bool destroyed() const { return destroyed_; }
  // True from the destroy() call on, before the end of the frame.
  bool destroyPending() const { return destroyPending_ || destroyed_; }

 protected:
  friend class Engine;
  friend class GameObject;
  friend class Scene;
  bool destroyed_ = false;
  bool destroyPending_ = false;
};

// A handle to a scene object or component. A destroyed object leaves the world at the end of
// the frame (alive() turns false) but its memory stays readable until its scene is unloaded,
// so callers can still read the flags of an NPC that was destroyed. After the scene is gone
// get() returns null. No handle can dangle.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(T* raw) {
    if (raw) {
      w_ = std::weak_ptr<T>(std::static_pointer_cast<T>(static_cast<Object*>(const_cast<std::remove_const_t<T>*>(raw))->shared_from_this()));
      raw_ = raw;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : raw_(o.get()) {
    if (raw_) w_ = o.weak();
  }

  bool alive() const { return raw_ && !w_.expired() && !raw_->destroyed(); }
  explicit operator bool() const { return alive(); }
  // Readable after destroy until the scene is unloaded; null for an empty or expired handle.
  T* get() const { return raw_ && !w_.expired() ? raw_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // The object while it is alive, else null.
  T* live() const { return alive() ? raw_ : nullptr; }
  const std::weak_ptr<T>& weak() const { return w_; }
  void reset() { w_.reset(); raw_ = nullptr; }
  bool empty() const { return raw_ == nullptr; }
  template <class U>
  Ref<U> as() const { return Ref<U>(dynamic_cast<U*>(get())); }
  template <class U>
  bool operator==(const Ref<U>& o) const { return get() == o.get(); }
  bool is(const T* raw) const { return raw && get() == raw; }

 private:
  std::weak_ptr<T> w_;
  T* raw_ = nullptr;
};

template <class T>
Ref<T> refOf(T* raw) { return Ref<T>(raw); }

}  // namespace hv
