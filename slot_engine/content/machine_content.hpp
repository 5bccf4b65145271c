#pragma once
// The machine of a slot scene: symbol table, strip and reel motion settings,
// bet table, paylines and sounds, as the rules and the simulator use it. In a
// scene file these are fields of the OrventSlots component; a machine file
// holds them alone, under "machine".
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "slot_engine/rules/slot_types.hpp"

namespace slots {

struct IconContent {
  std::string Name;
  std::string sprite;                       // art name, e.g. "sym_cherry"
  std::vector<std::string> spriteAnimation;  // win animation frame art names
  float animatedFramesPerSecond = 0;         // pause between frames, seconds
  rules::IconType iconType = rules::IconType::Normal;
  rules::Frequency frequency = rules::Frequency::MostCommon;
  int numOfWilds = 1;
  float xTwo = 0, xThree = 0, xFour = 0, xFive = 0;
};

struct LineContent {
  rules::LineRows rows{};                 // firstReel ... fifthReel
  std::array<float, 3> lineBoxPosition{};  // x < 0 left of the reels, x > 0 right
  std::array<float, 4> thisColor{};        // r, g, b, a in 0..1
};

struct AudioContent {
  std::string clipName;  // sound asset name; empty for none
  float audioVolume = 1;
};

struct MachineContent {
  rules::PayoutOrder payoutOrder = rules::PayoutOrder::fromLeft;
  int iconsPerReel = 0;
  int iconsPerReelDifference = 0;
  float iconSize = 0;
  // Nominal world size of the symbol art before iconSize scales it; the drawn
  // symbol is symbolArtSize * iconSize (its height must be 0.85, the reel row
  // spacing, for a spin to start exactly on the previous face).
  std::array<float, 2> symbolArtSize{1, 1};
  float spinSpeed = 0;
  int reboundAmount = 0;
  int reboundSpeed = 0;
  int maxBet = 0;
  std::vector<float> betAmounts;
  std::vector<IconContent> iconInfo;
  std::vector<LineContent> lines;
  std::vector<AudioContent> audioInfo;

  float DrawnSymbolHeight() const { return symbolArtSize[1] * iconSize; }
  std::vector<rules::SymbolRule> SymbolRules() const;
  std::vector<rules::LineRows> LineShapes() const;
  // First entry of type Wild / Bonus, or -1.
  int WildIconID() const;
  int BonusIconID() const;
};

inline constexpr int kScatterIndex = 7;
inline constexpr std::size_t kMinSymbols = 15;
inline constexpr std::size_t kMachineLines = 40;

class OrventSlots;

// Parses a machine file: {"machine": {...}} holding the machine's fields of
// OrventSlots as a scene file holds them (payoutOrder ... audioInfo, and the
// chest values, bonusInfo.winningAmounts). Throws
// eng::ContentError naming fileName, the field and what was expected.
MachineContent ParseMachineContent(const nlohmann::json& document, const std::string& fileName);
// A machine file, or a scene file (checked whole; its OrventSlots' machine is read).
MachineContent LoadMachineContent(const std::string& path);
// The machine part of a configured OrventSlots.
MachineContent MachineOf(const OrventSlots& m);

// The machine file of a scene document: its OrventSlots' machine fields.
nlohmann::json MachineDocument(const nlohmann::json& scene);
// The scene's first OrventSlots component, or null.
const nlohmann::json* FindMachineComponent(const nlohmann::json& scene);
// Puts a machine file's fields into the scene's OrventSlots (the lines keep
// the scene's drawing objects).
void ApplyMachineDocument(nlohmann::json& scene, const nlohmann::json& machineDoc);

// The scene's own content file.
std::string DefaultSceneContentPath();

}  // namespace slots
