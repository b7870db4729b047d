/*
 * One live instance picks a quality level at start, applies it, then counts frames until it may
 * tune that level once. UpdateForQuality is the common path for applying a level: it changes the
 * engine settings and the quality field together. Frame counting and the readout need the admin
 * screen to exist, and counting pauses while the quality is set by hand. The labels are children
 * of this component's transform and are reached through references that may be empty.
 */
#include "presentation/optimize_fps.hpp"

#include <cstdio>

#include "data/preference_keys.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/time.hpp"
#include "platform/render/light.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/shader_globals.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_rect.hpp"
#include "presentation/admin_settings_screen.hpp"
#include "presentation/scene_path.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Delegate<void()> startLevelDelegate(OptimizeFPS* self) { return Delegate<void()>::bind<&OptimizeFPS::StartLevel>(self); }

int lodLimit(Quality q) {
  switch (q) {
    case Quality::High: return OptimizeFPS::noLodLimit;
    case Quality::Medium: return 500;
    case Quality::Low: return 200;
  }
  return OptimizeFPS::noLodLimit;
}

// Stored values and button indices may be out of range: -1 becomes High and 7 becomes Low.
Quality clampQuality(int v) { return static_cast<Quality>(v < 0 ? 0 : (v > 2 ? 2 : v)); }
}  // namespace

bool OptimizeFPS::HardwareRendering() { return !Device::softwareRendering(); }

void OptimizeFPS::onCreate() {
  // A second instance asks for its own destruction but still subscribes below. Its onDestroy
  // removes that subscription and leaves the first instance registered.
  if (!_instance) _instance.reset(this);
  else if (_instance.get() != this) engine().destroy(this);
  ZelGameManager::OnLevelStart += startLevelDelegate(this);
}

void OptimizeFPS::onDestroy() {
  ZelGameManager::OnLevelStart -= startLevelDelegate(this);
  if (_instance.get() == this) _instance.reset();
}

void OptimizeFPS::onApplicationQuit() {
  if (_instance.get() == this) _instance.reset();
}

// A forced level or a changed admin button counts as a choice by hand, which holds off the
// automatic tuning.
bool OptimizeFPS::qualitySetByHand() const {
  if (forcedQuality) return true;
  AdminSettingsScreen* admin = AdminSettingsScreen::Instance();
  return admin && admin->qualityButton && admin->qualityButton->Changed();
}

void OptimizeFPS::onStart() {
  // Later sources override earlier ones: the stored level, the admin button, Low for software
  // rendering, then the forced level. A stored High with Medium on the button gives Medium on
  // hardware and Low in software, unless a level is forced.
  Quality q = clampQuality(Preferences::getInt(PreferenceKeys::quality, 0));
  AdminSettingsScreen* admin = AdminSettingsScreen::Instance();
  if (admin && admin->qualityButton && admin->qualityButton->Changed()) q = clampQuality(admin->qualityButton->Index());
  quality = q;
  if (miniLogVisible)
    miniLogText.reset(CreateText(nullptr, "banner", 0.69f, 0.18f, "Banner State", 13, Color{0, 0, 1, 1}, 180, 80));
  if (!HardwareRendering()) quality = Quality::Low;
  if (forcedQuality) quality = *forcedQuality;
  UpdateForQuality(quality);
  if (Preferences::getInt(PreferenceKeys::showFps, 0) == 1) StartShowFPS();
}

void OptimizeFPS::UpdateForQuality(Quality q) {
  // The enum's number is passed straight to the engine, so the order of Quality must match the
  // engine's levels.
  QualitySettings::setLevel(static_cast<int>(q));
  quality = q;
  // The spotlight stays on for High and Medium, while the sun casts shadows only on High.
  if (SceneObject* spot = FindScenePath(engine(), "BoardFrame/Main Camera/Spotlight")) spot->setActive(q != Quality::Low);
  ShaderGlobals::setMaximumLOD(lodLimit(q));
  if (SceneObject* sun = FindScenePath(engine(), "Directional Light"))
    if (Light* light = sun->getComponent<Light>()) light->shadows = q == Quality::High ? LightShadows::Hard : LightShadows::None;
}

void OptimizeFPS::StartShowFPS() {
  if (debugText) return;
  debugText.reset(CreateText(nullptr, "fps", 0.003f, 0.12f, "FPS", 11, Color::white(), 260, 30));
}

