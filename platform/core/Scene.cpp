/*
 * Stores scene builders and their decorators by scene name, and the list of system factories. A
 * name has one builder, the last one added, but any number of decorators, which run in the order
 * they were added.
 */
#include "platform/core/Scene.h"

#include <map>

#include "platform/core/System.h"

namespace hv {
namespace {
std::map<std::string, SceneBuilder>& scenes() {
  static std::map<std::string, SceneBuilder> m;
  return m;
}
std::map<std::string, std::vector<SceneBuilder>>& decorators() {
  static std::map<std::string, std::vector<SceneBuilder>> m;
  return m;
}
}  // namespace

void SceneRegistry::addDecorator(const std::string& name, SceneBuilder decorator) {
  decorators()[name].push_back(std::move(decorator));
}

void SceneRegistry::decorate(const std::string& name, Engine& e, Scene& s) {
  // Looked up with find because operator[] would leave an empty entry for a scene without
  // decorators.
  auto it = decorators().find(name);
  if (it == decorators().end()) return;
  for (auto& d : it->second) d(e, s);
}

void SceneRegistry::add(const std::string& name, SceneBuilder builder) { scenes()[name] = std::move(builder); }

const SceneBuilder* SceneRegistry::find(const std::string& name) {
  auto it = scenes().find(name);
  return it == scenes().end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() {
  std::vector<std::string> r;
  // The map is ordered by key, so the names come out sorted.
  for (auto& [k, v] : scenes()) r.push_back(k);
  return r;
}

std::vector<SystemFactory>& systemRegistry() {
  static std::vector<SystemFactory> v;
  return v;
}

}  // namespace hv
