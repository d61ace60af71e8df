#pragma once
// Templates and data assets addressed by resource path ("Props/KeyPrefabOnLeg", "ListOfNPCS").
// Templates are C++ builders registered at start-up; data assets are JSON files under
// content/data/<path>.json.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hv {

class Engine;
class GameObject;
class Transform;

using TemplateBuilder = std::function<void(Engine&, GameObject& root)>;

// A builder for a whole family of paths ("Characters/" serves "Characters/Ayano/Ayano"); it is
// told the full path it builds.
using PrefixTemplateBuilder = std::function<void(Engine&, GameObject& root, const std::string& path)>;

struct TemplateRegistry {
  static void add(const std::string& path, TemplateBuilder builder);
  // Exact paths win over prefixes; among prefixes the longest wins. The builder may refuse a
  // path it does not know by returning false from `accepts`.
  static void addPrefix(const std::string& prefix, PrefixTemplateBuilder builder,
                        std::function<bool(const std::string&)> accepts = {});
  static bool has(const std::string& path);
  static const TemplateBuilder* find(const std::string& path);
  static std::vector<std::string> paths();
};

class Resources {
 public:
  Resources(Engine& engine, std::string contentDir);

  const std::string& contentDir() const { return dir_; }
  // content/data/<path>.json parsed; none (with an error logged) when missing or corrupt.
  std::optional<nlohmann::json> loadJson(const std::string& path);
  bool hasJson(const std::string& path) const;
  bool hasTemplate(const std::string& path) const { return TemplateRegistry::has(path); }
  // A new object built by the template, named after the last part of the path, under `parent`
  // (or at the scene root). Null, with an error logged, when no template has that path.
  GameObject* instantiate(const std::string& path, Transform* parent = nullptr);
  // Any file below the content folder, by relative path.
  std::string pathOf(const std::string& relative) const { return dir_ + "/" + relative; }

  // Assets loaded and not used any more are dropped; returns how many were released.
  int unloadUnusedAssets();
  int unloadCount() const { return unloadCalls_; }
  // Caches of other services register here so unloadUnusedAssets reaches them.
  void addReleaser(std::function<int()> r) { releasers_.push_back(std::move(r)); }

 private:
  Engine& engine_;
  std::string dir_;
  std::map<std::string, nlohmann::json> jsonCache_;
  std::vector<std::function<int()>> releasers_;
  int unloadCalls_ = 0;
};

}  // namespace hv

#define HV_REGISTER_TEMPLATE(path, fn)                   \
  static const bool hv_template_registered_##fn = [] {   \
    ::hv::TemplateRegistry::add(path, fn);               \
    return true;                                         \
  }()
