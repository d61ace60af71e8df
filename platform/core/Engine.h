#pragma once
// The engine: the scene and component model, the frame loop, time, routines and the services
// the game reaches. One engine runs at a time (tests make one per test); engines share nothing.
#include <exception>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Environment.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"

namespace hv {

class Files;
class Preferences;
class Localization;
class Resources;

// A small number of its own for every type that asks, handed out in the order of asking: a
// type's systems and per-run stores are found by it in a plain list, where a lookup by
// `type_index` hashes the type's name every time, and the interface and the game ask for them
// many times a frame.
std::size_t nextTypeSlot();
template <class T>
std::size_t typeSlot() {
  static const std::size_t slot = nextTypeSlot();
  return slot;
}

struct EngineConfig {
  std::uint64_t seed = 1;
  std::string dataDir;      // persistent data folder; empty: XDG data home + "/halvoreth"
  std::string picturesDir;  // empty: the user's pictures folder
  std::string contentDir;   // empty: the build's content folder
  bool headless = true;
  bool installSystems = true;  // create the registered systems (physics, audio, ...)
  Environment environment = Environment::system();
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  const EngineConfig& config() const { return config_; }
  // The engine could not set itself up (its data folder cannot be made; the reason is logged
  // as an error): the game must not run, since nothing it does could be kept.
  bool startupFailed() const { return startupFailed_; }
  bool headless() const { return config_.headless; }

  // ---- objects ---------------------------------------------------------------------------
  // A new object in the active scene (or under `parent`), active.
  GameObject* createObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame; the object and its children leave the world then.
  void destroy(GameObject* obj);
  void destroy(Component* c);
  void dontDestroyOnLoad(GameObject* obj);

  // By name, or by path: "/A/B" from a root, "A/B" below any object named A. Active objects only.
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  // Every live object of that name, active or not.
  std::vector<GameObject*> findAllNamed(std::string_view name) const;

  // By type: the scene's components of that type are listed once and the list is kept until a
  // component is added or removed, so looking a type up every frame costs its own count, not
  // the whole scene's.
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (Component* c : componentsOfType<T>())
      if (!c->destroyPending() && (includeInactive || c->isActiveAndEnabled())) return componentCast<T>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> r;
    for (Component* c : componentsOfType<T>())
      if (!c->destroyPending() && (includeInactive || c->isActiveAndEnabled())) r.push_back(componentCast<T>(c));
    return r;
  }

  // While a batch is open, new components wait with awake/onEnable until it closes, so
  // builders can set every field of a hierarchy first (as templates and scenes are built).
  class AwakeBatch {
   public:
    explicit AwakeBatch(Engine& e) : e_(e), unwinding_(std::uncaught_exceptions()) { e_.awakeSuspend_++; }
    // An awake that throws (a component whose asset is missing) ends the frame with that error,
    // as it would outside a batch; while another error is already unwinding, the flush is
    // left to the next batch so as not to end the process.
    ~AwakeBatch() noexcept(false) {
      if (--e_.awakeSuspend_ != 0) return;
      if (std::uncaught_exceptions() > unwinding_) return;
      e_.flushAwake();
    }
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;
   private:
    Engine& e_;
    int unwinding_;
  };

  // ---- scenes ----------------------------------------------------------------------------
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  // Starts an asynchronous load; the new scene replaces the active one a few frames later,
  // during the scene-load step at the end of a frame. Null for an unknown scene name.
  std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
  // Builds the scene at once (start-up and tests).
  bool loadScene(const std::string& name);
  // Frames a load takes before its scene is built (at least 1).
  void setSceneLoadFrames(int frames) { sceneLoadFrames_ = frames < 1 ? 1 : frames; }
  std::uint64_t sceneLoadCount() const { return sceneLoads_; }

  // ---- time, random, outside world --------------------------------------------------------
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  float timeScale() const { return time_.timeScale; }
  void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  Random& random() { return random_; }
  Environment& environment() { return config_.environment; }
  RoutineScheduler& routines() { return routines_; }

  Files& files() { return *files_; }
  Preferences& preferences() { return *prefs_; }
  Localization& localization() { return *localization_; }
  Resources& resources() { return *resources_; }

  // ---- systems ---------------------------------------------------------------------------
  template <class T>
  T* system() const {
    const std::size_t slot = typeSlot<T>();
    if (slot < systemBySlot_.size() && systemBySlot_[slot]) return static_cast<T*>(systemBySlot_[slot]);
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    if (it == systemIndex_.end()) return nullptr;
    if (slot >= systemBySlot_.size()) systemBySlot_.resize(slot + 1, nullptr);
    systemBySlot_[slot] = it->second;
    return static_cast<T*>(it->second);
  }
  // Adds a system made outside the registry (a backend's renderer, a test's fake).
  template <class T, class... A>
  T* addSystem(int priority, A&&... args) {
    auto s = std::make_unique<T>(*this, std::forward<A>(args)...);
    T* raw = s.get();
    insertSystem(priority, std::type_index(typeid(T)), std::move(s));
    return raw;
  }
  template <class T>
  void replaceSystemIndex(T* s) {
    systemIndex_[std::type_index(typeid(T))] = s;
    systemBySlot_.clear();
  }

  // ---- the frame loop --------------------------------------------------------------------
  // One frame of `realDt` real seconds: input, fixed steps, updates, routines, late updates,
  // end-of-frame routines, destruction, scene-load step.
  void step(double realDt);
  void stepFrames(int frames, double realDt) { for (int i = 0; i < frames; ++i) step(realDt); }
  bool inFrame() const { return inFrame_; }

