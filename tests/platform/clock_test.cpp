/*
 * Checks calendar arithmetic and time zone conversion against answers reached by another route: a
 * day count done year by year, or wall times worked out by hand. The DateTime tests turn fields
 * into ticks and back and probe the edges of the accepted range. The LocalClock tests pin the
 * clock to a known UTC instant first, then read it through a zone, so their results do not depend
 * on when they run; the last check alone compares with the real system time. The system zone test
 * changes the TZ variable for the whole process and puts it back when it ends.
 */
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/clock.hpp"

namespace {

using eng::DateTime;
using eng::DateTimeKind;
using eng::kTicksPerSecond;

// Days from 0001-01-01 counted the slow way, to check the fast formula.
std::int64_t DaysByCounting(int y, int m, int d) {
  // Century years are leap years only when divisible by 400: 1600 and 2000 are, 1900 is not.
  auto leap = [](int yr) { return (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0; };
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int64_t days = 0;
  for (int yr = 1; yr < y; ++yr) days += leap(yr) ? 366 : 365;
  for (int mo = 1; mo < m; ++mo) days += (mo == 2 && leap(y)) ? 29 : monthDays[mo - 1];
  // Taking 1 off makes 0001-01-01 day 0. For 0001-03-01 the months give 31 + 28 = 59, and 59 + 1 -
  // 1 = 59.
  return days + d - 1;
}

// The fields must form a real date and time, because the result of Make is dereferenced without a
// check.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int sub = 0) {
  return *DateTime::Make(y, mo, d, h, mi, s, sub, DateTimeKind::Utc);
}

TEST(DateTime, CalendarFieldsRoundTripThroughTicks) {
  struct Case {
    int y, mo, d, h, mi, s, sub;
  };
  // The first and last rows are the two ends of the range. The others sit on leap days, on the day
  // after February in a year without one, and on the last tick of a second, 9999999.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 0},          {1600, 2, 29, 12, 0, 0, 1},   {1900, 3, 1, 23, 59, 59, 9999999},
      {1970, 1, 1, 0, 0, 0, 0},       {2000, 2, 29, 6, 7, 8, 500},  {2024, 12, 31, 0, 0, 1, 0},
      {2026, 12, 25, 9, 30, 0, 0},    {9999, 12, 31, 23, 59, 59, 9999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d));
    const DateTime t = Utc(c.y, c.mo, c.d, c.h, c.mi, c.s, c.sub);
    // The 60LL makes the time of day 64-bit; a late hour such as 86399 seconds turned into ticks
    // would overflow an int.
    const std::int64_t expected =
        DaysByCounting(c.y, c.mo, c.d) * eng::kTicksPerDay +
        ((c.h * 60LL + c.mi) * 60 + c.s) * kTicksPerSecond + c.sub;
    EXPECT_EQ(t.Ticks(), expected);
    EXPECT_EQ(eng::DaysFromCivil(c.y, static_cast<unsigned>(c.mo), static_cast<unsigned>(c.d)),
              DaysByCounting(c.y, c.mo, c.d));
    const DateTime back = *DateTime::FromTicks(t.Ticks(), DateTimeKind::Utc);
    EXPECT_EQ(back.Year(), c.y);
    EXPECT_EQ(back.Month(), c.mo);
    EXPECT_EQ(back.Day(), c.d);
    EXPECT_EQ(back.Hour(), c.h);
    EXPECT_EQ(back.Minute(), c.mi);
    EXPECT_EQ(back.Second(), c.s);
    EXPECT_EQ(back.SubTicks(), c.sub);
  }
  EXPECT_EQ(Utc(1970, 1, 1).Ticks(), eng::kUnixEpochTicks);
  // The maximum is itself a valid tick, the last one of year 9999, so the first value refused is
  // one above it.
  EXPECT_EQ(Utc(9999, 12, 31, 23, 59, 59, 9999999).Ticks(), eng::kMaxTicks);
  EXPECT_EQ(Utc(2026, 12, 25, 9, 30).ToString(), "2026-12-25 09:30:00");
}

TEST(DateTime, OutOfRangeFieldsAndTicksAreRejected) {
  EXPECT_FALSE(DateTime::Make(2023, 2, 29));
  EXPECT_FALSE(DateTime::Make(1900, 2, 29));
  EXPECT_FALSE(DateTime::Make(0, 1, 1));
  EXPECT_FALSE(DateTime::Make(10000, 1, 1));
  EXPECT_FALSE(DateTime::Make(2024, 13, 1));
  EXPECT_FALSE(DateTime::Make(2024, 4, 31));
  EXPECT_FALSE(DateTime::Make(2024, 1, 1, 24));
  EXPECT_FALSE(DateTime::Make(2024, 1, 1, 0, 60));
  EXPECT_FALSE(DateTime::Make(2024, 1, 1, 0, 0, 60));
  // Ticks within a second run from 0 to 9999999, so ten million already belongs to the next
  // second.
  EXPECT_FALSE(DateTime::Make(2024, 1, 1, 0, 0, 0, 10000000));
  EXPECT_FALSE(DateTime::FromTicks(-1, DateTimeKind::Utc));
  EXPECT_FALSE(DateTime::FromTicks(eng::kMaxTicks + 1, DateTimeKind::Utc));
}

