#pragma once
// Templates and data assets addressed by resource path ("Props/KeyPrefabOnLeg", "ListOfNPCS").
// Templates are C++ builders registered at start-up; data assets are JSON files under
// content/data/<path>.json.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <cstdint>
#include <optional>
#include <set>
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

  // No data asset comes near this; a bigger file is damage, not content.
  static constexpr std::uint64_t kMaxDataAssetBytes = 16u << 20;

  const std::string& contentDir() const { return dir_; }
  // content/data/<path>.json parsed; none (with an error naming the file logged once) when it is
  // missing, not a regular file, too big or not JSON.
  std::optional<nlohmann::json> loadJson(const std::string& path);
  bool hasJson(const std::string& path) const;
  // The file a data asset is read from.
  std::string fileOf(const std::string& path) const { return dir_ + "/data/" + path + ".json"; }
  // A loader refusing an asset it read: one error naming the asset and its file, however many
  // objects ask for the same broken asset.
  void refuse(const std::string& path, const std::string& why);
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
  // Assets already reported as broken, so each is named once until assets are released.
  std::set<std::string> reported_;
  std::vector<std::function<int()>> releasers_;
  int unloadCalls_ = 0;
};

}  // namespace hv

#define HV_REGISTER_TEMPLATE(path, fn)                   \
  static const bool hv_template_registered_##fn = [] {   \
    ::hv::TemplateRegistry::add(path, fn);               \
    return true;                                         \
  }()
