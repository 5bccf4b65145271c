#pragma once
// Reading JSON content files with errors a designer can act on: every failure
// names the file, the field path and what was expected, e.g.
//   plomvale.json: machine.iconInfo[3].xFive: expected a number from 0 to 1000, got "abc"
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace eng {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and parses a JSON file; a missing file or a syntax error throws
// ContentError naming the file (and the line and column of the syntax error).
nlohmann::json LoadJsonFile(const std::string& path);

// One value inside a content document, with the path that leads to it.
class JsonField {
 public:
  JsonField(const nlohmann::json& value, std::string file, std::string path);

  const nlohmann::json& Json() const { return *value_; }
  const std::string& Path() const { return path_; }
  const std::string& File() const { return file_; }

  // A required member of an object.
  JsonField operator[](std::string_view key) const;
  // A member that may be absent.
  std::optional<JsonField> Optional(std::string_view key) const;
  bool Has(std::string_view key) const;

  // Array access; Size() requires an array.
  std::size_t Size() const;
  JsonField At(std::size_t i) const;

  int Int(int lo, int hi) const;
  float Float(float lo, float hi) const;
  std::string String() const;
  bool Bool() const;
  // An enumeration given by one of its names or by its integer value.
  int Enum(std::initializer_list<std::pair<const char*, int>> values) const;

  [[noreturn]] void Fail(const std::string& expected) const;
  // An error about this field that is not about its JSON type.
  [[noreturn]] void Reject(const std::string& message) const;

 private:
  void RequireObject() const;
  const nlohmann::json* value_;
  std::string file_;
  std::string path_;
};

// Short readable rendering of a value for messages ("abc" quoted, long values cut).
std::string DescribeJson(const nlohmann::json& v);

}  // namespace eng
