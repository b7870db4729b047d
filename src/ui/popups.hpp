#pragma once
// Popups: dialogs over the screens, made from templates on request, faded in, destroyed when
// closed. PopupManager makes the one popup canvas (template "PopupCanvas") and holds the templates.
//
// A popup template is an inactive prototype object carrying the popup component, plus the resource
// path of the template that builds a fresh copy of it (Resources::registerTemplate).
#include <functional>
#include <string>
#include <vector>

#include "game/singleton_manager.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/layout_group.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class PopupCanvas : public roadvex::platform::Component {
 public:
  static constexpr const char* kResourcePath = "PopupCanvas";
  static PopupCanvas* Instance() { return _instance.get(); }
  roadvex::platform::Ref<roadvex::platform::UiRect> Canvas;

  // Survives scene loads, registers itself, takes its rectangle as the parent of every popup.
  void Setup();
  // Registers the "PopupCanvas" template: a root canvas drawn above the screens.
  static void RegisterTemplate();

 protected:
  void onDestroy() override;

 private:
  static inline roadvex::platform::Ref<PopupCanvas> _instance;
};

class PopupBase : public roadvex::platform::Component {
 public:
  roadvex::platform::Ref<roadvex::platform::SceneObject> container;
  roadvex::platform::Ref<roadvex::platform::LayoutGroup> layout;
  roadvex::platform::Ref<roadvex::platform::Image> fade;
  roadvex::platform::Ref<roadvex::platform::CanvasGroup> canvasGroup;
  bool active = false;
  float duration = 0.5f;
  std::function<void()> OnHide;
  // The resource path of the template that builds a copy of this popup.
  std::string templatePath;

  virtual void Hide();
  virtual void Init() {}
  virtual void Show();

  roadvex::platform::Routine BackdropFade(float target, std::function<void()> done);
  roadvex::platform::Routine GroupFade(float target, std::function<void()> done);

 protected:
  void onCreate() override;
  void Close();
  // Builds a copy of this template under the popup canvas; fails without a canvas.
  roadvex::platform::SceneObject* MakeCopy();
};

// P is the popup's parameter record; Self the concrete popup class.
template <class Self, class P>
class PopupGeneric : public PopupBase {
 public:
  P parameters{};
  roadvex::platform::Ref<Self> InstantiatedPopup;

  Self* ShowPopup(const P& popupParameters) {
    if (!PopupCanvas::Instance()) throw roadvex::platform::Failure("There's no PopupCanvas in the scene");
    parameters = popupParameters;
    roadvex::platform::SceneObject* copy = MakeCopy();
    Self* popup = copy ? copy->getComponent<Self>() : nullptr;
    if (!popup) throw roadvex::platform::Failure("Popup template \"{0}\" has no popup component", templatePath);
    InstantiatedPopup.reset(popup);
    popup->parameters = popupParameters;
    popup->Init();
    popup->Show();
    return popup;
  }
};

class PopupManager : public SingletonManager<PopupManager> {
 public:
  roadvex::platform::Ref<PopupCanvas> popupCanvas;
  std::vector<roadvex::platform::Ref<PopupBase>> popups;

  void SetupManager() override;

  template <class T>
  T* GetPopup() {
    for (auto& p : popups)
      if (PopupBase* b = p.get())
        if (T* t = b->object().template getComponent<T>()) return t;
    throw roadvex::platform::Failure("Cant fint popup of type ");
  }
};

}  // namespace Kelvaro::Roadvex