void OptimizeFPS::ToggleShowFPS() {
  // Any stored value other than 1 counts as hidden, so the first toggle shows the readout.
  const bool show = Preferences::getInt(PreferenceKeys::showFps, 0) != 1;
  Preferences::setInt(PreferenceKeys::showFps, show ? 1 : 0);
  if (show) {
    StartShowFPS();
  } else if (TextLabel* t = debugText.get()) {
    engine().destroy(&t->object());
    // StartShowFPS does nothing while this reference is set, so it is cleared to let the next
    // toggle build a new label.
    debugText.reset();
  }
}

void OptimizeFPS::AddToMiniLog(const std::string& msg) {
  // Messages sent while the log is hidden are dropped, not kept for later.
  if (!miniLogVisible) return;
  miniLog.push_back(msg);
  while (miniLog.size() > miniLogLines) miniLog.erase(miniLog.begin());
  std::string joined;
  for (std::size_t i = 0; i < miniLog.size(); ++i) joined += (i ? "\n" : "") + miniLog[i];
  if (TextLabel* t = miniLogText.get()) t->setText(joined);
}

TextLabel* OptimizeFPS::CreateText(Transform* /*canvas_transform*/, const std::string& name, float x, float y,
                                   const std::string& text_to_print, int font_size, Color text_color, float w, float h) {
  // The canvas argument is ignored and the label always hangs under this component. It is created
  // under a common name and gets the requested one at the end.
  UiRect* rect = Ui::createWidget("Text2", transform());
  rect->setSizeDelta({w, h});
  rect->transform().setLocalPosition({0, 0, 0});
  rect->transform().setLocalRotation(Quat::identity());
  rect->transform().setLocalScale({1, 1, 0});
  rect->setAnchors({x, y}, {x, y});
  rect->setAnchoredPosition({1, 0});
  rect->setPivot({0.5f, 0.5f});
  auto* text = rect->object().addComponent<TextLabel>();
  text->text = text_to_print;
  text->fontSize = static_cast<float>(font_size);
  text->alignment = TextAnchor::UpperRight;
  text->color = text_color;
  text->wrap = false;
  text->raycastTarget = false;
  rect->object().setName(name);
  return text;
}

void OptimizeFPS::Tune() {
  // Adding 1 lowers the quality because High is 0. At 50 fps High becomes Medium, at 60 fps Low
  // becomes Medium, and from 55 to 59 nothing moves. The rate cannot meet both tests, so one call
  // moves at most one step. The level is stored even when unchanged.
  if (fps < lowThreshold && quality != Quality::Low) UpdateForQuality(static_cast<Quality>(static_cast<int>(quality) + 1));
  if (fps > highThreshold && quality != Quality::High) UpdateForQuality(static_cast<Quality>(static_cast<int>(quality) - 1));
  Preferences::setInt(PreferenceKeys::quality, static_cast<int>(quality));
}

void OptimizeFPS::onUpdate() {
  if (!AdminSettingsScreen::Instance()) return;
  const float frame = Time::unscaledDeltaTime();
  // A zero frame time would divide by zero below, and paused frames would distort the average.
  // Each accepted frame shifts the average by one hundredth of the gap: from 60, one frame at 30
  // fps gives 59.7.
  if (frame <= 0 || Time::timeScale() <= 0) return;
  // The rate is measured on real time, so slow motion does not read as a fast frame rate.
  fps = 0.99f * fps + 0.01f * (1.0f / frame);
  const bool byHand = qualitySetByHand();
  if (!byHand) ++counter;
  // Automatic mode goes on only at every 20th counted frame, which keeps the readout steady.
  // tuningFrame must therefore be a multiple of 20, as 300 is, or the tuning would never be
  // reached. In manual mode the readout refreshes every frame.
  if (!byHand && (counter % 20) != 0) return;
  if (!byHand && counter == tuningFrame && !tuned_ && HardwareRendering()) {
    tuned_ = true;
    Tune();
  }
  if (TextLabel* t = debugText.get()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f fps. %s", static_cast<double>(fps), QualityName(quality).c_str());
    t->setText(buffer);
  }
}

}  // namespace Kelvaro::Roadvex