TEST(LocalClock, FixedZonesConvertBothWays) {
  // Early on New Year's Day, so that a zone behind UTC has to step back over a day, a month and a
  // year: 02:15 less 480 minutes is 18:15 on 31 December.
  const DateTime instant = Utc(2026, 1, 1, 2, 15);
  struct Case {
    int minutes;
    const char* local;
  };
  const Case cases[] = {{-480, "2025-12-31 18:15:00"}, {0, "2026-01-01 02:15:00"},
                        {330, "2026-01-01 07:45:00"}, {-570, "2025-12-31 16:45:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    eng::LocalClock clock(eng::TimeZone::FixedMinutes(c.minutes));
    clock.SetFixed(instant);
    const DateTime local = clock.Now();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.ToString(), c.local);
    EXPECT_EQ(clock.UtcNow(), instant);
    EXPECT_EQ(clock.ToUtc(local), instant);
    EXPECT_EQ(clock.ToLocal(instant), local);
    EXPECT_EQ(clock.SecondsBetween(instant, local), 0.0);  // same instant, two kinds
  }
}

// Swaps the TZ variable for the length of a scope. The old value is put back even if the test
// returns early.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // Copied into a string, since the memory getenv points to may change once setenv runs.
    if (had_) old_ = old;
    ::setenv("TZ", tz, 1);
  }
  ~ScopedTz() {
    // A variable that was not set before is removed instead of being left empty; tzset then makes
    // the C library read it again.
    if (had_) ::setenv("TZ", old_.c_str(), 1); else ::unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// A rule-based zone needs no zone database on the machine.
TEST(LocalClock, SystemZoneFollowsDaylightSavingByInstant) {
  // A POSIX rule: five hours behind UTC, with summer time from the second Sunday of March to the
  // first Sunday of November.
  ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");
  eng::LocalClock clock(eng::TimeZone::System());
  constexpr std::int64_t hour = 3600 * kTicksPerSecond;
  EXPECT_EQ(clock.Zone().OffsetAtUtc(Utc(2026, 1, 15).Ticks()), -5 * hour);
  EXPECT_EQ(clock.Zone().OffsetAtUtc(Utc(2026, 7, 15).Ticks()), -4 * hour);

  // 2026-03-08 02:00 EST jumps to 03:00 EDT (07:00 UTC).
  clock.SetFixed(Utc(2026, 3, 8, 6, 30));
  EXPECT_EQ(clock.Now().ToString(), "2026-03-08 01:30:00");
  const DateTime before = clock.Now();
  // One hour on, 07:30 UTC is past the change, so the offset is now four hours and the wall shows
  // 03:30.
  clock.Advance(3600);
  EXPECT_EQ(clock.Now().ToString(), "2026-03-08 03:30:00");
  // Two local readings two hours apart on the wall are one hour apart in time.
  EXPECT_EQ(clock.SecondsBetween(before, clock.Now()), 3600.0);
  EXPECT_EQ(clock.ToUtc(clock.Now()), Utc(2026, 3, 8, 7, 30));
  // In July the offset is four hours, so noon local is 16:00 UTC.
  EXPECT_EQ(clock.ToUtc(*DateTime::Make(2026, 7, 1, 12, 0, 0, 0, DateTimeKind::Local)),
            Utc(2026, 7, 1, 16));
}

TEST(LocalClock, InjectedSourceAdvancesAndStaysInRange) {
  eng::LocalClock clock(eng::TimeZone::Utc());
  clock.SetFixed(Utc(2026, 5, 1));
  clock.Advance(1.5);
  EXPECT_EQ(clock.UtcNow(), Utc(2026, 5, 1, 0, 0, 1, 5000000));
  clock.Advance(-86400);
  EXPECT_EQ(clock.UtcNow(), Utc(2026, 4, 30, 0, 0, 1, 5000000));
  // Counted from the first argument to the second, so going back gives a negative number: -86400 +
  // 1.5.
  EXPECT_DOUBLE_EQ(clock.SecondsBetween(Utc(2026, 5, 1), clock.UtcNow()), -86398.5);

  // Far more seconds than a tick count can hold, so the clock stops at the end of its range
  // instead of wrapping.
  clock.Advance(1e300);
  EXPECT_EQ(clock.UtcNow().Ticks(), eng::kMaxTicks);
  clock.Advance(-1e300);
  EXPECT_EQ(clock.UtcNow().Ticks(), 0);
  clock.Advance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(clock.UtcNow().Ticks(), 0);

  std::int64_t t = Utc(2030, 1, 1).Ticks();
  // The lambda holds t by reference, so changing t moves the clock and t must outlive its use.
  clock.SetSource([&t] { return t; });
  t += 10 * kTicksPerSecond;
  EXPECT_EQ(clock.UtcNow(), Utc(2030, 1, 1, 0, 0, 10));

  eng::LocalClock system;
  const auto sysNow = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const std::int64_t got = (system.UtcNow().Ticks() - eng::kUnixEpochTicks) / kTicksPerSecond;
  // The two clocks are read at slightly different moments, so a minute of slack is allowed.
  EXPECT_NEAR(static_cast<double>(got), static_cast<double>(sysNow), 60.0);
}

}  // namespace
