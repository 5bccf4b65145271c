#include "app/bonus_payouts.hpp"

#include <array>

#include <fmt/format.h>

#include "dice/dice_payout.hpp"
#include "horse_race/race_payout.hpp"
#include "memory_game/memory_payout.hpp"
#include "platform/engine/json_content.hpp"
#include "wheel/wheel_payout.hpp"

namespace slots {
namespace {

// One row per bonus trip. A game fills in its payout function, a pure
// function of its own folder built from its rules (see
// slot_engine/rules/bonus_payout.hpp), e.g. `&WheelTripPayout`; nullptr
// until then.
const std::array<BonusPayoutSource, 4> kBonusPayoutSources{{
    // wheel of fortune ("demo")
    {rules::BonusKind::Wheel, "wheel", "demo", &Rondavix::WheelTripPayout},
    // memory game ("memorygame_qx")
    {rules::BonusKind::Memory, "memory", "memorygame_qx", &MemoryTripPayout},
    // dice ("demoDice")
    {rules::BonusKind::Dice, "dice", "demoDice", &DiceTripPayout},
    // horse race ("HorseRaceGame")
    {rules::BonusKind::HorseRace, "horse race", "HorseRaceGame", &HorseRaceTripPayout},
}};

}  // namespace

std::span<const BonusPayoutSource> BonusPayoutSources() { return kBonusPayoutSources; }

const BonusPayoutSource* FindBonusPayoutSource(int kind) {
  for (const auto& s : kBonusPayoutSources)
    if (static_cast<int>(s.kind) == kind) return &s;
  return nullptr;
}

std::optional<rules::BonusPayout> TripPayout(int kind, const rules::BonusPayoutQuery& q) {
  const BonusPayoutSource* s = FindBonusPayoutSource(kind);
  if (!s || !s->payout) return std::nullopt;
  rules::BonusPayout p = s->payout(q);
  if (const std::string why = rules::BonusPayoutFault(p); !why.empty())
    throw eng::ContentError(fmt::format("the payout figure of the {} (\"{}\") cannot be used: {}", s->title, s->scene, why));
  return p;
}

TripPayouts TripPayouts::At(const rules::BonusPayoutQuery& q) {
  TripPayouts t;
  for (const auto& s : kBonusPayoutSources) {
    const int k = static_cast<int>(s.kind);
    t.byKind[static_cast<size_t>(k)] = TripPayout(k, q);
  }
  return t;
}

}  // namespace slots
