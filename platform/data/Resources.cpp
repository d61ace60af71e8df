#include "platform/data/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hv {
namespace {
std::map<std::string, TemplateBuilder>& templates() {
  static std::map<std::string, TemplateBuilder> m;
  return m;
}
struct PrefixEntry {
  std::string prefix;
  PrefixTemplateBuilder builder;
  std::function<bool(const std::string&)> accepts;
};
std::vector<PrefixEntry>& prefixes() {
  static std::vector<PrefixEntry> v;
  return v;
}
const PrefixEntry* findPrefix(const std::string& path) {
  const PrefixEntry* best = nullptr;
  for (auto& e : prefixes()) {
    if (path.rfind(e.prefix, 0) != 0) continue;
    if (e.accepts && !e.accepts(path)) continue;
    if (!best || e.prefix.size() > best->prefix.size()) best = &e;
  }
  return best;
}
}  // namespace

void TemplateRegistry::addPrefix(const std::string& prefix, PrefixTemplateBuilder builder,
                                 std::function<bool(const std::string&)> accepts) {
  prefixes().push_back({prefix, std::move(builder), std::move(accepts)});
}

bool TemplateRegistry::has(const std::string& path) { return find(path) || findPrefix(path); }

void TemplateRegistry::add(const std::string& path, TemplateBuilder builder) { templates()[path] = std::move(builder); }

const TemplateBuilder* TemplateRegistry::find(const std::string& path) {
  auto it = templates().find(path);
  return it == templates().end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateRegistry::paths() {
  std::vector<std::string> r;
  for (auto& [k, v] : templates()) r.push_back(k);
  return r;
}

Resources::Resources(Engine& engine, std::string contentDir) : engine_(engine), dir_(std::move(contentDir)) {}

bool Resources::hasJson(const std::string& path) const {
  return std::filesystem::exists(dir_ + "/data/" + path + ".json");
}

std::optional<nlohmann::json> Resources::loadJson(const std::string& path) {
  if (path.find("..") != std::string::npos) {
    Log::error("data asset path '{}' leaves the content folder", path);
    return std::nullopt;
  }
  if (auto it = jsonCache_.find(path); it != jsonCache_.end()) return it->second;
  std::string file = dir_ + "/data/" + path + ".json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::error("data asset '{}' not found at {}", path, file);
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded()) {
    Log::error("data asset '{}' is not valid JSON", path);
    return std::nullopt;
  }
  jsonCache_[path] = j;
  return j;
}

GameObject* Resources::instantiate(const std::string& path, Transform* parent) {
  const TemplateBuilder* b = TemplateRegistry::find(path);
  const PrefixEntry* pre = b ? nullptr : findPrefix(path);
  if (!b && !pre) {
    Log::error("no template at resource path '{}'", path);
    return nullptr;
  }
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  Engine::AwakeBatch batch(engine_);
  GameObject* root = engine_.createObject(name, parent);
  if (b) (*b)(engine_, *root);
  else pre->builder(engine_, *root, path);
  return root;
}

int Resources::unloadUnusedAssets() {
  unloadCalls_++;
  int n = static_cast<int>(jsonCache_.size());
  jsonCache_.clear();
  for (auto& r : releasers_) n += r();
  return n;
}

}  // namespace hv
