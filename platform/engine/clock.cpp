/*
 * Turns calendar dates into 64-bit tick counts and back, and gives the game a clock whose source,
 * zone and offset can be replaced. A reading passes from the source through RawTicks, gains
 * advanced_ in SourceTicks and becomes a UTC DateTime; local time is derived from that through the
 * zone. Tick counts are clamped on the way, which is what lets the conversions dereference the
 * result of FromTicks without testing it.
 */
#include "platform/engine/clock.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/engine/numeric.hpp"

namespace eng {
namespace {

// Days since 1970-01-01 (H. Hinnant's days_from_civil), widened to 64 bits.
std::int64_t DaysFromUnixCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day is the last day of its year; January and February
  // go to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                                 // [0, 399]
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;         // [0, 146096]
  // For 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 4 * 146097
  // + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year;
  unsigned month;
  unsigned day;
};

Civil CivilFromUnixDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out of doe before dividing by 365; without this the last days of an era
  // would spill into a later year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(y + (m <= 2)), m, d};
}

constexpr std::int64_t kUnixEpochDays = 719162;  // 0001-01-01 .. 1970-01-01

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::int64_t ClampTicks(std::int64_t t) { return std::clamp<std::int64_t>(t, 0, kMaxTicks); }

// Floor division for negative tick counts.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero, but one tick before the epoch, -1 / 10000000, must fall in
  // second -1, not 0.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t SystemNowTicks() {
  using Tick = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  auto since = std::chrono::duration_cast<Tick>(std::chrono::system_clock::now().time_since_epoch());
  return ClampTicks(kUnixEpochTicks + since.count());
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  return DaysFromUnixCivil(year, month, day) + kUnixEpochDays;
}

std::optional<DateTime> DateTime::Make(int year, int month, int day, int hour, int minute, int second,
                                       int subTicks, DateTimeKind kind) {
  // The month test stands before DaysInMonth, which uses the month as an array index; || stops at
  // the first failure.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || subTicks < 0 || subTicks >= kTicksPerSecond) {
    return std::nullopt;
  }
  const std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t secs = std::int64_t{hour} * 3600 + minute * 60 + second;
  return DateTime(days * kTicksPerDay + secs * kTicksPerSecond + subTicks, kind);
}

std::optional<DateTime> DateTime::FromTicks(std::int64_t ticks, DateTimeKind kind) {
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return DateTime(ticks, kind);
}

int DateTime::Year() const { return CivilFromUnixDays(ticks_ / kTicksPerDay - kUnixEpochDays).year; }
int DateTime::Month() const {
  return static_cast<int>(CivilFromUnixDays(ticks_ / kTicksPerDay - kUnixEpochDays).month);
}
int DateTime::Day() const {
  return static_cast<int>(CivilFromUnixDays(ticks_ / kTicksPerDay - kUnixEpochDays).day);
}
// % and / bind equally from the left, so this is the remainder within the day, divided into hours.
int DateTime::Hour() const { return static_cast<int>(ticks_ % kTicksPerDay / (3600 * kTicksPerSecond)); }
int DateTime::Minute() const { return static_cast<int>(ticks_ % (3600 * kTicksPerSecond) / kTicksPerMinute); }
int DateTime::Second() const { return static_cast<int>(ticks_ % kTicksPerMinute / kTicksPerSecond); }
int DateTime::SubTicks() const { return static_cast<int>(ticks_ % kTicksPerSecond); }

std::string DateTime::ToString() const {
  const Civil c = CivilFromUnixDays(ticks_ / kTicksPerDay - kUnixEpochDays);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", c.year, c.month, c.day, Hour(),
                Minute(), Second());
  return buf;
}

TimeZone TimeZone::FixedMinutes(int offsetMinutes) {
  TimeZone z;
  z.offsetMinutes_ = std::clamp(offsetMinutes, -24 * 60, 24 * 60);
  return z;
}

TimeZone TimeZone::System() {
  tzset();  // pick up a changed TZ; localtime_r alone need not re-read it
  TimeZone z;
  z.system_ = true;
  return z;
}

