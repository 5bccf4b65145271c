#pragma once
// The "|"-separated text replies of the maker's server, read strictly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slots {

// Split at every '|', empty fields kept.
std::vector<std::string> SplitReply(std::string_view text);
// A whole decimal integer in the 32-bit range ("-" allowed, nothing else).
std::optional<int> ParseDecimal(std::string_view field);
// A reply text as it may go into the log: at most 200 characters, control
// characters shown as '?'.
std::string LoggableReply(std::string_view text);

}  // namespace slots
