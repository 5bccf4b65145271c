// Field tables and type names of the memory game's behaviours in scene files.
#include "memory_game/memory_scene.hpp"

#include "platform/engine/fields.hpp"
#include "platform/engine/scene_file.hpp"
#include "memory_game/click_controller.hpp"
#include "memory_game/load_level_button.hpp"
#include "memory_game/logic.hpp"
#include "memory_game/memory_card.hpp"
#include "memory_game/memory_card_mesh.hpp"
#include "memory_game/memory_rules.hpp"
#include "memory_game/memory_prize_table.hpp"
#include "memory_game/memory_score_info.hpp"
#include "memory_game/shuffle.hpp"

namespace eng {

namespace {

// The picture set must pair up with its values and fit Logic's turn slots;
// refused at load with one line instead of overflowing them in play.
void CheckPictureSet(const JsonField& shuffle) {
  // A list that is absent counts as length 0, so leaving out both is reported as an empty picture
  // set.
  const auto cards = shuffle.Optional("cards");
  const auto value = shuffle.Optional("value");
  const size_t p = cards ? cards->Size() : 0, v = value ? value->Size() : 0;
  const std::string problem = slots::memory::PictureSetProblem(p, v);
  // A mismatch is reported on the value list, other problems on the cards list, and on the Shuffle
  // itself if that list is absent. So 9 pictures with 8 values are rejected at "value", and 10
  // with 10 at "cards", since 10 pictures could need 21 turns and there are 20 slots.
  if (problem.empty()) return;
  (p != v ? (value ? *value : shuffle) : (cards ? *cards : shuffle)).Reject(problem);
}

}  // namespace

// A specialization has to be declared before any use that would instantiate the general template,
// so keep these above the code that registers the types. The static table is built on the first
// call and later calls return the same one.
template <>
const FieldTable& FieldsOf<slots::Shuffle>() {
  using T = slots::Shuffle;
  static const auto t = Fields<T>()
                            .Add("memorycard", &T::memorycard)
                            .Add("cards", &T::cards)
                            .Add("value", &T::value, Range(0, 1000000000))
                            .Check(CheckPictureSet);
  return t;
}

// No fields: a card's number, value and picture come from the Shuffle at the deal, not from the
// scene file.
template <>
const FieldTable& FieldsOf<slots::MemoryCard>() {
  static const auto t = Fields<slots::MemoryCard>();
  return t;
}

template <>
const FieldTable& FieldsOf<slots::MemoryCardMesh>() {
  // The lower bound keeps out zero and negative sides: a zero side would flatten the mesh to a
  // line, and a single negative one would reverse the winding of both faces.
  static const auto t = Fields<slots::MemoryCardMesh>().Add("size", &slots::MemoryCardMesh::size, Range(0.01, 100));
  return t;
}

// No fields: the counters and slots are play state and start from their member defaults.
template <>
const FieldTable& FieldsOf<slots::Logic>() {
  static const auto t = Fields<slots::Logic>();
  return t;
}

template <>
const FieldTable& FieldsOf<slots::ClickController>() {
  static const auto t = Fields<slots::ClickController>();
  return t;
}

template <>
const FieldTable& FieldsOf<slots::MemoryScoreInfo>() {
  using T = slots::MemoryScoreInfo;
  // GameFinished tests each of these references and skips the step of one that is null.
  static const auto t = Fields<T>()
                            .Add("StartText", &T::StartText)
                            .Add("endtexton", &T::endtexton)
                            .Add("youWinText", &T::youWinText);
  return t;
}

template <>
const FieldTable& FieldsOf<slots::Memory::LoadLevelButton>() {
  // An empty name is allowed: Back then goes to the main scene.
  static const auto t = Fields<slots::Memory::LoadLevelButton>().Add("LevelName", &slots::Memory::LoadLevelButton::LevelName);
  return t;
}

template <>
const FieldTable& FieldsOf<slots::MemoryPrizeTable>() {
  using T = slots::MemoryPrizeTable;
  // The two lists may differ in length; Start copes with an entry that has only an icon or only a
  // label.
  static const auto t = Fields<T>().Add("shuffle", &T::shuffle).Add("icons", &T::icons).Add("values", &T::values);
  return t;
}

}  // namespace eng

namespace slots {

// The static's initialiser runs once, so a repeated call registers nothing. The engine is not used
// because the registry is global.
void RegisterMemoryGameTypes(eng::Engine& /*engine*/) {
  static const bool once = [] {
    auto& types = eng::ComponentTypes::Global();
    // The payout code searches the scene file for this same string, so a new name has to be
    // changed there too.
    types.Register<Shuffle>("Shuffle");
    types.Register<MemoryCard>("MemoryCard");
    types.Register<MemoryCardMesh>("MemoryCardMesh");
    types.Register<Logic>("Logic");
    types.Register<ClickController>("ClickController");
    types.Register<MemoryScoreInfo>("MemoryScoreInfo");
    types.Register<Memory::LoadLevelButton>("LoadLevelButton");
    types.Register<MemoryPrizeTable>("MemoryPrizeTable");
    return true;
  }();
  (void)once;
}

}  // namespace slots
