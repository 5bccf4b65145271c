/*
 * Reads the wheel's record from its JSON resource and keeps one shared copy. Instance calls Load
 * on first use, and Load hands the text to Parse. If the text is missing or rejected, the default
 * record is used whole and kept in the same way, so the resource is not tried again until
 * ForgetInstance.
 */
#include "wheel/spin_wheel_setup.hpp"

#include <memory>

#include "platform/engine/json_content.hpp"

namespace Rondavix {

namespace {

std::unique_ptr<SpinWheelSetup>& Shared() {
  static std::unique_ptr<SpinWheelSetup> shared;
  return shared;
}

SpinWheelSetup Parse(const std::string& text, const std::string& file) {
  const nlohmann::json doc = eng::ParseJsonContent(text, file);
  const eng::JsonField root(doc, file, "");
  SpinWheelSetup s;
  const eng::JsonField items = root["rewarItem"];
  // The loop below writes into a list already made with kWheelSlices entries, so a longer one
  // would run past its end.
  if (items.Size() != static_cast<size_t>(kWheelSlices))
    items.Reject("the wheel has " + std::to_string(kWheelSlices) + " slices, so " + std::to_string(kWheelSlices) +
                 " rewards are needed, not " + std::to_string(items.Size()));
  for (size_t i = 0; i < items.Size(); ++i) {
    const eng::JsonField item = items.At(i);
    RewardItem& r = s.rewarItem[i];
    r.rewardSprite = eng::Sprite(item["rewardSprite"].String());
    r.rewardQuantity = item["rewardQuantity"].Int(-1'000'000'000, 1'000'000'000);
    r.rewardType = static_cast<RewardType>(item["rewardType"].Enum(
        {{"Coin", 0}, {"Diamond", 1}, {"Time", 2}, {"Magnet", 3}, {"Shield", 4}}));
  }
  // Fields from here on are optional; one that is absent keeps the default from the class.
  if (auto t = root.Optional("theme"))
    s.theme = static_cast<WheelTheme>(
        t->Enum({{"Theme1", 0}, {"Theme2", 1}, {"Theme3", 2}, {"Theme4", 3}, {"Theme5", 4}}));
  if (auto v = root.Optional("speed")) s.speed = v->Int(0, 1000);
  if (auto v = root.Optional("spinTurnCost")) s.spinTurnCost = v->Int(0, 1'000'000'000);
  if (auto v = root.Optional("freeTurn")) s.freeTurn = v->Bool();
  if (auto v = root.Optional("paidTurn")) s.paidTurn = v->Bool();
  return s;
}

}  // namespace

SpinWheelSetup SpinWheelSetup::Load(const eng::Resources& resources, eng::Log& log) {
  const std::string file = std::string(kWheelSetupResource) + ".json";
  const std::optional<std::string> text = resources.LoadText(file);
  if (!text) {
    log.Write(std::string("The wheel's setup \"") + kWheelSetupResource + "\" is missing; the default setup is used");
    return {};
  }
  try {
    return Parse(*text, file);
  } catch (const eng::ContentError& e) {
    // A record that fails halfway is dropped entirely, so good fields are never mixed with
    // defaults for bad ones.
    log.Warning(std::string("The wheel's setup \"") + kWheelSetupResource + "\" is not usable (" + e.what() +
                "); the default setup is used");
    return {};
  }
}

const SpinWheelSetup& SpinWheelSetup::Instance(const eng::Resources& resources, eng::Log& log) {
  auto& shared = Shared();
  if (!shared) shared = std::make_unique<SpinWheelSetup>(Load(resources, log));
  return *shared;
}

// References handed out by Instance end here and must not be used afterwards.
void SpinWheelSetup::ForgetInstance() { Shared().reset(); }

}  // namespace Rondavix
