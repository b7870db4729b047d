/*
 * Fills in the steps of a checksummed post: it builds the request from the form and its headers,
 * decides whether the answer counts, and passes the result to the callback, if one is set.
 */
#include "analytics/zel_post_object.hpp"

#include <charconv>
#include <cmath>

namespace Kelvaro::Roadvex {
using roadvex::platform::WebRequest;

long ZelPostObject::AnswerError(const nlohmann::json& answer) {
  auto it = answer.find("error");
  if (it == answer.end()) return 0;
  if (it->is_number_integer()) return it->get<long>();
  if (it->is_number_float()) {
    double v = it->get<double>();
    // The bounds keep the cast within the range of long: -1000.7 becomes -1000, while NaN and 1e20
    // read as 0.
    return std::isfinite(v) && std::fabs(v) < 1e15 ? static_cast<long>(v) : 0;
  }
  long parsed = 0;
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // An error sent as the text "-1000" is thus dropped like the number.
    std::from_chars(text.data(), text.data() + text.size(), parsed);
  }
  return parsed;
}

std::unique_ptr<WebRequest> ZelPostObject::MakeRequest() {
  auto request = WebRequest::post(url, form.wwwForm);
  for (auto& [name, value] : form.GetHeaders()) request->setRequestHeader(name, value);
  return request;
}

bool ZelPostObject::Accepts(const nlohmann::json& answer) const {
  return answer.is_object() && AnswerError(answer) != -1000;
}

void ZelPostObject::Succeeded(const nlohmann::json& answer, WebRequest& request) {
  if (SuccessAction) SuccessAction(answer, request, form);
}

void ZelPostObject::Failed(WebRequest& request) {
  if (FailAction) FailAction(request, form);
}

}  // namespace Kelvaro::Roadvex
