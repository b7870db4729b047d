/*
 * Declares two dialogs that plug their own parameter records into PopupGeneric. ShowPopup on a
 * template builds a copy, hands it the record and only then calls Init and Show, so Init can rely
 * on parameters being filled. Continue and Cancel both end in Hide, which leads to the copy being
 * destroyed.
 */
#pragma once
// The two popups: a newly reached world area, and a confirmation before spending coins.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/widget_animator.hpp"
#include "ui/popups.hpp"

namespace Kelvaro::Roadvex {

struct NewAreaPopupParameters {
  int worldIndex = 0;
  std::string areaName;
};

class NewAreaPopup : public PopupGeneric<NewAreaPopup, NewAreaPopupParameters> {
 public:
  using Parameters = NewAreaPopupParameters;
  // MakeCopy reads the templatePath member, not this constant, so the prototype must carry this
  // path there for ShowPopup to work.
  static constexpr const char* kTemplatePath = "Popups/NewAreaPopup";

  roadvex::platform::Ref<roadvex::platform::WidgetAnimator> animator;
  roadvex::platform::Ref<roadvex::platform::TextLabel> titleLabel, areaTitleLabel, buttonLabel;
  roadvex::platform::Ref<roadvex::platform::Image> worldImage;
  // Sprite names, one per world.
  std::vector<std::string> worldSprites;

  void Init() override;
  void OnClickContinue() { Hide(); }
};

struct PurchaseConfirmPopupParameters {
  std::string TitleMessage;
  std::string BodyMessage;
  std::string CashCostMessage;
  // ShowPopup stores the record in the template as well as in the copy, so whatever this captures
  // stays held until the template's next ShowPopup.
  std::function<void()> OnPurchaseAction;
};

class PurchaseConfirmPopup : public PopupGeneric<PurchaseConfirmPopup, PurchaseConfirmPopupParameters> {
 public:
  using Parameters = PurchaseConfirmPopupParameters;
  static constexpr const char* kTemplatePath = "Popups/PurchaseConfirmPopup";

  roadvex::platform::Ref<roadvex::platform::TextLabel> titleLabel, bodyLabel, cashLabel;
  roadvex::platform::Ref<roadvex::platform::Button> cancelButton, purchaseButton;

  void Init() override;
  // Closes first, then runs the purchase action.
  void OnPurchaseClicked();
  // Leaves OnPurchaseAction alone, but OnHide still runs on closing if it is set.
  void OnCancelClicked() { Hide(); }

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  bool wired_ = false;
};

// Registers the popup templates ("Popups/NewAreaPopup", "Popups/PurchaseConfirmPopup").
void RegisterPopupTemplates();

}  // namespace Kelvaro::Roadvex
