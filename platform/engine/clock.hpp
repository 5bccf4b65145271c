#pragma once
// Wall-clock time for the game: the free-bonus and wheel timers and the
// stored time stamps. Points are counted in 100 ns ticks since 0001-01-01
// 00:00:00 of the proleptic Gregorian calendar, in integers, so conversions
// are exact. The clock is injectable so tests can fix and advance it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// 9999-12-31 23:59:59.9999999, the last representable point.
inline constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
// 1970-01-01 00:00:00, where the system clock counts from.
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Days from 0001-01-01 to the given civil date (may be negative or past
// 9999 for out-of-range input; no overflow for any int arguments).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

enum class DateTimeKind { Utc, Local };

// A calendar point with its kind. Held as ticks; the fields are derived.
class DateTime {
 public:
  DateTime() = default;  // 0001-01-01 00:00:00 UTC

  // Nullopt when a field is out of range (month 13, February 30, ...).
  static std::optional<DateTime> Make(int year, int month, int day, int hour = 0, int minute = 0,
                                      int second = 0, int subTicks = 0,
                                      DateTimeKind kind = DateTimeKind::Utc);
  // Nullopt outside [0, kMaxTicks].
  static std::optional<DateTime> FromTicks(std::int64_t ticks, DateTimeKind kind);

  std::int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int SubTicks() const;  // 100 ns units within the second, 0..9999999

  // "2026-12-25 09:30:00" (sub-seconds and kind not shown).
  std::string ToString() const;

  friend bool operator==(const DateTime&, const DateTime&) = default;

 private:
  DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Utc;
};

// A fixed offset from UTC, or the system's local zone (whose offset depends
// on the instant because of daylight saving time).
class TimeZone {
 public:
  static TimeZone Utc() { return FixedMinutes(0); }
  // Offsets are kept within +-24 hours.
  static TimeZone FixedMinutes(int offsetMinutes);
  static TimeZone System();

  bool IsSystem() const { return system_; }
  // Local minus UTC, in ticks, at the given UTC instant.
  std::int64_t OffsetAtUtc(std::int64_t utcTicks) const;
  // UTC ticks for a local wall-clock reading. A reading repeated by a
  // fall-back transition takes one of its two instants; a skipped one maps
  // near the gap.
  std::int64_t LocalToUtc(std::int64_t localTicks) const;

 private:
  bool system_ = false;
  int offsetMinutes_ = 0;
};

class LocalClock {
 public:
  // Returns UTC ticks since 0001-01-01.
  using Source = std::function<std::int64_t()>;

  // The system clock in the system's zone.
  LocalClock();
  explicit LocalClock(TimeZone zone, Source source = {});

  // Tests: a fixed instant (a UTC or local DateTime) or a custom source.
  void SetFixed(const DateTime& when);
  void SetSource(Source source);
  // Moves the clock on by the given seconds (negative moves back); stays in range.
  void Advance(double seconds);

  DateTime UtcNow() const;
  DateTime Now() const;  // local, in the clock's zone

  void SetZone(TimeZone zone) { zone_ = zone; }
  const TimeZone& Zone() const { return zone_; }

  // Both accept either kind; the result is clamped to the representable range.
  DateTime ToLocal(const DateTime& t) const;
  DateTime ToUtc(const DateTime& t) const;

  // Seconds from `from` to `to`, compared as instants (a local value is taken
  // in this clock's zone), so a daylight-saving change does not count.
  double SecondsBetween(const DateTime& from, const DateTime& to) const;

 private:
  std::int64_t RawTicks() const;
  std::int64_t SourceTicks() const;
  TimeZone zone_;
  Source source_;
  std::int64_t advanced_ = 0;
};

}  // namespace eng
