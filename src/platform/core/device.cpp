/*
 * Answers questions about the host from one shared state record. For locale, version and
 * reachability an override wins over the environment, the build's macro or the network interfaces,
 * while screen size and graphics facts are whatever was last set. softwareRendering draws its
 * answer from those graphics facts.
 */
#include "platform/core/device.hpp"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#ifndef ROADVEX_VERSION
#define ROADVEX_VERSION "0.0.0"
#endif

namespace roadvex::platform {
namespace {
struct DeviceState {
  std::optional<std::string> locale;
  std::optional<std::string> version;
  std::optional<bool> reachable;
  Vec2 screen{540, 960};
  GraphicsInterface graphics = GraphicsInterface::None;
  std::string graphicsDeviceName;
};
// Built on the first call, so code that runs during static initialization can use it too.
DeviceState& state() {
  static DeviceState s;
  return s;
}
// The first variable that is set and not empty wins, so LC_ALL hides LC_MESSAGES, which hides
// LANG.
std::string environmentLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}
}  // namespace

// Codeset and modifier are cut off, case is folded and hyphens become underscores: "de_DE.UTF-8"
// and "de-DE" both become "de_de", whose language part is "de".
SystemLanguage Device::languageFromLocale(const std::string& localeName) {
  std::string l;
  for (char c : localeName) {
    if (c == '.' || c == '@') break;
    l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::replace(l.begin(), l.end(), '-', '_');
  std::string lang = l.substr(0, l.find('_'));
  // Regions are compared with the whole name, so a script tag beats them: "zh-Hans-HK" is not
  // equal to "zh_hk" and comes out as simplified.
  if (lang == "zh") {
    if (l.find("hant") != std::string::npos || l == "zh_tw" || l == "zh_hk" || l == "zh_mo")
      return SystemLanguage::ChineseTraditional;
    if (l.find("hans") != std::string::npos || l == "zh_cn" || l == "zh_sg") return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  // The C and POSIX locales name no language and count as English.
  if (lang == "en" || lang == "c" || lang == "posix" || lang.empty()) return SystemLanguage::English;
  if (lang == "fr") return SystemLanguage::French;
  if (lang == "de") return SystemLanguage::German;
  if (lang == "it") return SystemLanguage::Italian;
  if (lang == "ja") return SystemLanguage::Japanese;
  if (lang == "ko") return SystemLanguage::Korean;
  if (lang == "pt") return SystemLanguage::Portuguese;
  if (lang == "ru") return SystemLanguage::Russian;
  if (lang == "es") return SystemLanguage::Spanish;
  if (lang == "sv") return SystemLanguage::Swedish;
  return SystemLanguage::Other;
}

SystemLanguage Device::systemLanguage() {
  return languageFromLocale(state().locale ? *state().locale : environmentLocale());
}

void Device::overrideSystemLanguage(const std::string& localeName) { state().locale = localeName; }

std::string Device::applicationVersion() { return state().version ? *state().version : ROADVEX_VERSION; }
void Device::overrideApplicationVersion(const std::string& version) { state().version = version; }

bool Device::networkReachable() {
  if (state().reachable) return *state().reachable;
  ifaddrs* list = nullptr;
  // A failed query counts as unreachable. Otherwise one running interface with an address is
  // enough; no host is contacted.
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next)
    if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) up = true;
  freeifaddrs(list);
  return up;
}

void Device::overrideNetworkReachable(bool reachable) { state().reachable = reachable; }

Vec2 Device::screenSize() { return state().screen; }
void Device::setScreenSize(Vec2 size) { state().screen = size; }

GraphicsInterface Device::graphicsInterface() { return state().graphics; }
void Device::setGraphicsInterface(GraphicsInterface gi) { state().graphics = gi; }
std::string Device::graphicsDeviceName() { return state().graphicsDeviceName; }
void Device::setGraphicsDeviceName(const std::string& name) { state().graphicsDeviceName = name; }

bool Device::softwareRendering() {
  if (state().graphics == GraphicsInterface::None) return true;
  std::string name = state().graphicsDeviceName;
  // The names below are lower case, so the copy is folded before the substring search. The cast
  // matters because tolower is undefined for negative char values.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace roadvex::platform
