/*
 * Loads JSON assets by path below one root folder and builds object trees from factories
 * registered under a path. The root, the parsed assets and the factories share one function-local
 * static, created on first use, so a registration made during static initialization finds it
 * ready. loadJson answers from the cache first and stores a result only after a successful parse,
 * so a missing or broken file is tried again on the next call.
 */
#include "platform/core/resources.hpp"

#include <map>

#include "platform/core/atomic_file.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"

namespace roadvex::platform {
namespace {
struct ResourceState {
  std::filesystem::path root;
  std::map<std::string, nlohmann::json> cache;
  std::map<std::string, Resources::Factory> templates;
};
ResourceState& state() {
  static ResourceState s;
  return s;
}

// Resource paths are relative and never climb out of the asset folder.
bool safePath(const std::string& p) {
  // A leading '/' would make the later join with the root drop the root altogether.
  if (p.empty() || p.front() == '/') return false;
  std::filesystem::path path(p);
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}
}  // namespace

void Resources::setRoot(const std::filesystem::path& assetFolder) {
  state().root = assetFolder;
  // Cache keys are relative to the root, so entries from the old folder would otherwise answer for
  // the new one.
  state().cache.clear();
}

std::filesystem::path Resources::root() { return state().root; }

std::optional<nlohmann::json> Resources::loadJson(const std::string& resourcePath) {
  auto& s = state();
  if (auto it = s.cache.find(resourcePath); it != s.cache.end()) return it->second;
  if (!safePath(resourcePath)) return std::nullopt;
  auto file = s.root / (resourcePath + ".json");
  auto text = readWholeFile(file);
  if (!text) return std::nullopt;
  nlohmann::json parsed = parseJson(*text, "Asset " + file.string());
  s.cache[resourcePath] = parsed;
  return parsed;
}

bool Resources::hasJson(const std::string& resourcePath) {
  return state().cache.count(resourcePath) ||
         (safePath(resourcePath) && std::filesystem::exists(state().root / (resourcePath + ".json")));
}

void Resources::clearCache() { state().cache.clear(); }

void Resources::registerTemplate(const std::string& resourcePath, Factory factory) {
  state().templates[resourcePath] = std::move(factory);
}

bool Resources::hasTemplate(const std::string& resourcePath) { return state().templates.count(resourcePath) > 0; }

SceneObject* Resources::instantiate(const std::string& resourcePath, Transform* parent) {
  auto it = state().templates.find(resourcePath);
  if (it == state().templates.end()) return nullptr;
  Engine& engine = Engine::current();
  // Must exist before the factory runs, so that components wake only when the whole tree is there.
  Engine::ConstructionScope scope(engine);
  return it->second(engine, parent);
}

}  // namespace roadvex::platform
