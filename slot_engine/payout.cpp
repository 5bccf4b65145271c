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

  // The table is read as it is now: a multiplier or type changed since the
  // strips were built counts at its new value.
  TakeRuleTable();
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
