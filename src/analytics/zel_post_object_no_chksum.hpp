#pragma once
// Performs one plain post: the form with its own content type and no extra headers. Every parsed
// answer reaches SuccessAction.
#include <functional>

#include "analytics/post_object_base.hpp"
#include "platform/web/web_form.hpp"

namespace Kelvaro::Roadvex {

class ZelPostObjectNoChksum : public PostObjectBase {
 public:
  using SuccessCallback = std::function<void(const nlohmann::json&, roadvex::platform::WebRequest&, roadvex::platform::WebForm&)>;
  using FailCallback = std::function<void(roadvex::platform::WebRequest&, roadvex::platform::WebForm&)>;

  roadvex::platform::WebForm form;
  SuccessCallback SuccessAction;
  FailCallback FailAction;

 protected:
  std::unique_ptr<roadvex::platform::WebRequest> MakeRequest() override;
  bool Accepts(const nlohmann::json&) const override { return true; }
  void Succeeded(const nlohmann::json& answer, roadvex::platform::WebRequest& request) override;
  void Failed(roadvex::platform::WebRequest& request) override;
};

}  // namespace Kelvaro::Roadvex
