#include "memory_game/memory_payout.hpp"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "platform/engine/json_content.hpp"

namespace slots::memory {

MemoryPayout MemoryGameExpectedPayout(const std::vector<int32_t>& values) {
  MemoryPayout p;
  p.method = "exact: each picture completes the first triple with probability 1/P";
  if (values.empty()) return p;
  const double n = static_cast<double>(values.size());
  double sum = 0;
  for (int32_t v : values) sum += v;
  p.mean = sum / n;
  double sq = 0;
  for (int32_t v : values) sq += (v - p.mean) * (v - p.mean);
  p.spread = std::sqrt(sq / n);
  return p;
}

namespace {

// The first Shuffle component in an object tree.
std::optional<eng::JsonField> FindShuffle(const eng::JsonField& obj) {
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
  const std::string name = sceneFile.substr(sceneFile.find_last_of('/') + 1);
  const eng::JsonField root(doc, name, "");
  const eng::JsonField objects = root["objects"];
  for (size_t i = 0; i < objects.Size(); ++i)
    if (auto s = FindShuffle(objects.At(i))) {
      std::vector<int32_t> values;
      if (auto v = s->Optional("value"))
        for (size_t k = 0; k < v->Size(); ++k) values.push_back(v->At(k).Int(0, 1000000000));
      return values;
    }
  throw eng::ContentError(fmt::format("{}: no Shuffle component with the game's coin values", name));
}

}  // namespace slots::memory
