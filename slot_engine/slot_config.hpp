#pragma once
// The configuration records the slot machine is built from. Plain data: the
// scene builder fills them, OrventSlots reads and writes them. References to
// scene objects are weak handles, so a record never outlives what it names.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/sprite.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots {

using PayoutOrder = rules::PayoutOrder;

// One symbol of the symbol table; a symbol is its index in that table.
struct IconInfo {
  using IconType = rules::IconType;
  using Frequency = rules::Frequency;

  int numOfWilds = 1;  // pieces of a stacked wild, read on its first entry only
  std::string Name;
  eng::Sprite sprite;
  std::vector<eng::Sprite> spriteAnimation;
  float animatedFramesPerSecond = 0;  // the pause between two frames, seconds
  IconType iconType = IconType::Normal;
  Frequency frequency = Frequency::MostCommon;
  float xTwo = 0;
  float xThree = 0;
  float xFour = 0;
  float xFive = 0;
};

// One symbol on a reel strip (rebuilt every spin).
struct SlotInfo {
  int ID = 0;
  eng::Ref<eng::GameObject> sprite;
  eng::Vec2 size{};  // twice the extents of the drawn image
  bool canAnimate = false;
  bool animating = false;
  bool collided = false;
};

// One reel (rebuilt every spin).
struct ReelInfo {
  eng::Ref<eng::GameObject> reel;  // "Reel r", carries the stop sound player
  std::vector<SlotInfo> slotOrder;  // position 0 at the bottom
  bool spinning = false;
  float targetPosition = 0;
};

// The shape of one payline: the row it crosses on each reel.
struct LineNumbersInfo {
  using slot = rules::Slot;
  slot firstReel = slot::Top;
  slot secondReel = slot::Top;
  slot thirdReel = slot::Top;
  slot forthReel = slot::Top;
  slot fifthReel = slot::Top;

  rules::LineRows Rows() const { return {firstReel, secondReel, thirdReel, forthReel, fifthReel}; }
};

struct LineInfo {
  LineNumbersInfo LineNumbers;
  eng::Vec3 lineBoxPosition{};
  eng::Ref<eng::GameObject> lineParent;
  eng::Color thisColor = eng::Color::White();
  float winningValue = 0;
  bool winner = false;
  std::vector<eng::Vec3> anchorPositions;
  std::vector<int> lineNumbers;  // face index per reel, rebuilt before every spin
  int winningIconID = 0;
  std::vector<int> winningIconIDs;  // rows of the last paying run, in counted order
};

struct LinesInfo {
  eng::Texture lineBlock;
  eng::Vec2 lineBoxSize{};
  float lineNumberSize = 0;
  std::string lineShader;
  float lineWidth = 0;
  std::vector<LineInfo> lineInfo;
};

// The result of counting one payline.
struct PayoutInfo {
  int amount = 0;
  int ID = 0;
};

// On each chest of the chest game: the coins it holds this game and whether
// its value label shows.
class BonusObjectValue final : public eng::Component {
 public:
  float Value = 0;
  bool displayValue = false;
};

struct BonusItemInfo {
  eng::Ref<eng::GameObject> object;
  float valueOpacity = 0;
};

struct BonusInfo {
  eng::Ref<eng::GameObject> bonusText;
  eng::Ref<eng::GameObject> bonusBackground;
  eng::Ref<eng::GameObject> bonusInfoParent;
  eng::Ref<eng::TextLabel> bonusAmountText;
  eng::Ref<eng::Camera> bonusCamera;
  std::vector<BonusItemInfo> bonusItemInfo;
  std::vector<float> winningAmounts;  // chest multipliers, in line bets
  std::vector<eng::Ref<eng::SpriteRenderer>> fadeObjects;
};

struct AudioInfo {
  std::string clipName;
  float audioVolume = 0;
  eng::AudioClip audioClip;
};

struct ButtonInfo {
  // A press runs the machine operation named like the value.
  enum class FunctionType : int32_t {
    Spin = 0,
    DecreaseLines = 1,
    IncreaseLines = 2,
    DecreaseBet = 3,
    IncreaseBet = 4,
    PayTable = 5,
    MaxBet = 6,
    Settings = 7,
    LeaderBoard = 8,
    Boost = 9,
    Double = 10,
    Lobby = 11,
    CollectBonus = 12,
    HidePayTable = 13,
  };

  eng::Ref<eng::GameObject> sprite;  // may be empty: the entry is skipped
  eng::Sprite buttonUp;
  eng::Sprite buttonDown;
  FunctionType functionType = FunctionType::Spin;
};

struct DisplayInfo {
  // Refreshed by the operation "Update" followed by the value's name.
  enum class FunctionType : int32_t { LineCount = 0, BetAmount = 1, TotalBet = 2, TotalWin = 3 };

  eng::Ref<eng::TextLabel> textObject;
  FunctionType functionType = FunctionType::LineCount;
};

const char* FunctionTypeName(ButtonInfo::FunctionType t);
const char* FunctionTypeName(DisplayInfo::FunctionType t);

}  // namespace slots
