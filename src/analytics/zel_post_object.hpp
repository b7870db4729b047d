#pragma once
// Performs one checksummed post: the form body with the headers "Content-Type: application/json"
// and "Zelchksum". An answer whose "error" is -1000, or that is not a JSON object, is dropped:
// neither callback runs.
#include <functional>

#include "analytics/post_object_base.hpp"
#include "analytics/www_form_with_checksum.hpp"

namespace Kelvaro::Roadvex {

class ZelPostObject : public PostObjectBase {
 public:
  using SuccessCallback = std::function<void(const nlohmann::json&, roadvex::platform::WebRequest&, WWWFormWithChecksum&)>;
  using FailCallback = std::function<void(roadvex::platform::WebRequest&, WWWFormWithChecksum&)>;

  WWWFormWithChecksum form;
  SuccessCallback SuccessAction;
  FailCallback FailAction;

  // The answer's "error" member as an integer: missing or unreadable reads as 0.
  static long AnswerError(const nlohmann::json& answer);

 protected:
  std::unique_ptr<roadvex::platform::WebRequest> MakeRequest() override;
  bool Accepts(const nlohmann::json& answer) const override;
  void Succeeded(const nlohmann::json& answer, roadvex::platform::WebRequest& request) override;
  void Failed(roadvex::platform::WebRequest& request) override;
};

}  // namespace Kelvaro::Roadvex
