#pragma once
// Loading by resource path: JSON data assets from the asset folder ("ZelGameSettings" reads
// <assets>/ZelGameSettings.json) and templates, which are registered factories that build an object
// tree ("PopupCanvas", "PrefabLevels/Level3").
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace roadvex::platform {

class Engine;
class SceneObject;
class Transform;

class Resources {
 public:
  using Factory = std::function<SceneObject*(Engine&, Transform* parent)>;

  static void setRoot(const std::filesystem::path& assetFolder);
  static std::filesystem::path root();

  // The parsed asset, or nothing when there is no file at that path. A file that is not valid
  // JSON throws Failure naming the path and the parse error.
  static std::optional<nlohmann::json> loadJson(const std::string& resourcePath);
  static bool hasJson(const std::string& resourcePath);
  // Drops parsed assets so that the next load reads the files again.
  static void clearCache();

  static void registerTemplate(const std::string& resourcePath, Factory factory);
  static bool hasTemplate(const std::string& resourcePath);
  // Builds the template's object tree under `parent`; null when no template has that path.
  // The tree's components wake together once it is built.
  static SceneObject* instantiate(const std::string& resourcePath, Transform* parent = nullptr);
};

}  // namespace roadvex::platform
