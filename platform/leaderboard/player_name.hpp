#pragma once
// The one rule for leaderboard names, shared by the game and slots-server:
// trimmed of spaces at both ends, then 3 to 16 characters, each an ASCII
// letter, a digit, a space, '_' or '-'. Anything else is refused, so a name
// can never carry markup, control characters or quotes into a screen, a
// log line or a query.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

inline constexpr size_t kPlayerNameMin = 3;
inline constexpr size_t kPlayerNameMax = 16;

inline bool IsPlayerNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-';
}

// The name as stored (trimmed), or nothing when it breaks the rule.
inline std::optional<std::string> CleanPlayerName(std::string_view raw) {
  size_t b = 0, e = raw.size();
  while (b < e && raw[b] == ' ') ++b;
  while (e > b && raw[e - 1] == ' ') --e;
  const std::string_view name = raw.substr(b, e - b);
  if (name.size() < kPlayerNameMin || name.size() > kPlayerNameMax) return std::nullopt;
  for (char c : name)
    if (!IsPlayerNameChar(c)) return std::nullopt;
  return std::string(name);
}

}  // namespace eng
