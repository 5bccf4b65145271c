#pragma once
// Reading JSON content files with errors a designer can act on: every failure
// names the file, the field path and what was expected, e.g.
//   plomvale.json: machine.iconInfo[3].xFive: expected a number from 0 to 1000, got "abc"
//
// Content comes from outside the program, so reading it is bounded: only
// regular files are read, up to a size cap; nesting deeper than a bound is
// refused before anything is built; and every error of the JSON library
// (syntax, a number too large for a double, ...) becomes a ContentError with
// the file and the line and column. Any loader should read through
// LoadJsonFile (or ReadContentFile + ParseJsonContent) so it gets all of this.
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

// Largest content file read (16 MiB) and deepest nesting of arrays and
// objects accepted.
inline constexpr std::size_t kMaxContentBytes = std::size_t{16} << 20;
inline constexpr int kMaxContentDepth = 256;

struct JsonReadLimits {
  std::size_t maxBytes = kMaxContentBytes;
  int maxDepth = kMaxContentDepth;
};

// The whole text of a content file. Throws ContentError naming the file when
// it is missing, not a regular file (a folder, a device, a pipe), larger than
// maxBytes, or cannot be read.
std::string ReadContentFile(const std::string& path, std::size_t maxBytes = kMaxContentBytes);

// Parses JSON text read from fileName. Throws ContentError
// "fileName: line L, column C: ..." for a syntax error, a number out of range
// or nesting deeper than maxDepth.
nlohmann::json ParseJsonContent(std::string_view text, const std::string& fileName,
                                int maxDepth = kMaxContentDepth);

// Reads and parses a JSON content file with the limits above.
nlohmann::json LoadJsonFile(const std::string& path, const JsonReadLimits& limits = {});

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

// Short readable rendering of a value for messages ("abc" quoted, values over
// 40 characters cut to 37 and "..."). Only as much of the value is visited as
// the 40 characters show, so a huge or deeply nested value costs nothing.
std::string DescribeJson(const nlohmann::json& v);

}  // namespace eng
