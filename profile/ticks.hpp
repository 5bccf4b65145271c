#pragma once
// Points in time as the profile stores them: the decimal text of a signed
// 64-bit number whose low 62 bits count UTC ticks (100 ns since 0001-01-01)
// and whose top two bits are 1 and 0, the mark of a local time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/clock.hpp"

namespace slots {

// The stored number for a point in time. A local value is converted to UTC
// in the clock's zone; a UTC value is taken as it is (pass UtcNow() to keep
// the exact instant through a repeated daylight-saving hour).
std::int64_t EncodeTimeBinary(const eng::DateTime& time, const eng::LocalClock& clock);
std::string EncodeTimeText(const eng::DateTime& time, const eng::LocalClock& clock);

// The whole text as a signed 64-bit decimal: an optional '-' and digits,
// nothing else. Nullopt for empty text, junk, trailing characters or overflow.
std::optional<std::int64_t> ParseTimeText(std::string_view text);

// The stored number back to local time in the clock's zone. Nullopt when the
// tick count lies outside 0001-01-01 .. 9999-12-31 or its local time does.
std::optional<eng::DateTime> DecodeTimeBinary(std::int64_t value, const eng::LocalClock& clock);
std::optional<eng::DateTime> DecodeTimeText(std::string_view text, const eng::LocalClock& clock);

// The stored number's instant, straight from its tick count as UTC (going
// back through local time would be ambiguous in a repeated hour). Nullopt
// when the tick count lies outside 0001-01-01 .. 9999-12-31.
std::optional<eng::DateTime> DecodeTimeUtc(std::int64_t value);

}  // namespace slots