// Breaks the instant down in the system zone, then reads those local fields back as if they were
// UTC; the difference is the offset. Two hours ahead of UTC, noon reads 14:00 and gives 7200
// seconds. A failed conversion yields 0.
std::int64_t TimeZone::OffsetAtUtc(std::int64_t utcTicks) const {
  if (!system_) return std::int64_t{offsetMinutes_} * kTicksPerMinute;
  const std::time_t t = static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  const std::time_t asUtc = timegm(&local);
  if (asUtc == static_cast<std::time_t>(-1)) return 0;
  return (static_cast<std::int64_t>(asUtc) - static_cast<std::int64_t>(t)) * kTicksPerSecond;
}

std::int64_t TimeZone::LocalToUtc(std::int64_t localTicks) const {
  // Two passes: the offset at the first guess is right except within a
  // transition, where the second pass settles on the offset in force after it.
  const std::int64_t guess = localTicks - OffsetAtUtc(localTicks);
  return localTicks - OffsetAtUtc(guess);
}

LocalClock::LocalClock() : zone_(TimeZone::System()) {}

LocalClock::LocalClock(TimeZone zone, Source source) : zone_(zone), source_(std::move(source)) {}

// The instant is fixed with the zone in force now: a later SetZone changes what Now shows but not
// UtcNow.
void LocalClock::SetFixed(const DateTime& when) {
  const std::int64_t utc = ToUtc(when).Ticks();
  source_ = [utc] { return utc; };
  advanced_ = 0;
}

// An empty source puts the clock back on system time, as RawTicks shows.
void LocalClock::SetSource(Source source) {
  source_ = std::move(source);
  advanced_ = 0;
}

void LocalClock::Advance(double seconds) {
  const auto delta = TruncSat<std::int64_t>(seconds * static_cast<double>(kTicksPerSecond));
  // Every term stays within +-kMaxTicks, so nothing here can overflow.
  const std::int64_t raw = RawTicks();
  const std::int64_t now = ClampTicks(raw + advanced_);
  const std::int64_t target = ClampTicks(now + std::clamp<std::int64_t>(delta, -kMaxTicks, kMaxTicks));
  // Derived from the clamped target, so time pushed past the limit is not remembered: after an
  // advance beyond kMaxTicks, a step back takes effect at once.
  advanced_ = target - raw;
}

std::int64_t LocalClock::RawTicks() const { return ClampTicks(source_ ? source_() : SystemNowTicks()); }

std::int64_t LocalClock::SourceTicks() const { return ClampTicks(RawTicks() + advanced_); }

DateTime LocalClock::UtcNow() const { return *DateTime::FromTicks(SourceTicks(), DateTimeKind::Utc); }

DateTime LocalClock::Now() const { return ToLocal(UtcNow()); }

DateTime LocalClock::ToLocal(const DateTime& t) const {
  // A local value is returned as it is, taken to be in this clock's zone already.
  if (t.Kind() == DateTimeKind::Local) return t;
  const std::int64_t local = ClampTicks(t.Ticks() + zone_.OffsetAtUtc(t.Ticks()));
  return *DateTime::FromTicks(local, DateTimeKind::Local);
}

DateTime LocalClock::ToUtc(const DateTime& t) const {
  if (t.Kind() == DateTimeKind::Utc) return t;
  return *DateTime::FromTicks(ClampTicks(zone_.LocalToUtc(t.Ticks())), DateTimeKind::Utc);
}

double LocalClock::SecondsBetween(const DateTime& from, const DateTime& to) const {
  const std::int64_t d = ToUtc(to).Ticks() - ToUtc(from).Ticks();
  // Whole seconds and the rest are converted apart, because tick counts beyond 2^53, about 28.5
  // years, no longer all fit a double exactly. -15000000 ticks give -1 + -0.5 = -1.5.
  return static_cast<double>(d / kTicksPerSecond) +
         static_cast<double>(d % kTicksPerSecond) / static_cast<double>(kTicksPerSecond);
}

}  // namespace eng
