/*
 * Collects the fields of one post and signs them. Each added field goes at once to the web form,
 * the JSON object and the parameter string. The checksum is worked out from that string whenever
 * the headers are asked for, so fields have to be added before then. Binary parts reach the web
 * form alone.
 */
#include "analytics/www_form_with_checksum.hpp"

#include <charconv>

#include "analytics/zel_post_server.hpp"
#include "data/md5_tool.hpp"

namespace Kelvaro::Roadvex {

// No escaping is done: adding a=1 and then b=x gives "a=1&b=x", and an '&' inside a value goes in
// as it is.
void WWWFormWithChecksum::AppendParam(const std::string& fieldName, const std::string& text) {
  if (!urlParams.empty()) urlParams += '&';
  urlParams += fieldName + "=" + text;
}

void WWWFormWithChecksum::AddField(const std::string& fieldName, const std::string& value) {
  wwwForm.addField(fieldName, value);
  fields[fieldName] = value;
  AppendParam(fieldName, value);
}

void WWWFormWithChecksum::AddField(const std::string& fieldName, std::int32_t value) {
  const std::string text = std::to_string(value);
  wwwForm.addField(fieldName, text);
  // Stored as a JSON number, so a repeated name replaces the earlier value here while the
  // parameter string keeps both.
  fields[fieldName] = value;
  AppendParam(fieldName, text);
}

void WWWFormWithChecksum::AddBindaryData(const std::string& fieldName, std::string bytes, std::string fileName,
                                         std::string mimeType) {
  wwwForm.addBinaryData(fieldName, std::move(bytes), std::move(fileName), std::move(mimeType));
}

std::string WWWFormWithChecksum::Checksum() const { return MD5Tool::md5(urlParams + ZelPostServer::secret); }

WWWFormWithChecksum::Headers WWWFormWithChecksum::GetHeaders() const {
  return {{"Content-Type", "application/json"}, {"Zelchksum", Checksum()}};
}

std::string WWWFormWithChecksum::GetFieldsAsParamString() const { return fields.dump(); }

nlohmann::ordered_json WWWFormWithChecksum::GetFieldValue(const std::string& fieldName) const {
  auto it = fields.find(fieldName);
  return it == fields.end() ? nlohmann::ordered_json() : *it;
}

std::string WWWFormWithChecksum::GetFieldStringValue(const std::string& fieldName) const {
  auto value = GetFieldValue(fieldName);
  if (value.is_string()) return value.get<std::string>();
  return value.is_null() ? "" : value.dump();
}

// Text is read by its leading digits: "12ab" gives 12, while "abc" or a number too large for 32
// bits leaves 0.
std::int32_t WWWFormWithChecksum::GetFieldIntValue(const std::string& fieldName) const {
  auto value = GetFieldValue(fieldName);
  if (value.is_number()) return value.get<std::int32_t>();
  std::int32_t parsed = 0;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    std::from_chars(text.data(), text.data() + text.size(), parsed);
  }
  return parsed;
}

}  // namespace Kelvaro::Roadvex
