/*
 * Packs a time into one signed number and unpacks it again. Encoding converts to UTC and sets the
 * top bit, so the stored numbers are negative; decoding goes from text to number to masked ticks
 * and then adds the zone's offset.
 */
#include "profile/ticks.hpp"

#include <charconv>

namespace slots {
namespace {

constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;
constexpr std::uint64_t kLocalKind = std::uint64_t{1} << 63;

}  // namespace

// One tick after the start of the calendar is stored as -9223372036854775807: bit 63 plus 1.
std::int64_t EncodeTimeBinary(const eng::DateTime& time, const eng::LocalClock& clock) {
  // ToUtc stays within 0 .. kMaxTicks, which fits the 62 bits.
  const auto ticks = static_cast<std::uint64_t>(clock.ToUtc(time).Ticks());
  // Two's-complement conversion of the marked value; defined in C++20.
  return static_cast<std::int64_t>((ticks & kTicksMask) | kLocalKind);
}

std::string EncodeTimeText(const eng::DateTime& time, const eng::LocalClock& clock) {
  return std::to_string(EncodeTimeBinary(time, clock));
}

std::optional<std::int64_t> ParseTimeText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit without reporting an error: "12x"
  // yields 12, and only the pointer comparison rejects it.
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

std::optional<eng::DateTime> DecodeTimeBinary(std::int64_t value, const eng::LocalClock& clock) {
  // The kind bits are dropped; every stored value is read as UTC ticks.
  const std::uint64_t ticks = static_cast<std::uint64_t>(value) & kTicksMask;
  // 62 bits hold more than kMaxTicks, so the mask alone does not bring a damaged value into range.
  if (ticks > static_cast<std::uint64_t>(eng::kMaxTicks)) return std::nullopt;
  const auto utc = static_cast<std::int64_t>(ticks);
  const std::int64_t local = utc + clock.Zone().OffsetAtUtc(utc);
  return eng::DateTime::FromTicks(local, eng::DateTimeKind::Local);
}

std::optional<eng::DateTime> DecodeTimeText(std::string_view text, const eng::LocalClock& clock) {
  auto v = ParseTimeText(text);
  if (!v) return std::nullopt;
  return DecodeTimeBinary(*v, clock);
}

std::optional<eng::DateTime> DecodeTimeUtc(std::int64_t value) {
  return eng::DateTime::FromTicks(static_cast<std::int64_t>(static_cast<std::uint64_t>(value) & kTicksMask),
                                  eng::DateTimeKind::Utc);
}

}  // namespace slots
