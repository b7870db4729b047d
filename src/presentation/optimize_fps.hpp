#pragma once
// The frame-rate and quality governor. It applies one of three quality levels through the engine
// (quality level, shader level-of-detail limit, the camera's spotlight, the sun's hard shadows).
// On a hardware renderer it measures a smoothed frame rate and, at the 300th measured frame, moves
// the quality one step toward what the device sustains and remembers it under "quality"; on a
// software renderer the quality is Low at every start and nothing is stored. It can show a
// frame-rate readout ("show_fps_2021") and a five-line on-screen log.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/text_label.hpp"
#include "presentation/quality.hpp"

namespace Kelvaro::Roadvex {

class OptimizeFPS : public roadvex::platform::Component {
 public:
  static OptimizeFPS* Instance() { return _instance.get(); }
  // Set from the command line (--quality): this quality at start, no tuning, nothing stored.
  static inline std::optional<Quality> forcedQuality;

  static constexpr float lowThreshold = 55;
  static constexpr float highThreshold = 59;
  static constexpr int tuningFrame = 300;
  static constexpr std::size_t miniLogLines = 5;
  static constexpr int noLodLimit = 2147483647;

  Quality quality = Quality::High;
  float fps = 60;
  bool miniLogVisible = false;
  roadvex::platform::Ref<roadvex::platform::TextLabel> debugText;
  roadvex::platform::Ref<roadvex::platform::TextLabel> miniLogText;
  std::vector<std::string> miniLog;
  int counter = 0;

  Quality GetQuality() const { return quality; }
  void StartLevel() {}
  void UpdateForQuality(Quality q);
  void StartShowFPS();
  void ToggleShowFPS();
  void AddToMiniLog(const std::string& msg);
  roadvex::platform::TextLabel* CreateText(roadvex::platform::Transform* canvas_transform, const std::string& name,
                                           float x, float y, const std::string& text_to_print, int font_size,
                                           roadvex::platform::Color text_color, float w, float h);
  // The automatic tuning of the 300th measured frame (public for tests of the rule itself).
  void Tune();
  // True on the fast rendering path, where the tuning runs.
  static bool HardwareRendering();

 protected:
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;
  void onApplicationQuit() override;

 private:
  bool qualitySetByHand() const;
  bool tuned_ = false;
  static inline roadvex::platform::Ref<OptimizeFPS> _instance;
};

}  // namespace Kelvaro::Roadvex
