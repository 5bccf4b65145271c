/*
 * Writes floats and doubles as plain decimal text by taking the shortest scientific form and
 * moving the decimal point by its exponent.
 */
#include "platform/engine/numeric.hpp"

#include <charconv>
#include <cstdio>
#include <string>

namespace eng {
namespace {

// Shortest round-trip digits, then spelled out without an exponent.
template <typename F>
std::string Plain(F v) {
  if (v != v) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Also catches negative zero, which would otherwise print a minus sign.
  if (v == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, res.ptr);
  // s looks like "-d.ddde+XX"
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  auto epos = s.find('e');
  int exp = std::stoi(s.substr(epos + 1));
  std::string mant = s.substr(0, epos);
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  // value = 0.digits * 10^(exp+1)
  int point = exp + 1;
  std::string out;
  // The three cases by example: 0.05 has digits 5 and point -1, giving "0.05"; 40 has digits 4 and
  // point 2, giving "40"; 2.5 has digits 25 and point 1.
  if (point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  // Zeros are trimmed only after a decimal point, or "40" would become "4".
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  return neg ? "-" + out : out;
}

}  // namespace

std::string FormatNumber(float v) { return Plain(v); }
std::string FormatNumber(double v) { return Plain(v); }

}  // namespace eng
