#pragma once
// The fields of one checksummed post, kept three ways: as a JSON object by name, as the unescaped
// parameter string that the checksum covers (pairs in order of addition, repeats kept), and as the
// web form that is sent.
#include <any>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/web/web_form.hpp"

namespace Kelvaro::Roadvex {

class WWWFormWithChecksum {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  std::string urlParams;
  std::string action;
  roadvex::platform::WebForm wwwForm;

  void AddField(const std::string& fieldName, const std::string& value);
  void AddField(const std::string& fieldName, std::int32_t value);
  // A binary part of the sent form only: the checksum does not cover it.
  void AddBindaryData(const std::string& fieldName, std::string bytes, std::string fileName, std::string mimeType);

  // "Content-Type" = "application/json", then "Zelchksum" = MD5 of urlParams followed by the salt.
  Headers GetHeaders() const;
  std::string Checksum() const;
  // The compact JSON text of `fields`.
  std::string GetFieldsAsParamString() const;
  std::string GetData() const { return wwwForm.data(); }
  // A missing field reads as "" and 0.
  std::string GetFieldStringValue(const std::string& fieldName) const;
  std::int32_t GetFieldIntValue(const std::string& fieldName) const;
  nlohmann::ordered_json GetFieldValue(const std::string& fieldName) const;
  // "?" followed by urlParams.
  std::string GetDebugURL() const { return "?" + urlParams; }

 private:
  void AppendParam(const std::string& fieldName, const std::string& text);
};

// A name-and-value pair; nothing uses it yet.
class Field {
 public:
  Field(std::string name, std::any v) : fieldName(std::move(name)), value(std::move(v)) {}
  std::string ToString() const { return ""; }

  std::string fieldName;
  std::any value;
};

}  // namespace Kelvaro::Roadvex
