/*
 * Works out what a trip pays from the coin values in the scene file, without running the game.
 * MemoryTripPayout resolves the file, MemoryGameShippedValues finds its Shuffle and reads the
 * values, and MemoryGameExpectedPayout turns them into a law of outcomes. The result is kept for
 * later calls.
 */
#include "memory_game/memory_payout.hpp"

#include <map>
#include <optional>

#include <fmt/format.h>

#include "memory_game/memory_scene.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/resources.hpp"

namespace slots::memory {

rules::BonusPayout MemoryGameExpectedPayout(const std::vector<int32_t>& values) {
  // One outcome, 0 coins with chance 1, keeps the chances summing to 1 and avoids a division by
  // zero below.
  if (values.empty()) return rules::BonusPayout::FromLaw({{0, 1}}, "exact: no pictures, nothing to win");
  std::map<int32_t, int> count;
  // Equal values merge into one outcome: values 10, 10, 50 give 10 coins with chance 2/3 and 50
  // with 1/3.
  for (int32_t v : values) ++count[v];
  std::vector<rules::BonusPayoutOutcome> law;
  const double n = static_cast<double>(values.size());
  for (const auto& [coins, k] : count) law.push_back({static_cast<double>(coins), k / n});
  return rules::BonusPayout::FromLaw(
      std::move(law), fmt::format("exact: each of the {} pictures completes the first triple with chance 1/{}",
                                  values.size(), values.size()));
}

namespace {

// The first Shuffle component in an object tree.
std::optional<eng::JsonField> FindShuffle(const eng::JsonField& obj) {
  // Depth first: an object's own components are looked at before its children.
  if (auto comps = obj.Optional("components"))
    for (size_t i = 0; i < comps->Size(); ++i) {
      const eng::JsonField c = comps->At(i);
      if (c.Json().is_object() && c.Json().value("component", "") == "Shuffle") return c;
    }
  if (auto kids = obj.Optional("children"))
    for (size_t i = 0; i < kids->Size(); ++i)
      if (auto s = FindShuffle(kids->At(i))) return s;
  return std::nullopt;
}

}  // namespace

std::vector<int32_t> MemoryGameShippedValues(const std::string& sceneFile) {
  const nlohmann::json doc = eng::LoadJsonFile(sceneFile);
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
  // name.
  const std::string name = sceneFile.substr(sceneFile.find_last_of('/') + 1);
  const eng::JsonField root(doc, name, "");
  const eng::JsonField objects = root["objects"];
  for (size_t i = 0; i < objects.Size(); ++i)
    if (auto s = FindShuffle(objects.At(i))) {
      std::vector<int32_t> values;
      // The bounds are those of the "value" field in the Shuffle's field table; change both
      // together. A Shuffle without the list gives no values, which counts as nothing to win.
      if (auto v = s->Optional("value"))
        for (size_t k = 0; k < v->Size(); ++k) values.push_back(v->At(k).Int(0, 1000000000));
      return values;
    }
  throw eng::ContentError(fmt::format("{}: no Shuffle component with the game's coin values", name));
}

}  // namespace slots::memory

namespace slots {

rules::BonusPayout MemoryTripPayout(const rules::BonusPayoutQuery& /*q*/) {
  // Built on the first call. If building throws, the static stays uninitialised and the next call
  // tries again.
  static const rules::BonusPayout shipped = [] {
    const eng::Resources assets;
    const auto path = assets.Resolve(kMemoryGameSceneFile);
    if (!path) throw eng::ContentError(std::string(kMemoryGameSceneFile) + ": not a resource name");
    return memory::MemoryGameExpectedPayout(memory::MemoryGameShippedValues(path->string()));
  }();
  return shipped;
}

}  // namespace slots
