#include "platform/core/Scene.h"

#include <map>

#include "platform/core/System.h"

namespace hv {
namespace {
std::map<std::string, SceneBuilder>& scenes() {
  static std::map<std::string, SceneBuilder> m;
  return m;
}
}  // namespace

void SceneRegistry::add(const std::string& name, SceneBuilder builder) { scenes()[name] = std::move(builder); }

const SceneBuilder* SceneRegistry::find(const std::string& name) {
  auto it = scenes().find(name);
  return it == scenes().end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() {
  std::vector<std::string> r;
  for (auto& [k, v] : scenes()) r.push_back(k);
  return r;
}

std::vector<SystemFactory>& systemRegistry() {
  static std::vector<SystemFactory> v;
  return v;
}

}  // namespace hv
