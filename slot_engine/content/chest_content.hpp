#pragma once
// The chest game's values (in line bets, one per chest) from a slot scene's
// content file, for tools that play the rules without building the scene.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace slots {

// The first "winningAmounts" array found in the document, wherever the
// scene keeps it; empty when there is none. Throws eng::ContentError naming
// the file and field for a value that is not a number from 0 to 1000.
std::vector<float> ParseChestValues(const nlohmann::json& document, const std::string& fileName);
std::vector<float> LoadChestValues(const std::string& path);

}  // namespace slots
