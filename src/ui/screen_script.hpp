#pragma once
// Screens: full-screen panels that show and hide with the game state. Each screen class derives
// from ScreenScript<itself>, which keeps one registered instance per class, hides the screen at
// creation and follows ZelGameManager::OnGameStateChanged. Views are widgets drawn from a record.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/game_state.hpp"
#include "game/zel_game_manager.hpp"
#include "game/zel_lerp.hpp"
#include "platform/core/component.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/event.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/layout_group.hpp"

namespace Kelvaro::Roadvex {

class ScreenBase : public roadvex::platform::Component {
 public:
  virtual void SetupScreen() = 0;
  // Raised with the screen's class name each time a screen becomes visible or hidden.
  static inline roadvex::platform::Event<const std::string&, bool> OnVisibilityChanged;
};

template <class T>
class ScreenScript : public ScreenBase {
 public:
  // The registered screen of class T; null when none.
  static T* Instance() { return _instance.get(); }

  std::vector<GameState> showStates;
  roadvex::platform::Ref<roadvex::platform::SceneObject> container;
  roadvex::platform::Ref<roadvex::platform::LayoutGroup> layout;
  roadvex::platform::Ref<roadvex::platform::Image> fade;
  bool active = false;
  float fadeAlpha = 1;

  // Registers this screen; a second screen of the class destroys its own object instead.
  // Overrides call this first and go on only when IsRegistered().
  void SetupScreen() override {
    T* registered = _instance.get();
    if (registered && registered != self()) {
      engine().destroy(&object());
      return;
    }
    _instance.reset(self());
  }
  bool IsRegistered() const { return _instance.get() == self(); }

  virtual void GameStateChanged(GameState state) {
    if (std::find(showStates.begin(), showStates.end(), state) != showStates.end())
      Show();
    else
      Hide();
  }

  virtual void Show() {
    if (auto* c = container.get()) c->setActive(true);
    if (auto* l = layout.get()) l->setEnabled(true);
    if (fade) {
      if (_fadeRoutine) stopRoutine(_fadeRoutine);
      _fadeRoutine = startRoutine(FadeIn());
    }
    active = true;
    visibilityChanged(true);
  }

  // A running fade goes on.
  virtual void Hide() {
    if (auto* c = container.get()) c->setActive(false);
    if (auto* l = layout.get()) l->setEnabled(false);
    active = false;
    visibilityChanged(false);
  }

  void onApplicationQuit() override { clearInstance(); }

 protected:
  void onCreate() override {
    if (auto* f = fade.get()) fadeAlpha = f->color.a;
    Hide();
  }
  void onEnable() override {
    ZelGameManager::OnSetupManagerComplete += setupDelegate();
    ZelGameManager::OnGameStateChanged += stateDelegate();
  }
  void onDisable() override {
    ZelGameManager::OnSetupManagerComplete -= setupDelegate();
    ZelGameManager::OnGameStateChanged -= stateDelegate();
  }
  void onDestroy() override { clearInstance(); }

  // Fades the fade image from 0 to its authored alpha over one second of unscaled time.
  roadvex::platform::Routine FadeIn() {
    using roadvex::platform::Time;
    const float duration = 1.0f;
    float elapsed = 0;
    if (auto* f = fade.get()) f->color.a = 0;
    while (elapsed < duration) {
      if (auto* f = fade.get()) f->color.a = ZelLerp::EaseInOut(0, fadeAlpha, elapsed, duration);
      co_await roadvex::platform::WaitEndOfFrame{};
      elapsed = std::min(duration, elapsed + Time::unscaledDeltaTime());
    }
    if (auto* f = fade.get()) f->color.a = fadeAlpha;
    active = true;
    _fadeRoutine = 0;
  }

 private:
  void visibilityChanged(bool visible) {
    if (visible == _shown) return;
    _shown = visible;
    OnVisibilityChanged(ClassName(), visible);
  }
  // The class name without its namespace, such as "AdminSettingsScreen".
  static const std::string& ClassName() {
    static const std::string name = [] {
      int status = 0;
      char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
      std::string full = status == 0 && demangled ? demangled : typeid(T).name();
      std::free(demangled);
      const auto colon = full.rfind("::");
      return colon == std::string::npos ? full : full.substr(colon + 2);
    }();
    return name;
  }
  bool _shown = false;
  T* self() { return static_cast<T*>(this); }
  const T* self() const { return static_cast<const T*>(this); }
  void clearInstance() {
    if (_instance.get() == self()) _instance.reset();
  }
  roadvex::platform::Delegate<void()> setupDelegate() {
    return roadvex::platform::Delegate<void()>::bind<&ScreenScript::callSetup>(this);
  }
  roadvex::platform::Delegate<void(GameState)> stateDelegate() {
    return roadvex::platform::Delegate<void(GameState)>::bind<&ScreenScript::callStateChanged>(this);
  }
  void callSetup() { SetupScreen(); }
  void callStateChanged(GameState s) { GameStateChanged(s); }

  roadvex::platform::RoutineId _fadeRoutine = 0;
  static inline roadvex::platform::Ref<T> _instance;
};

// A widget drawn from a parameter record P.
template <class P>
class ViewBase : public roadvex::platform::Component {
 public:
  bool updateInEditor = false;
  P parameters{};
  virtual void Setup(const P& newParameters) { parameters = newParameters; }
};

}  // namespace Kelvaro::Roadvex
