/*
 * Gives each kind of coin movement its fixed text; the switch has no default, so a compiler can
 * warn about a kind left out, and a value outside the enum falls through to "unknown".
 */
#include "profile/coin_kind.hpp"

namespace slots {

std::string_view CoinKindName(CoinKind kind) {
  switch (kind) {
    case CoinKind::Stake: return "stake";
    case CoinKind::LineWin: return "line win";
    case CoinKind::SeriesTotal: return "free-spin series total";
    case CoinKind::LevelReward: return "level reward";
    case CoinKind::Gift: return "gift";
    case CoinKind::ChestGame: return "chest game";
    case CoinKind::TripCredit: return "trip credit";
    case CoinKind::Boost: return "boost";
    case CoinKind::GambleStake: return "gamble stake";
    case CoinKind::GambleReturn: return "gamble return";
    case CoinKind::TopUp: return "top-up";
  }
  return "unknown";
}

}  // namespace slots
