/*
 * Maps resource paths to builders that fill in new game objects, and loads JSON data assets from
 * the content folder. Builders are registered first, in process-wide tables shared by every
 * Resources; instantiate then looks for an exact path before trying prefixes. Parsed JSON stays
 * cached, and paths already reported stay remembered, until unloadUnusedAssets clears both.
 */
#include "platform/data/Resources.h"

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Files.h"

namespace hv {
namespace {
std::map<std::string, TemplateBuilder>& templates() {
  // Built on the first call, so code registering templates during static initialisation doesn't
  // depend on the order in which source files are initialised.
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
// The result points into the vector, so it goes stale once addPrefix makes the vector grow.
const PrefixEntry* findPrefix(const std::string& path) {
  const PrefixEntry* best = nullptr;
  for (auto& e : prefixes()) {
    if (path.rfind(e.prefix, 0) != 0) continue;
    if (e.accepts && !e.accepts(path)) continue;
    // The longest match wins: for "enemies/boss/troll", "enemies/boss/" (13 characters) beats
    // "enemies/" (8). On equal lengths the earlier registration stays.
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

// Adding the same path again replaces its builder, whereas addPrefix keeps both entries.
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
  std::error_code ec;
  return std::filesystem::is_regular_file(fileOf(path), ec);
}

// Shares reported_ with loadJson, so a path is logged once whichever of them complains first.
void Resources::refuse(const std::string& path, const std::string& why) {
  if (!reported_.insert(path).second) return;
  Log::error("data asset '{}' ({}) refused: {}", path, fileOf(path), why);
}

std::optional<nlohmann::json> Resources::loadJson(const std::string& path) {
  // Matches two dots anywhere, so a name like "a..b" is turned down too.
  if (path.find("..") != std::string::npos) {
    Log::error("data asset path '{}' leaves the content folder", path);
    return std::nullopt;
  }
  if (auto it = jsonCache_.find(path); it != jsonCache_.end()) return it->second;
  const std::string file = fileOf(path);
  // Failures aren't cached: each later call reads the file again, but only the first one logs.
  auto fail = [&](const std::string& why) -> std::optional<nlohmann::json> {
    if (reported_.insert(path).second) Log::error("data asset '{}' ({}) {}", path, file, why);
    return std::nullopt;
  };
  std::string why;
  auto text = Files::readRegularFile(file, kMaxDataAssetBytes, &why);
  if (!text) return fail(why == Files::kNotFound ? why : "cannot be read: " + why);
  if (text->find_first_not_of(" \t\r\n") == std::string::npos) return fail("is empty");
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    // The parser's message says where it stopped ("at line 3, column 14").
    std::string detail = e.what();
    // Drops the library's bracketed exception tag and keeps the text after it.
    if (auto colon = detail.find("] "); colon != std::string::npos) detail = detail.substr(colon + 2);
    return fail("is not valid JSON: " + detail);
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
  reported_.clear();
  // Each releaser returns a count, which is added to the number of JSON documents dropped.
  for (auto& r : releasers_) n += r();
  return n;
}

}  // namespace hv
