#pragma once
// The wheel of fortune's configuration: its 16 rewards, the theme it starts
// in, how many turns a spin makes and which spin buttons it offers. Read
// once from the resource "FortuneWheelSetup" (JSON); a default record
// stands in when the resource is missing or malformed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"
#include "platform/engine/sprite.hpp"

namespace Rondavix {

enum class RewardType : std::int32_t { Coin = 0, Diamond = 1, Time = 2, Magnet = 3, Shield = 4 };
enum class WheelTheme : std::int32_t { Theme1 = 0, Theme2 = 1, Theme3 = 2, Theme4 = 3, Theme5 = 4 };

struct RewardItem {
  eng::Sprite rewardSprite;
  std::int32_t rewardQuantity = 0;
  RewardType rewardType = RewardType::Coin;
};

inline constexpr const char* kWheelSetupResource = "FortuneWheelSetup";
inline constexpr int kWheelSlices = 16;

class SpinWheelSetup {
 public:
  std::vector<RewardItem> rewarItem = std::vector<RewardItem>(kWheelSlices);
  WheelTheme theme = WheelTheme::Theme1;
  std::int32_t speed = 0;  // full turns per 5 s of spin
  std::int32_t spinTurnCost = 300;
  bool freeTurn = false;
  bool paidTurn = false;

  // The shared record, read on first use and kept for the rest of the run.
  static const SpinWheelSetup& Instance(const eng::Resources& resources, eng::Log& log);
  // Reads the resource (the resource's name gets ".json"); the default
  // record, with a log line saying why, when it is missing or malformed.
  static SpinWheelSetup Load(const eng::Resources& resources, eng::Log& log);
  // Tests: the next Instance reads the resource again.
  static void ForgetInstance();
};

}  // namespace Rondavix
