/*
 * Splits, parses and makes loggable the server's text replies, without throwing on malformed
 * fields.
 */
#include "services/reply_fields.hpp"

#include <charconv>

namespace slots {

// "ad||2" gives "ad", "" and "2"; an empty text gives one empty field, never an empty list.
std::vector<std::string> SplitReply(std::string_view text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '|')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::optional<int> ParseDecimal(std::string_view field) {
  // Eleven characters fit -2147483648, the longest 32-bit value.
  if (field.empty() || field.size() > 11) return std::nullopt;
  int v = 0;
  const char* end = field.data() + field.size();
  auto [p, ec] = std::from_chars(field.data(), end, v);
  // Stopping before the end rejects "12x".
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

std::string LoggableReply(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 200)) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace slots
