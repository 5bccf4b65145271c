#include "platform/engine/json_content.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "platform/engine/numeric.hpp"

namespace eng {

nlohmann::json LoadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(fmt::format("{}: cannot open the file", path));
  std::stringstream buf;
  buf << in.rdbuf();
  try {
    return nlohmann::json::parse(buf.str());
  } catch (const nlohmann::json::parse_error& e) {
    // The library's message carries the line and column of the fault.
    std::string what = e.what();
    const auto at = what.find("parse error");
    throw ContentError(fmt::format("{}: not valid JSON: {}", path,
                                   at == std::string::npos ? what : what.substr(at)));
  }
}

std::string DescribeJson(const nlohmann::json& v) {
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

JsonField::JsonField(const nlohmann::json& value, std::string file, std::string path)
    : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

void JsonField::Fail(const std::string& expected) const {
  throw ContentError(
      fmt::format("{}: {}: expected {}, got {}", file_, path_, expected, DescribeJson(*value_)));
}

void JsonField::Reject(const std::string& message) const {
  throw ContentError(fmt::format("{}: {}: {}", file_, path_, message));
}

void JsonField::RequireObject() const {
  if (!value_->is_object()) Fail("an object");
}

bool JsonField::Has(std::string_view key) const {
  return value_->is_object() && value_->contains(key);
}

JsonField JsonField::operator[](std::string_view key) const {
  RequireObject();
  const std::string child = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  auto it = value_->find(key);
  if (it == value_->end())
    throw ContentError(fmt::format("{}: {}: missing (expected a field \"{}\")", file_, child, key));
  return JsonField(*it, file_, child);
}

std::optional<JsonField> JsonField::Optional(std::string_view key) const {
  RequireObject();
  if (!value_->contains(key)) return std::nullopt;
  return (*this)[key];
}

std::size_t JsonField::Size() const {
  if (!value_->is_array()) Fail("an array");
  return value_->size();
}

JsonField JsonField::At(std::size_t i) const {
  if (!value_->is_array()) Fail("an array");
  if (i >= value_->size()) Reject(fmt::format("has no entry {}", i));
  return JsonField((*value_)[i], file_, fmt::format("{}[{}]", path_, i));
}

int JsonField::Int(int lo, int hi) const {
  const std::string expected = fmt::format("an integer from {} to {}", lo, hi);
  if (!value_->is_number()) Fail(expected);
  const double d = value_->get<double>();
  if (!(d >= lo && d <= hi) || d != std::floor(d)) Fail(expected);
  return TruncSat<int>(d);
}

float JsonField::Float(float lo, float hi) const {
  const std::string expected =
      fmt::format("a number from {} to {}", FormatNumber(lo), FormatNumber(hi));
  if (!value_->is_number()) Fail(expected);
  const double d = value_->get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) Fail(expected);
  return static_cast<float>(d);
}

std::string JsonField::String() const {
  if (!value_->is_string()) Fail("a text");
  return value_->get<std::string>();
}

bool JsonField::Bool() const {
  if (!value_->is_boolean()) Fail("true or false");
  return value_->get<bool>();
}

int JsonField::Enum(std::initializer_list<std::pair<const char*, int>> values) const {
  std::string names;
  for (const auto& [name, v] : values) {
    if (value_->is_string() && value_->get<std::string>() == name) return v;
    if (value_->is_number_integer() && value_->get<long long>() == v) return v;
    names += names.empty() ? "" : ", ";
    names += fmt::format("\"{}\" ({})", name, v);
  }
  Fail("one of " + names);
}

}  // namespace eng
