// The ThreadSanitizer build's math simulator links without the bonus scenes
// (their payout figures would bring every game along): no game has a figure
// here, so a trip pays what the run's own options say, or nothing.
#include "app/bonus_payouts.hpp"

namespace slots {

std::span<const BonusPayoutSource> BonusPayoutSources() { return {}; }
const BonusPayoutSource* FindBonusPayoutSource(int) { return nullptr; }
std::optional<rules::BonusPayout> TripPayout(int, const rules::BonusPayoutQuery&) { return std::nullopt; }
TripPayouts TripPayouts::At(const rules::BonusPayoutQuery&) { return {}; }

}  // namespace slots
