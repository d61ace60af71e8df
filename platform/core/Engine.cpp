/*
 * Runs the object model: it creates and looks up objects, takes components from awake to
 * destruction, swaps scenes and steps the frame. Components sit in flat lists, and one that leaves
 * becomes a null hole until compactComponents closes the gaps. The destroy calls only mark and
 * queue; processDestroys does the work near the end of step, or at the start of a direct
 * loadScene. Both ways of loading a scene end in buildScene, loadScene at once and loadSceneAsync
 * after a countdown in stepSceneLoad. Engines nest: each remembers the one current before it and
 * puts that back when destroyed, so they must go in reverse order.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/data/Files.h"
#include "platform/data/Localization.h"
#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"

namespace hv {
namespace {
Engine*& currentEngine() {
  static Engine* e = nullptr;
  return e;
}
}  // namespace

// An engine must exist, as the pointer is not checked; code that may run without one asks
// currentOrNull.
Engine& Engine::current() { return *currentEngine(); }
Engine* Engine::currentOrNull() { return currentEngine(); }

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  previous_ = currentEngine();
  currentEngine() = this;
  RoutineScheduler::current() = &routines_;
  if (config_.contentDir.empty()) config_.contentDir = HV_CONTENT_DIR;
  files_ = std::make_unique<Files>(config_.dataDir, config_.picturesDir);
  startupFailed_ = !files_->persistentDataAvailable();
  prefs_ = std::make_unique<Preferences>(files_->persistentDataPath() + "/preferences.json");
  localization_ = std::make_unique<Localization>(config_.contentDir + "/strings");
  resources_ = std::make_unique<Resources>(*this, config_.contentDir);
  active_ = std::make_unique<Scene>("");
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  persistent_->persistent_ = true;
  if (config_.installSystems) {
    auto factories = systemRegistry();
    // The sort is stable and insertSystem places equals behind each other, so systems of the same
    // priority keep their registration order.
    std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.priority < b.priority; });
    for (auto& f : factories) insertSystem(f.priority, f.type, f.make(*this));
  }
}

Engine::~Engine() {
  // Another engine may have stepped last and left its own scheduler current, while the callbacks
  // below belong to this one.
  RoutineScheduler::current() = &routines_;
  for (auto& s : systems_) s.system->sceneUnloading(*active_);
  unloadScene(*active_);
  unloadScene(*persistent_);
  routines_.clear();
  // Taken out first: a destructor that asks for its engine's locals finds an empty store.
  auto locals = std::move(locals_);
  // A moved-from container is not promised to be empty, hence the clear.
  locals_.clear();
  localBySlot_.clear();
  locals.clear();
  // Without a data folder the save could only fail again; the start already said why.
  if (!startupFailed_) prefs_->save();
  // Systems go last-in first-out, after every component that might still call them.
  while (!systems_.empty()) systems_.pop_back();
  systemIndex_.clear();
  systemBySlot_.clear();
  currentEngine() = previous_;
  RoutineScheduler::current() = previous_ ? &previous_->routines_ : nullptr;
}

// Gives out 0, 1, 2 and so on, each number once per process; the atomic counter keeps that true
// across threads.
std::size_t nextTypeSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// Keeps systems_ in rising priority: a 5 put into 0, 5, 10 lands just before the 10. The type
// index holds a plain pointer, which stays valid when the vector shifts because only the owning
// unique_ptr moves.
void Engine::insertSystem(int priority, std::type_index type, std::unique_ptr<System> s) {
  systemIndex_[type] = s.get();
  systemBySlot_.clear();
  auto it = std::upper_bound(systems_.begin(), systems_.end(), priority, [](int p, const SystemEntry& e) { return p < e.priority; });
  systems_.insert(it, SystemEntry{priority, std::move(s)});
}

// Records the link for whoever reads the list and opens nothing itself. The log line comes first
// because the move leaves url unspecified.
void Engine::openUrl(std::string url) {
  Log::info("open link: {}", url);
  openedUrls_.push_back(std::move(url));
}

// ---- objects -------------------------------------------------------------------------------

GameObject* Engine::createObject(std::string name, Transform* parent) {
  // The parent's child list or the scene's root list becomes the owner; the caller gets a plain
  // pointer that keeps nothing alive.
  auto g = std::make_shared<GameObject>(*this, std::move(name));
  GameObject* raw = g.get();
  if (parent) {
    GameObject& p = parent->gameObject();
    raw->scene_ = p.scene_;
    raw->parent_ = &p;
    p.children_.push_back(std::move(g));
    // Under an inactive parent the child starts inactive too, so components added to it are not
    // awoken until it is activated.
    raw->activeInHierarchy_ = p.activeInHierarchy_;
    p.treeChanged();
  } else {
    raw->scene_ = active_.get();
    active_->roots_.push_back(std::move(g));
    raw->activeInHierarchy_ = true;
  }
  indexName(*raw, true);
  indexTag(*raw, true);
  objectCount_++;
  return raw;
}

// Uses the name the object has at the time of the call, so a rename must remove it first, then
// change the name and add it again. Names with no objects left are dropped from the map.
void Engine::indexName(GameObject& g, bool add) {
  auto& v = byName_[g.name_];
  if (add) v.push_back(&g);
  else std::erase(v, &g);
  if (!add && v.empty()) byName_.erase(g.name_);
}

// Works like indexName and has the same rule: take the object out under its old tag before
// changing it.
void Engine::indexTag(GameObject& g, bool add) {
  auto& v = byTag_[g.tag_];
  if (add) v.push_back(&g);
  else std::erase(v, &g);
  if (!add && v.empty()) byTag_.erase(g.tag_);
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
  if (!obj || obj->destroyPending()) return;
  if (obj->parent_) {
    Log::warning("keep-across-scenes only works on root objects; '{}' has a parent", obj->name());
    return;
  }
  if (obj->scene_ == persistent_.get()) return;
  auto& roots = obj->scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == obj; });
  if (it == roots.end()) return;
  // Copied before the erase, so the object has an owner throughout the move.
  persistent_->roots_.push_back(*it);
  roots.erase(it);
  Scene* s = persistent_.get();
  // Each object in the subtree has its own scene pointer. Left unchanged, the children would point
  // at a Scene that buildScene later replaces.
  obj->visit([s](GameObject& o) { o.scene_ = s; return true; });
}

// The path must not be empty, which find checks. "/Hud/Bar/Fill" gives first "Hud" and tail
// "Bar/Fill", and the slash in front limits the start to root objects. Each object with the first
// name is tried until the tail leads to an active target, so a namesake without that child does
// not end the search.
GameObject* Engine::findPath(std::string_view path) const {
  bool fromRoot = path.front() == '/';
  std::string_view rest = fromRoot ? path.substr(1) : path;
  auto slash = rest.find('/');
  std::string first(rest.substr(0, slash));
  std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  auto it = byName_.find(first);
  if (it == byName_.end()) return nullptr;
  for (GameObject* g : it->second) {
    if (g->destroyPending()) continue;
    if (fromRoot && g->parent_) continue;
    Transform* t = tail.empty() ? &g->transform_ : g->transform_.find(tail);
    if (t && t->gameObject().activeInHierarchy() && !t->gameObject().destroyPending()) return &t->gameObject();
  }
  return nullptr;
}

// Among active objects of the same name the one indexed first wins. A slash anywhere makes the
// argument a path.
GameObject* Engine::find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.find('/') != std::string_view::npos) return findPath(nameOrPath);
  auto it = byName_.find(std::string(nameOrPath));
  if (it == byName_.end()) return nullptr;
  for (GameObject* g : it->second)
    if (g->activeInHierarchy() && !g->destroyPending()) return g;
  return nullptr;
}

// Unlike find, this includes inactive objects; only those marked for destruction are left out.
std::vector<GameObject*> Engine::findAllNamed(std::string_view name) const {
  std::vector<GameObject*> r;
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) return r;
  for (GameObject* g : it->second)
    if (!g->destroyPending()) r.push_back(g);
  return r;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return nullptr;
  for (GameObject* g : it->second)
    if (g->activeInHierarchy() && !g->destroyPending()) return g;
  return nullptr;
}

// Returns active objects only, in the order they were indexed under the tag.
std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> r;
  auto it = byTag_.find(std::string(tag));
  if (it == byTag_.end()) return r;
  for (GameObject* g : it->second)
    if (g->activeInHierarchy() && !g->destroyPending()) r.push_back(g);
  return r;
}

// ---- component lifecycle -------------------------------------------------------------------

const std::vector<Component*>& Engine::typedComponents(std::type_index type, bool (*matches)(const Component*)) const {
  // A list is current while its generation matches componentsGeneration_; otherwise it is refilled
  // from components_. In between, registerComponent and destroyComponentNow keep it up to date.
  // The caller gets a reference to the live list, so adding or removing components while looping
  // over it can invalidate the loop.
  TypeList& list = typeLists_[type];
  if (list.generation != componentsGeneration_) {
    list.matches = matches;
    list.items.clear();
    for (Component* c : components_)
      if (c && matches(c)) list.items.push_back(c);
    list.generation = componentsGeneration_;
  }
  return list.items;
}

void Engine::registerComponent(Component* c) {
  // The slot lets destroyComponentNow find the entry without a search.
  c->slot_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(c);
  if (c->runsUpdate_) {
    c->updateSlot_ = static_cast<std::uint32_t>(updaters_.size());
    updaters_.push_back(c);
  }
  if (c->runsLateUpdate_) {
    c->lateSlot_ = static_cast<std::uint32_t>(lateUpdaters_.size());
    lateUpdaters_.push_back(c);
  }
  // A newcomer goes to the end of components_, so it goes to the end of the lists it belongs
  // to: where a walk of components_ would put it.
  for (auto& [type, list] : typeLists_)
    if (list.generation == componentsGeneration_ && list.matches(c)) list.items.push_back(c);
  // While awakes are suspended the component only joins the queue, and flushAwake wakes it later.
  if (awakeSuspend_ > 0) {
    c->awakePending_ = true;
    pendingAwake_.push_back(c);
    return;
  }
  if (c->owner_->activeInHierarchy()) awakeComponent(c);
}

// Runs awake() at most once. The flag is set before the call, so a component that switches itself
// on or off inside awake() goes the normal way through setComponentActive; the enableCalled_ test
// then prevents a second onEnable.
void Engine::awakeComponent(Component* c) {
  if (c->awoken_ || c->destroyPending()) return;
  c->awoken_ = true;
  c->awakePending_ = false;
  c->awake();
  if (c->isActiveAndEnabled() && !c->enableCalled_) setComponentActive(c, true);
}

void Engine::flushAwake() {
  // Components added by an awake() join the same flush.
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    c->awakePending_ = false;
    // A component on an inactive object leaves the queue unawoken; activating the object wakes it
    // through setComponentActive.
    if (!c->destroyPending() && c->owner_->activeInHierarchy()) awakeComponent(c);
  }
  pendingAwake_.clear();
}

// Pairs onEnable with onDisable: enableCalled_ records which ran last, so repeating a request does
// nothing. A component not yet awoken is awoken first, and awakeComponent comes back here for
// onEnable.
void Engine::setComponentActive(Component* c, bool active) {
  if (!c->awoken_) {
    if (active && !c->awakePending_ && awakeSuspend_ == 0) awakeComponent(c);
    return;
  }
  if (active && !c->enableCalled_) {
    // Set before the callback, so a component that disables itself inside onEnable still gets its
    // onDisable.
    c->enableCalled_ = true;
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStart_.push_back(c);
    }
    c->onEnable();
  } else if (!active && c->enableCalled_) {
    c->enableCalled_ = false;
    c->onDisable();
  }
}

void Engine::objectActivationChanged(GameObject& g, bool nowActive) {
  // Works on a copy because the callbacks may add or remove components on this object.
  auto comps = g.components_;
  for (auto& c : comps) {
    if (c->destroyPending()) continue;
    if (nowActive) {
      // A component switched off by its own flag stays off when its object becomes active.
      setComponentActive(c.get(), c->enabled_);
    } else {
      setComponentActive(c.get(), false);
      // Deactivating an object ends the routines of its components.
      routines_.stopAll(c.get());
    }
  }
}

// Walks by index because a start() may enable more components and grow the queue; those are
// started in the same pass.
void Engine::runStarts() {
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    // Cleared before the checks, otherwise a component skipped here could not be queued again by
    // setComponentActive.
    c->startQueued_ = false;
    if (c->destroyPending() || c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it is next enabled
    c->started_ = true;
    c->start();
  }
  pendingStart_.clear();
}

// The queue holds a shared_ptr, so the object outlives its removal from other lists until it is
// processed. The pending flag makes a second call do nothing.
void Engine::destroy(GameObject* obj) {
  if (!obj || obj->destroyPending()) return;
  obj->destroyPending_ = true;
  obj->treeChanged();
  pendingDestroy_.push_back(obj->shared_from_this());
}

void Engine::destroy(Component* c) {
  if (!c || c->destroyPending()) return;
  c->destroyPending_ = true;
  if (c->owner_) c->owner_->treeChanged();
  pendingDestroy_.push_back(c->shared_from_this());
}

// Calls onDisable if it is owed, then onDestroy if the component was ever awoken, then stops its
// routines. With unloading set, the whole owner is going, so its component list is left alone.
void Engine::destroyComponentNow(Component& c, bool unloading) {
  if (c.destroyed_) return;
  c.destroyPending_ = true;
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    c.onDisable();
  }
  if (c.awoken_) c.onDestroy();
  routines_.stopAll(&c);
  c.destroyed_ = true;
  destroyedComponents_++;
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
    // Nulled rather than erased, so the other slots stay right and a loop walking by index does
    // not skip anyone.
    components_[c.slot_] = nullptr;
    componentsRemoved_++;
    // One leaving takes its place out of the lists it is on, keeping the others' order; a scene
    // unloading all at once makes the lists again instead.
    if (unindexLater_) {
      // Makes every type list outdated at once; each is refilled the next time it is asked for.
      componentsGeneration_++;
    } else {
      for (auto& [type, list] : typeLists_)
        if (list.generation == componentsGeneration_ && list.matches(&c))
          if (auto at = std::find(list.items.begin(), list.items.end(), &c); at != list.items.end()) list.items.erase(at);
    }
    if (c.runsUpdate_ && c.updateSlot_ < updaters_.size() && updaters_[c.updateSlot_] == &c) updaters_[c.updateSlot_] = nullptr;
    if (c.runsLateUpdate_ && c.lateSlot_ < lateUpdaters_.size() && lateUpdaters_[c.lateSlot_] == &c)
      lateUpdaters_[c.lateSlot_] = nullptr;
  }
  if (!unloading) {
    GameObject& g = *c.owner_;
    auto it = std::find_if(g.components_.begin(), g.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != g.components_.end()) {
      // The graveyard keeps the memory until the scene is let go, because lists such as
      // pendingStart_ may still hold a plain pointer and read its flags.
      if (g.scene_) g.scene_->graveyard_.push_back(*it);
      g.components_.erase(it);
      g.treeChanged();
    }
  }
}

// Takes down children first, then the object's own components, then the object. Everything below
// the top is passed unloading as true: only the top is unhooked from its parent or scene, and it
// carries the rest with it into the graveyard.
void Engine::destroyNow(GameObject& g, bool unloading) {
  if (g.destroyed_) return;
  g.destroyPending_ = true;
  // A copy, since onDisable and onDestroy callbacks may change the child list.
  auto kids = g.children_;
  for (auto& k : kids) destroyNow(*k, true);
  auto comps = g.components_;
  for (auto& c : comps) destroyComponentNow(*c, true);
  // A scene unloading drops its objects from the name and tag lists all at once afterwards:
  // one by one, each removal would shift the whole list of every untagged object.
  if (!unindexLater_) {
    indexName(g, false);
    indexTag(g, false);
  }
  g.destroyed_ = true;
  g.activeInHierarchy_ = false;
  objectCount_--;
  destroyedObjects_++;
  if (!unloading) {
    auto& list = g.parent_ ? g.parent_->children_ : g.scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &g; });
    if (it != list.end()) {
      g.scene_->graveyard_.push_back(*it);
      list.erase(it);
      if (g.parent_) g.parent_->treeChanged();
    }
  }
}

void Engine::processDestroys() {
  while (!pendingDestroy_.empty()) {
    // Callbacks may destroy more objects while the batch runs; those land in the emptied queue and
    // the outer loop takes them next.
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& o : batch) {
      // Already gone if its parent or owner came earlier in the batch.
      if (o->destroyed_) continue;
      if (auto* g = dynamic_cast<GameObject*>(o.get())) destroyNow(*g, false);
      else if (auto* c = dynamic_cast<Component*>(o.get())) destroyComponentNow(*c, false);
    }
  }
  // Compacting walks the lists in full, so it waits for more than 64 holes or more than a quarter
  // of the list: with 100 entries 26 holes trigger it, since 104 exceeds 100, and 25 do not.
  if (componentsRemoved_ > 64 || componentsRemoved_ * 4 > components_.size()) compactComponents();
}

void Engine::compactComponents() {
  std::erase(components_, nullptr);
  // Positions have shifted, and destroyComponentNow clears an entry only if the stored slot still
  // leads to it.
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = static_cast<std::uint32_t>(i);
  std::erase(updaters_, nullptr);
  for (std::size_t i = 0; i < updaters_.size(); ++i) updaters_[i]->updateSlot_ = static_cast<std::uint32_t>(i);
  std::erase(lateUpdaters_, nullptr);
  for (std::size_t i = 0; i < lateUpdaters_.size(); ++i) lateUpdaters_[i]->lateSlot_ = static_cast<std::uint32_t>(i);
  componentsRemoved_ = 0;
}

// ---- scenes --------------------------------------------------------------------------------

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(const std::string& name) {
  // Only books the load, and one at a time; the caller must be ready for a null operation when the
  // name is unknown or another load is under way.
  if (!SceneRegistry::find(name)) {
    Log::error("scene '{}' is not registered", name);
    return nullptr;
  }
  if (loading_) {
    Log::warning("scene '{}' asked for while '{}' is still loading; ignored", name, loading_->sceneName_);
    return nullptr;
  }
  loading_ = std::make_shared<AsyncOperation>();
  loading_->sceneName_ = name;
  loading_->framesLeft_ = sceneLoadFrames_;
  return loading_;
}

bool Engine::loadScene(const std::string& name) {
  if (!SceneRegistry::find(name)) {
    Log::error("scene '{}' is not registered", name);
    return false;
  }
  // Objects already queued for destruction go first, while their scene still stands.
  processDestroys();
  buildScene(name);
  return true;
}

void Engine::unloadScene(Scene& s) {
  // The copy lets callbacks change the root list, and keeps the objects alive past letGo until
  // this function returns.
  auto roots = s.roots_;
  // The former value is restored below, so an unload nested in another leaves the index clean-up
  // to the outer one.
  bool later = unindexLater_;
  unindexLater_ = true;
  for (auto& r : roots) destroyNow(*r, true);
  unindexLater_ = later;
  if (!later) {
    // Lookups skip objects on their way out, so until here the lists only held them unseen.
    auto purge = [](auto& index) {
      for (auto it = index.begin(); it != index.end();) {
        std::erase_if(it->second, [](GameObject* g) { return g->destroyed_; });
        it = it->second.empty() ? index.erase(it) : std::next(it);
      }
    };
    purge(byName_);
    purge(byTag_);
  }
  letGo(s.roots_, s.graveyard_);
  compactComponents();
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::erase_if(pendingAwake_, [](Component* c) { return c->destroyed_; });
}

// Frees the objects unless a visit is in progress; then they move to keptForVisit_, since the
// visit may still be standing on one of them.
void Engine::letGo(std::vector<std::shared_ptr<GameObject>>& roots, std::vector<std::shared_ptr<Object>>& graveyard) {
  if (visitDepth_ > 0) {
    keptForVisit_.insert(keptForVisit_.end(), std::make_move_iterator(roots.begin()), std::make_move_iterator(roots.end()));
    keptForVisit_.insert(keptForVisit_.end(), std::make_move_iterator(graveyard.begin()), std::make_move_iterator(graveyard.end()));
  }
  roots.clear();
  graveyard.clear();
}

void Engine::releaseKeptForVisit() {
  // Moved out first, so destructors run on a local list and not on the member they might add to.
  auto kept = std::move(keptForVisit_);
  keptForVisit_.clear();
}

// The name must be registered, because the result of find is called unchecked; both load functions
// test it beforehand. Systems hear of the unload while the old objects still exist, and of the new
// scene only after it is built and decorated.
void Engine::buildScene(const std::string& name) {
  for (auto& s : systems_) s.system->sceneUnloading(*active_);
  unloadScene(*active_);
  // What the kept objects destroyed during the old scene is let go with it.
  std::vector<std::shared_ptr<GameObject>> noRoots;
  letGo(noRoots, persistent_->graveyard_);
  active_ = std::make_unique<Scene>(name);
  {
    AwakeBatch batch(*this);
    (*SceneRegistry::find(name))(*this, *active_);
    SceneRegistry::decorate(name, *this, *active_);
  }
  sceneLoads_++;
  for (auto& s : systems_) s.system->sceneLoaded(*active_);
}

void Engine::stepSceneLoad() {
  if (!loading_) return;
  auto op = loading_;
  op->framesLeft_--;
  // With three load frames each adds 0.3, and the cap at 0.9 leaves the last tenth for when the
  // scene has really been built.
  op->progress_ = std::min(0.9f, op->progress_ + 0.9f / static_cast<float>(sceneLoadFrames_));
  if (op->framesLeft_ > 0) return;
  // Released before building, so code run by the new scene can already ask for the next load; op
  // keeps the operation alive.
  loading_.reset();
  buildScene(op->sceneName_);
  op->progress_ = 1.0f;
  op->done_ = true;
}

// ---- the frame loop ------------------------------------------------------------------------

namespace {
void prefetchComponent(const Component* c) {
  if (!c) return;
  // Asks for the first 64 bytes and the next 64, as a component may span more than one cache line.
  __builtin_prefetch(c);
  __builtin_prefetch(reinterpret_cast<const char*>(c) + 64);
}
}  // namespace

void Engine::step(double realDt) {
  RoutineScheduler::current() = &routines_;
  inFrame_ = true;
  // A long stall counts as maximumDeltaTime at most, and a negative time as zero. The unscaled
  // time is cut in the same way.
  float dt = static_cast<float>(std::clamp(realDt, 0.0, static_cast<double>(time_.maximumDeltaTime)));
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  // A time scale of zero freezes deltaTime and time, yet update() and the unscaled clock go on.
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;

  for (auto& s : systems_) s.system->earlyUpdate();

  // Turns uneven frames into even steps: with a fixed step of 0.02 and nothing saved up, a frame
  // of 0.05 runs two steps and carries 0.01 over. The tiny tolerance keeps rounding from delaying
  // a step that is due.
  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  while (fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime && steps < 8) {
    for (auto& s : systems_) s.system->fixedUpdate(time_.fixedDeltaTime);
    fixedAccumulator_ -= time_.fixedDeltaTime;
    steps++;
  }
  // At the limit of eight steps the rest is dropped, so slow frames do not pile up a growing debt
  // of physics work.
  if (steps == 8) fixedAccumulator_ = 0;

  for (auto& s : systems_) s.system->preUpdate();

  runStarts();
  // Components added by an update wait for the next frame.
  // The components lie scattered over the heap: the ones some places ahead are asked for
  // early, so their loads overlap instead of stalling one by one. A memory load takes several
  // short updates' time, hence the distance.
  constexpr std::size_t kAhead = 32;
  for (std::size_t i = 0, n = updaters_.size(); i < n; ++i) {
    if (i + kAhead < n) prefetchComponent(updaters_[i + kAhead]);
    Component* c = updaters_[i];
    // Tested just before each call, because an earlier update in this loop may have disabled or
    // destroyed this component.
    if (c && c->started_ && c->enableCalled_ && !c->destroyPending_) c->update();
  }

  routines_.runFrame(time_.frameCount, time_.time, time_.unscaledTime);
  for (auto& s : systems_) s.system->postUpdate();

  // Components enabled during the updates or routines get their start() here, so they can take
  // part in this frame's late update.
  runStarts();
  for (auto& s : systems_) s.system->preLateUpdate();
  for (std::size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
    if (i + kAhead < n) prefetchComponent(lateUpdaters_[i + kAhead]);
    Component* c = lateUpdaters_[i];
    if (c && c->started_ && c->enableCalled_ && !c->destroyPending_) c->lateUpdate();
  }
  for (auto& s : systems_) s.system->postLateUpdate();

  routines_.runEndOfFrame(time_.frameCount, time_.time, time_.unscaledTime);
  // Destruction comes before the scene load, so queued objects are removed from the scene they
  // belong to before it is replaced.
  processDestroys();
  stepSceneLoad();
  inFrame_ = false;
}

}  // namespace hv