  // The application asked to quit / to open a link.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void openUrl(std::string url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  std::size_t objectCount() const { return objectCount_; }
  // Objects destroyed so far (scene unloads included): while it has not moved, every object
  // alive at an earlier reading still is.
  std::uint64_t destroyedObjectCount() const { return destroyedObjects_; }
  // Components destroyed so far, on their own or with their objects: while it has not moved,
  // every component alive at an earlier reading still is.
  std::uint64_t destroyedComponentCount() const { return destroyedComponents_; }
  // Layer changes of any object so far: while it has not moved, every object keeps the layer
  // it had at an earlier reading.
  std::uint64_t layerChangeCount() const { return layerChanges_; }
  std::size_t componentCount() const { return components_.size(); }

  // ---- what the game keeps per run ---------------------------------------------------------
  // One T per engine, made on first use (from the engine when T takes one) and destroyed after
  // the scenes, so whatever the game keeps for a run never leaks into another engine.
  template <class T>
  T& local() {
    const std::size_t at = typeSlot<T>();
    if (at < localBySlot_.size() && localBySlot_[at]) return *static_cast<T*>(localBySlot_[at]);
    auto& slot = locals_[std::type_index(typeid(T))];
    if (!slot) {
      if constexpr (std::is_constructible_v<T, Engine&>)
        slot = std::make_shared<T>(*this);
      else
        slot = std::make_shared<T>();
    }
    // The store's entries stay where they are until the engine goes, which clears this first.
    if (at >= localBySlot_.size()) localBySlot_.resize(at + 1, nullptr);
    localBySlot_[at] = slot.get();
    return *static_cast<T*>(slot.get());
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void insertSystem(int priority, std::type_index type, std::unique_ptr<System> s);
  void registerComponent(Component* c);
  void awakeComponent(Component* c);
  void flushAwake();
  void setComponentActive(Component* c, bool active);
  void objectActivationChanged(GameObject& g, bool nowActive);
  void indexName(GameObject& g, bool add);
  void indexTag(GameObject& g, bool add);
  void runStarts();
  void processDestroys();
  void compactComponents();
  void destroyNow(GameObject& g, bool unloading);
  void destroyComponentNow(Component& c, bool unloading);
  void stepSceneLoad();
  void buildScene(const std::string& name);
  void unloadScene(Scene& s);
  // What a scene lets go of while a visit is walking objects is kept until the visit ends.
  void letGo(std::vector<std::shared_ptr<GameObject>>& roots, std::vector<std::shared_ptr<Object>>& graveyard);
  void releaseKeptForVisit();
  GameObject* findPath(std::string_view path) const;

  EngineConfig config_;
  bool startupFailed_ = false;
  TransformClock transformClock_;  // before the scenes: their objects' transforms stamp from it
  Time time_;
  Random random_;
  RoutineScheduler routines_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Localization> localization_;
  std::unique_ptr<Resources> resources_;

  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<Component*> components_;  // live components, in creation order
  // The ones whose class has an update / lateUpdate, in the same order: the frame loop walks
  // these, so components with nothing to run there cost it nothing.
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::size_t componentsRemoved_ = 0;
  // A type's list is made from components_ once and then kept up to date as components come
  // and go; bumped when a scene unloads, which makes every list again on its next lookup.
  std::uint64_t componentsGeneration_ = 0;
  struct TypeList {
    std::uint64_t generation = ~std::uint64_t{0};
    bool (*matches)(const Component*) = nullptr;
    std::vector<Component*> items;
  };
  mutable std::unordered_map<std::type_index, TypeList> typeLists_;
  const std::vector<Component*>& typedComponents(std::type_index type, bool (*matches)(const Component*)) const;
  template <class T>
  const std::vector<Component*>& componentsOfType() const {
    return typedComponents(typeid(T), [](const Component* c) { return componentCast<const T>(c) != nullptr; });
  }
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> pendingStart_;
  std::vector<std::shared_ptr<Object>> pendingDestroy_;
  std::unordered_map<std::string, std::vector<GameObject*>> byName_;
  std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
  int awakeSuspend_ = 0;
  std::size_t objectCount_ = 0;
  std::uint64_t destroyedObjects_ = 0;
  std::uint64_t destroyedComponents_ = 0;
  std::uint64_t layerChanges_ = 0;  // counted by GameObject::setLayer

  struct SystemEntry {
    int priority;
    std::unique_ptr<System> system;
  };
  std::vector<SystemEntry> systems_;
  std::unordered_map<std::type_index, System*> systemIndex_;
  // The systems found so far by their type's slot; null where not asked for or not found yet.
  mutable std::vector<System*> systemBySlot_;

  std::shared_ptr<AsyncOperation> loading_;
  int sceneLoadFrames_ = 2;
  std::uint64_t sceneLoads_ = 0;
  double fixedAccumulator_ = 0;
  bool inFrame_ = false;
  bool unindexLater_ = false;  // while a scene unloads: its objects leave the lookups at its end
  bool quitRequested_ = false;
  std::vector<std::string> openedUrls_;
  std::vector<GameObject*> visitStack_;  // the children lists of the visits running now
  int visitDepth_ = 0;
  std::vector<std::shared_ptr<Object>> keptForVisit_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> locals_;
  std::vector<void*> localBySlot_;  // the entries of locals_ by their type's slot, as asked for
  Engine* previous_ = nullptr;
};

}  // namespace hv
