#pragma once
// Facts about the device the game runs on.
#include <string>

#include "platform/core/math.hpp"

namespace roadvex::platform {

enum class SystemLanguage {
  English, Chinese, ChineseSimplified, ChineseTraditional, French, German, Italian, Japanese, Korean,
  Portuguese, Russian, Spanish, Swedish, Other
};

enum class GraphicsInterface { None, OpenGL, Vulkan };

class Device {
 public:
  // From LC_ALL, LC_MESSAGES or LANG (for example "de_DE.UTF-8"), unless overridden.
  static SystemLanguage systemLanguage();
  static void overrideSystemLanguage(const std::string& localeName);
  static SystemLanguage languageFromLocale(const std::string& localeName);

  static std::string applicationVersion();
  static void overrideApplicationVersion(const std::string& version);

  // True when some network interface other than loopback is up, unless overridden.
  static bool networkReachable();
  static void overrideNetworkReachable(bool reachable);

  static Vec2 screenSize();
  static void setScreenSize(Vec2 size);

  static GraphicsInterface graphicsInterface();
  static void setGraphicsInterface(GraphicsInterface gi);
  // The renderer's name as the driver reports it (GL_RENDERER); empty without a context.
  static std::string graphicsDeviceName();
  static void setGraphicsDeviceName(const std::string& name);
  // True for a rendering path without a GPU: no context at all, or a software rasterizer
  // (Mesa's llvmpipe, softpipe or swrast).
  static bool softwareRendering();
};

}  // namespace roadvex::platform
