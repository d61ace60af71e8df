#pragma once
// Scenes: a named set of root objects, built by a scene builder registered under its name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hv {

class Engine;
class GameObject;
class Object;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  bool isPersistent() const { return persistent_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  bool persistent_ = false;
  std::vector<std::shared_ptr<GameObject>> roots_;
  // Destroyed objects stay readable through handles until the scene is unloaded.
  std::vector<std::shared_ptr<Object>> graveyard_;
};

// A scene load in progress: polled by the loading routines frame by frame.
class AsyncOperation {
 public:
  const std::string& sceneName() const { return sceneName_; }
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }

 private:
  friend class Engine;
  std::string sceneName_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  int framesLeft_ = 0;
};

using SceneBuilder = std::function<void(Engine&, Scene&)>;

struct SceneRegistry {
  static void add(const std::string& name, SceneBuilder builder);
  // Runs after the scene's builder, in the order added (content that other subsystems place
  // into a scene they do not build: the player rig, interface windows, level geometry).
  static void addDecorator(const std::string& name, SceneBuilder decorator);
  static void decorate(const std::string& name, Engine& e, Scene& s);
  static const SceneBuilder* find(const std::string& name);
  static std::vector<std::string> names();
};

}  // namespace hv

// Registers a scene builder at static initialisation.
#define HV_DECORATE_SCENE(name, fn)                                                   \
  static const bool hv_scene_decorated_##fn = [] {                                    \
    ::hv::SceneRegistry::addDecorator(name, fn);                                      \
    return true;                                                                      \
  }()

#define HV_REGISTER_SCENE(name, fn)                                                   \
  static const bool hv_scene_registered_##fn = [] {                                   \
    ::hv::SceneRegistry::add(name, fn);                                               \
    return true;                                                                      \
  }()
