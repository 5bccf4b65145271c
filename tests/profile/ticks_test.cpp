/*
 * Checks how a moment is stored as the decimal text of a signed 64-bit number: a tick count in the
 * low bits with a mark in the top two. Clocks fixed at a chosen instant and offset stand in for
 * devices in different zones, so text written by one can be decoded by another. The remaining
 * cases feed in malformed text and extreme numbers, which must be refused rather than turned into
 * a wrong date.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/clock.hpp"
#include "profile/ticks.hpp"

namespace {

using eng::DateTime;
using eng::DateTimeKind;

eng::LocalClock FixedClock(int offsetMinutes, const DateTime& utcNow) {
  eng::LocalClock clock(eng::TimeZone::FixedMinutes(offsetMinutes));
  clock.SetFixed(utcNow);
  return clock;
}

// The result of Make is dereferenced unchecked, so pass just valid dates. The last argument counts
// ticks of 100 ns: 1234567 is 0.1234567 s.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int sub = 0) {
  return *DateTime::Make(y, mo, d, h, mi, s, sub, DateTimeKind::Utc);
}

TEST(TimeTicks, KnownInstantEncodesToTheMarkedTickCount) {
  // 2000-01-01T00:00:00Z: 730119 days after 0001-01-01.
  const std::uint64_t ticks = 730119ULL * 24 * 3600 * 10'000'000ULL;
  ASSERT_EQ(ticks, 630822816000000000ULL);
  const auto marked = static_cast<std::int64_t>(ticks | (1ULL << 63));
  // Setting bit 63 makes the signed value ticks minus 2^63: 630822816000000000 -
  // 9223372036854775808.
  ASSERT_EQ(std::to_string(marked), "-8592549220854775808");

  // The same instant, written as local time in three zones.
  for (int minutes : {-480, 0, 330}) {
    SCOPED_TRACE(minutes);
    auto clock = FixedClock(minutes, Utc(2000, 1, 1));
    // At -480 minutes the local reading is 16:00 on the previous day, yet the text matches because
    // the instant is encoded, not the wall time.
    EXPECT_EQ(slots::EncodeTimeText(clock.Now(), clock), "-8592549220854775808");
    EXPECT_EQ(slots::EncodeTimeText(clock.UtcNow(), clock), "-8592549220854775808");
  }
}

TEST(TimeTicks, RoundTripsInEachZoneAndKeepsTheInstantAcrossZones) {
  const DateTime instant = Utc(2026, 3, 14, 22, 45, 9, 1234567);
  // The offsets reach from +14 to -12 hours, so the local date differs between zones: March 15 at
  // +14, March 14 at -12.
  const int zones[] = {-480, 0, 330, 840, -720};
  for (int written : zones) {
    auto writer = FixedClock(written, instant);
    const std::string text = slots::EncodeTimeText(writer.Now(), writer);
    ASSERT_LT(slots::ParseTimeText(text).value(), 0);  // the local mark makes it negative
    for (int read : zones) {
      SCOPED_TRACE(std::to_string(written) + " -> " + std::to_string(read));
      auto reader = FixedClock(read, instant);
      const auto decoded = slots::DecodeTimeText(text, reader);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->Kind(), DateTimeKind::Local);
      EXPECT_EQ(*decoded, reader.Now());  // sub-second ticks included
      EXPECT_EQ(reader.ToUtc(*decoded), instant);
    }
  }
}

// Parsing takes the whole text or nothing: no spaces, plus sign, fraction or exponent, and no
// value one step outside the 64-bit range.
TEST(TimeTicks, TextThatIsNotAWholeInt64FailsToParse) {
  const char* bad[] = {"",    " ",   "-",   "abc", "12a", " 12", "12 ", "+12", "1.5", "0x10",
                       "1e9", "--1", "9223372036854775808", "-9223372036854775809",
                       "99999999999999999999999"};
  for (const char* t : bad) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(slots::ParseTimeText(t));
    auto clock = FixedClock(0, Utc(2026, 1, 1));
    EXPECT_FALSE(slots::DecodeTimeText(t, clock));
  }
  EXPECT_EQ(slots::ParseTimeText("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(slots::ParseTimeText("0"), 0);
}

TEST(TimeTicks, AnyStoredNumberDecodesSafely) {
  // With a zero offset local and UTC tick counts coincide, so the two decoders can be compared
  // directly below.
  auto utcClock = FixedClock(0, Utc(2026, 1, 1));
  constexpr std::int64_t y2k = 630822816000000000;
  struct Case {
    std::int64_t value;
    bool ok;
    const char* why;
  };
  const Case cases[] = {
      {std::numeric_limits<std::int64_t>::min(), true, "mark only: 0001-01-01"},
      {std::numeric_limits<std::int64_t>::max(), false, "tick count past 9999"},
      {-1, false, "all bits set"},
      {0, true, "zero"},
      {y2k, true, "no mark, same tick count"},
      {static_cast<std::int64_t>((1ULL << 62) | static_cast<std::uint64_t>(y2k)), true, "UTC mark"},
      {static_cast<std::int64_t>((1ULL << 63) | static_cast<std::uint64_t>(eng::kMaxTicks)), true,
       "last tick"},
      {static_cast<std::int64_t>((1ULL << 63) | static_cast<std::uint64_t>(eng::kMaxTicks + 1)),
       false, "one past the last tick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto d = slots::DecodeTimeBinary(c.value, utcClock);
    ASSERT_EQ(d.has_value(), c.ok);
    // Without a mark or with the UTC mark, the tick count must come through unchanged.
    if (d && (c.value == y2k || c.value == static_cast<std::int64_t>((1ULL << 62) | y2k))) {
      EXPECT_EQ(d->Ticks(), y2k);
    }
    // The instant itself: the same tick count as UTC, whatever the zone.
    const auto instant = slots::DecodeTimeUtc(c.value);
    ASSERT_EQ(instant.has_value(), c.ok);
    if (instant) {
      EXPECT_EQ(instant->Kind(), DateTimeKind::Utc);
      EXPECT_EQ(instant->Ticks(), d->Ticks());
    }
  }
  // A valid instant whose local time falls outside the calendar cannot be shown.
  auto east = FixedClock(330, Utc(2026, 1, 1));
  auto west = FixedClock(-480, Utc(2026, 1, 1));
  // The last tick plus 5:30 hours runs past the end of year 9999.
  EXPECT_FALSE(slots::DecodeTimeBinary(
      static_cast<std::int64_t>((1ULL << 63) | static_cast<std::uint64_t>(eng::kMaxTicks)), east));
  // The first instant minus 8 hours falls before 0001-01-01.
  EXPECT_FALSE(slots::DecodeTimeBinary(std::numeric_limits<std::int64_t>::min(), west));
}

}  // namespace
