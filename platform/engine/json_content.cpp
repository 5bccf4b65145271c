/*
 * Loads JSON content within fixed bounds and gives checked access to its values, reporting faults
 * as ContentError. LoadJsonFile passes the text from ReadContentFile to ParseJsonContent, where
 * the library's parser drives a DocumentBuilder that assembles the tree and stops at the first
 * fault. Callers then wrap the root in a JsonField and step down through members and entries, each
 * step extending the path that error messages quote. The typed getters check kind and range before
 * they return a value.
 */
#include "platform/engine/json_content.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/numeric.hpp"

namespace eng {

namespace {

using nlohmann::json;

// Whole mebibytes are shortened and other sizes stay exact: 16777216 gives "16 MiB", while 1572864
// gives "1572864 bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
    return fmt::format("{} MiB", bytes >> 20);
  return fmt::format("{} bytes", bytes);
}

// Line and column (both from 1) of a byte offset.
std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return {line, offset - lineStart + 1};
}

// Offset of the first '[' or '{' (outside strings) that opens a level deeper
// than maxDepth, or npos.
std::size_t FirstTooDeep(std::string_view text, int maxDepth) {
  // The parser's start events carry no position, so the place is found by scanning the text again.
  // For "[[1]]" with maxDepth 1, the second bracket raises depth to 2 and offset 1 is returned.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Builds the document from the parser's events, refusing nesting past a
// bound (the parser stops at once) and keeping the first error with its
// place instead of letting the library throw.
class DocumentBuilder {
 public:
  DocumentBuilder(json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

  // The address Put returns is not null, so the value events return true, which tells the parser
  // to go on.
  bool null() { return Put(nullptr) != nullptr; }
  bool boolean(bool v) { return Put(v) != nullptr; }
  bool number_integer(json::number_integer_t v) { return Put(v) != nullptr; }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v) != nullptr; }
  bool number_float(json::number_float_t v, const json::string_t&) { return Put(v) != nullptr; }
  bool string(json::string_t& v) { return Put(std::move(v)) != nullptr; }
  bool binary(json::binary_t& v) { return Put(json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool key(json::string_t& k) {
    // Held until the member's value arrives. Put uses it before a nested object can deliver keys
    // of its own.
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const json::exception& ex) {
    failed_ = true;
    // The position counts the bytes read, including the offending token, so subtracting the
    // token's length gives its start. In "[1, 1e999]" the position is 9 and the token has 5
    // characters, giving offset 4. The test keeps the unsigned subtraction from wrapping.
    errorAt_ = position >= lastToken.size() ? position - lastToken.size() : 0;
    errorId_ = ex.id;
    errorText_ = ex.what();
    // Separates syntax errors from others, such as a number out of range, because ParseJsonContent
    // words the two differently.
    syntax_ = dynamic_cast<const json::parse_error*>(&ex) != nullptr;
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  bool failed() const { return failed_; }
  std::size_t errorAt() const { return errorAt_; }
  int errorId() const { return errorId_; }
  const std::string& errorText() const { return errorText_; }
  bool syntax() const { return syntax_; }

 private:
  json* Put(json&& v) {
    // With no container open, the value is the document itself. Otherwise it goes into the
    // innermost open container. The pointers in stack_ stay valid because a parent receives
    // nothing new while its child is open.
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    // A repeated key finds the existing slot, so the last value wins.
    json& slot = top[key_];
    slot = std::move(v);
    return &slot;
  }
  bool Open(json&& container) {
    // Tested before Put, so a refused container is never added. With maxDepth 2, two open
    // containers are allowed and the third is refused, the same limit FirstTooDeep applies.
    if (static_cast<int>(stack_.size()) >= maxDepth_) {
      tooDeep_ = true;
      return false;
    }
    stack_.push_back(Put(std::move(container)));
    return true;
  }
  bool Close() {
    if (!stack_.empty()) stack_.pop_back();
    return true;
  }

  json& root_;
  int maxDepth_;
  std::vector<json*> stack_;  // open containers, innermost last
  json::string_t key_;
  bool tooDeep_ = false;
  bool failed_ = false;
  bool syntax_ = false;
  std::size_t errorAt_ = 0;
  int errorId_ = 0;
  std::string errorText_;
};

// The library's message without its "[json.exception.kind.N] " prefix.
std::string LibraryReason(const std::string& what) {
  // Turns "[json.exception.out_of_range.406] number overflow" into "number overflow". Searching
  // backwards from position 0 tests just the start of the text, and a message without the prefix
  // is returned unchanged.
  const auto close = what.find("] ");
  return what.rfind("[json.exception.", 0) == 0 && close != std::string::npos ? what.substr(close + 2) : what;
}

void DescribeInto(const json& v, std::string& out, std::size_t budget);

void DescribeString(const std::string& s, std::string& out) {
  // Only a prefix can show; the cut may split a UTF-8 sequence, which the
  // rendering replaces instead of throwing.
  const json shown = s.size() > 64 ? json(s.substr(0, 64)) : json(s);
  // Dumping adds the quotes and escapes line breaks, which keeps the message on one line.
  out += shown.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Renders v as dump() would, stopping once out holds more than budget
// characters. Each level adds a bracket, so the recursion is at most
// budget + 1 deep whatever the value's depth.
void DescribeInto(const json& v, std::string& out, std::size_t budget) {
  if (out.size() > budget) return;
  if (v.is_string()) {
    DescribeString(v.get_ref<const std::string&>(), out);
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end() && out.size() <= budget; ++it) {
      if (!first) out += ',';
      first = false;
      DescribeString(it.key(), out);
      out += ':';
      DescribeInto(it.value(), out, budget);
    }
    // Written even when the loop stopped early. In that case out is already past the budget, so
    // DescribeJson cuts the bracket off again.
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    bool first = true;
    for (auto it = v.begin(); it != v.end() && out.size() <= budget; ++it) {
      if (!first) out += ',';
      first = false;
      DescribeInto(*it, out, budget);
    }
    out += ']';
  } else {
    out += v.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

std::string ReadContentFile(const std::string& path, std::size_t maxBytes) {
  namespace fs = std::filesystem;
  // The error_code overloads report failure without throwing, so a filesystem error can be turned
  // into a ContentError here.
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) throw ContentError(fmt::format("{}: cannot open the file (no such file)", path));
  if (fs::is_directory(st)) throw ContentError(fmt::format("{}: is a folder, not a content file", path));
  // The kind is checked before opening, since opening a pipe can block until something writes to
  // it.
  if (!fs::is_regular_file(st))
    throw ContentError(fmt::format("{}: not a regular file (content is read from regular files only)", path));
  const auto size = fs::file_size(path, ec);
  const auto tooLarge = [&] {
    return ContentError(fmt::format("{}: larger than the {} a content file may have", path, SizeText(maxBytes)));
  };
  // Refuses an oversized file before a buffer is allocated. If the size could not be read, the
  // buffer takes the cap instead and the check after reading decides.
  if (!ec && size > maxBytes) throw tooLarge();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(fmt::format("{}: cannot open the file", path));
  // The file may grow while it is read: never take more than the cap.
  std::string text(std::min<std::size_t>(ec ? maxBytes : static_cast<std::size_t>(size), maxBytes) + 1, '\0');
  std::size_t got = 0;
  // A read may deliver less than was asked for, so got adds up the real counts until the buffer is
  // full or the stream stops.
  while (in && got < text.size()) {
    in.read(text.data() + got, static_cast<std::streamsize>(text.size() - got));
    got += static_cast<std::size_t>(in.gcount());
  }
  // Reaching the end of the file also sets the fail state, so only bad() marks a real read error.
  if (in.bad()) throw ContentError(fmt::format("{}: cannot read the file", path));
  // The buffer's one spare byte makes this test work: with a cap of 100 and a reported size of
  // 100, reading 101 bytes proves that the file outgrew the cap.
  if (got > maxBytes) throw tooLarge();
  text.resize(got);
  return text;
}

nlohmann::json ParseJsonContent(std::string_view text, const std::string& fileName, int maxDepth) {
  json doc;
  DocumentBuilder builder(doc, maxDepth);
  bool ok = false;
  try {
    ok = json::sax_parse(text, &builder);
  } catch (const json::exception& e) {
    // The builder reports every error itself; this is only a safety net.
    throw ContentError(fmt::format("{}: not valid JSON: {}", fileName, LibraryReason(e.what())));
  }
  if (ok) return doc;
  // The builder stops the parser itself in this case, without a parse_error event, so there is no
  // recorded offset and the place must be searched for.
  if (builder.tooDeep()) {
    const auto [line, column] = LineColumn(text, FirstTooDeep(text, maxDepth));
    throw ContentError(fmt::format("{}: line {}, column {}: nested deeper than {} levels of arrays and objects",
                                   fileName, line, column, maxDepth));
  }
  if (builder.failed() && builder.syntax()) {
    // The library's syntax message carries the line and column.
    throw ContentError(fmt::format("{}: not valid JSON: {}", fileName, LibraryReason(builder.errorText())));
  }
  if (builder.failed()) {
    // Errors outside the syntax kind carry no place in their text, so it is worked out from the
    // recorded offset.
    const auto [line, column] = LineColumn(text, builder.errorAt());
    std::string reason = LibraryReason(builder.errorText());
    if (builder.errorId() == 406) reason += " (a number must fit a double, at most about 1.8e308)";
    throw ContentError(fmt::format("{}: line {}, column {}: {}", fileName, line, column, reason));
  }
  throw ContentError(fmt::format("{}: not valid JSON", fileName));
}

nlohmann::json LoadJsonFile(const std::string& path, const JsonReadLimits& limits) {
  // The path doubles as the file name in parse errors.
  return ParseJsonContent(ReadContentFile(path, limits.maxBytes), path, limits.maxDepth);
}

std::string DescribeJson(const nlohmann::json& v) {
  constexpr std::size_t kShown = 40;
  std::string s;
  DescribeInto(v, s, kShown);
  // A text of 50 letters renders as 52 characters with its quotes, so the opening quote and 36
  // letters remain before the dots.
  if (s.size() > kShown) s = s.substr(0, kShown - 3) + "...";
  return s;
}

// Keeps the address of the value, not a copy. The document must outlive every field made from it
// and must not be changed in ways that move its values.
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
  // Answers false for a value that is not an object, where Optional would throw.
  return value_->is_object() && value_->contains(key);
}

JsonField JsonField::operator[](std::string_view key) const {
  RequireObject();
  // At the root the path is empty and the key stands alone; below it a dot joins them, as in
  // "machine.iconInfo".
  const std::string child = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  auto it = value_->find(key);
  if (it == value_->end())
    throw ContentError(fmt::format("{}: {}: missing (expected a field \"{}\")", file_, child, key));
  return JsonField(*it, file_, child);
}

std::optional<JsonField> JsonField::Optional(std::string_view key) const {
  RequireObject();
  // Only an absent key gives nullopt. A member whose value is null counts as present and is left
  // to the getter to judge.
  if (!value_->contains(key)) return std::nullopt;
  return (*this)[key];
}

std::size_t JsonField::Size() const {
  if (!value_->is_array()) Fail("an array");
  return value_->size();
}

JsonField JsonField::At(std::size_t i) const {
  if (!value_->is_array()) Fail("an array");
  // Checked first because the library's own array indexing does not report an index past the end.
  if (i >= value_->size()) Reject(fmt::format("has no entry {}", i));
  return JsonField((*value_)[i], file_, fmt::format("{}[{}]", path_, i));
}

int JsonField::Int(int lo, int hi) const {
  // The message is made only for a fault (numbers are read by the thousand).
  const double d = value_->is_number() ? value_->get<double>() : NAN;
  // A value that is not a number became NAN, which fails both comparisons, so the negated range
  // test catches it too. The floor test lets 3.0 pass as 3 and refuses 3.5.
  if (!(d >= lo && d <= hi) || d != std::floor(d)) Fail(fmt::format("an integer from {} to {}", lo, hi));
  return TruncSat<int>(d);
}

float JsonField::Float(float lo, float hi) const {
  const double d = value_->is_number() ? value_->get<double>() : NAN;
  // NAN is neither below lo nor above hi, so the finite test is what refuses values that are not
  // numbers.
  if (!std::isfinite(d) || d < lo || d > hi)
    Fail(fmt::format("a number from {} to {}", FormatNumber(lo), FormatNumber(hi)));
  // Rounding to float cannot leave the range, because both bounds are floats themselves.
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
    // Needs a number written as an integer: 2 can match, 2.0 does not.
    if (value_->is_number_integer() && value_->get<long long>() == v) return v;
    names += names.empty() ? "" : ", ";
    // Collects the choices for the error message, for example "left" (0), "right" (1).
    names += fmt::format("\"{}\" ({})", name, v);
  }
  // Fail does not return, so no value is needed after it.
  Fail("one of " + names);
}

}  // namespace eng
