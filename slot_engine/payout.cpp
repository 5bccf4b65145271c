// Judging a spin: runs once, right after the strips are built, on the face
// they will show. The rules core does the counting; this writes its results
// into the machine's and the lines' fields.
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/rules/payout.hpp"

namespace slots {

void OrventSlots::CalculatePayout() {
  const UserData* u = profile();
  rules::Face face{};
  for (size_t i = 0; i < face.size() && i < faceIcons.size(); ++i) face[i] = faceIcons[i];

  if (ruleTable_.size() != iconInfo.size()) {
    ruleTable_.resize(iconInfo.size());
    for (size_t i = 0; i < iconInfo.size(); ++i) {
      const IconInfo& in = iconInfo[i];
      ruleTable_[i] = {in.iconType, in.frequency, in.numOfWilds, in.xTwo, in.xThree, in.xFour, in.xFive};
    }
  }
  auto& lineList = linesInfo.lineInfo;
  ruleLines_.resize(lineList.size());
  for (size_t i = 0; i < lineList.size(); ++i) ruleLines_[i] = lineList[i].LineNumbers.Rows();

  for (LineInfo& line : lineList)
    if (eng::GameObject* go = line.lineParent.get()) go->SetActive(false);

  eval_.tempScatter = tempScatter;  // fewer than 3 scatters leave it as it is
  rules::EvaluateFace(face, ruleTable_, ruleLines_, lineCount, payoutOrder, LineBet(),
                      u && u->doubleWinPayout, u && u->tripleWinPayout, eval_);

  tempBonusState = eval_.tempBonusState;
  tempScatter = eval_.tempScatter;
  ifFiveOfKind = eval_.ifFiveOfKind;
  for (size_t i = 0; i < lineList.size() && i < eval_.lines.size(); ++i) {
    LineInfo& line = lineList[i];
    const rules::LineResult& r = eval_.lines[i];
    line.winningValue = r.winningValue;
    line.winner = r.winner;
    // A line that won only by its bonus symbols keeps its last paying run.
    if (r.paid) line.winningIconIDs.assign(r.winningIconIDs.begin(), r.winningIconIDs.begin() + r.winningCount);
  }
}

}  // namespace slots

namespace slots {

// The payline set-up's first steps: the cell points and every configured
// line's face cells, whether or not the line has a drawing, so each active
// line can be judged. The drawing itself comes with the paylines.
void OrventSlots::GenerateLineInfo() {
  for (size_t r = 0; r < reelInfo.size() && r < static_cast<size_t>(rules::kNumReels); ++r) {
    const auto& strip = reelInfo[r].slotOrder;
    for (int k = 0; k < numOfSlots && k < rules::kNumSlots; ++k) {
      const int p = static_cast<int>(strip.size()) - 1 - k;
      if (p < 0) continue;
      if (const eng::GameObject* go = strip[static_cast<size_t>(p)].sprite.get())
        linePositions[r * static_cast<size_t>(numOfSlots) + static_cast<size_t>(k)] =
            go->transform().position() + eng::Vec3{0, 0, -0.5f};
    }
  }
  for (LineInfo& line : linesInfo.lineInfo) {
    const rules::LineRows rows = line.LineNumbers.Rows();
    line.lineNumbers.resize(rules::kNumReels);
    for (int k = 0; k < rules::kNumReels; ++k)
      line.lineNumbers[static_cast<size_t>(k)] = static_cast<int>(rows[static_cast<size_t>(k)]) + k * numOfSlots;
  }
}

}  // namespace slots
