/*
 * Finds the chest amounts anywhere in a scene's JSON and returns them as range-checked floats in
 * file order.
 */
#include "slot_engine/content/chest_content.hpp"

#include <optional>

#include "platform/engine/json_content.hpp"

namespace slots {
namespace {

// Depth-first, objects in key order, arrays in order.
std::optional<eng::JsonField> FindArray(const eng::JsonField& f, const char* key) {
  const nlohmann::json& j = f.Json();
  if (j.is_object()) {
    // An object's own key is tried before its children. A value under that key that is not an
    // array is no error; the search goes on into it if it is an object.
    if (f.Has(key) && j.at(key).is_array()) return f[key];
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it->is_structured())
        if (auto found = FindArray(f[it.key()], key)) return found;
  } else if (j.is_array()) {
    for (size_t i = 0; i < f.Size(); ++i)
      if (j.at(i).is_structured())
        if (auto found = FindArray(f.At(i), key)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::vector<float> ParseChestValues(const nlohmann::json& document, const std::string& fileName) {
  std::vector<float> values;
  // The search carries a JsonField along, so an amount outside 0 to 1000 can be reported with its
  // file and field.
  if (const auto amounts = FindArray(eng::JsonField(document, fileName, ""), "winningAmounts"))
    for (size_t i = 0; i < amounts->Size(); ++i) values.push_back(amounts->At(i).Float(0, 1000));
  return values;
}

std::vector<float> LoadChestValues(const std::string& path) {
  return ParseChestValues(eng::LoadJsonFile(path), path);
}

}  // namespace slots
