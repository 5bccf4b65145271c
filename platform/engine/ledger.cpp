/*
 * Holds coin movements and plays in two ordered vectors with one level of undo. Appends go at the
 * end under the next sequence number; pruning cuts from the front and leaves one opening row, so
 * the balances still chain. A caller brackets a group of changes with Mark and then Undo or
 * Forget, and the prunes and play writes save a copy first while a mark is set.
 */
#include "platform/engine/ledger.hpp"

#include <algorithm>

#include "platform/engine/numeric.hpp"

namespace eng {

std::string CheckLedgerChain(const std::vector<LedgerRow>& rows) {
  double balance = 0;
  // Starting at 0 means the first row needs a seq of at least 1; a repeated seq fails as well.
  int64_t seq = 0;
  for (const LedgerRow& r : rows) {
    if (r.seq <= seq) return "row " + std::to_string(r.seq) + " is out of order";
    seq = r.seq;
    // The same additions the game made, in the same order, give the same
    // double exactly.
    balance += r.amount;
    if (balance != r.balance) {
      return "row " + std::to_string(r.seq) + " (" + r.kind + " " + FormatNumber(r.amount) +
             ") says balance " + FormatNumber(r.balance) + " but the rows before it give " +
             FormatNumber(balance);
    }
  }
  return {};
}

int64_t MemoryLedger::Append(const LedgerRow& row) {
  rows_.push_back(row);
  rows_.back().seq = nextSeq_;
  return nextSeq_++;
}

std::optional<LedgerRow> MemoryLedger::Last() const {
  if (rows_.empty()) return std::nullopt;
  return rows_.back();
}

// Marks do not nest: a second Mark replaces the first.
void MemoryLedger::Mark() {
  marked_ = true;
  markedLength_ = rows_.size();
  markedNextSeq_ = nextSeq_;
  markedRows_.reset();
  markedPlays_.reset();
}

void MemoryLedger::Undo() {
  if (!marked_) return;
  // Without a saved copy the first markedLength_ rows are untouched, so cutting off the tail is
  // enough.
  if (markedRows_) rows_ = std::move(*markedRows_);
  else rows_.resize(std::min(rows_.size(), markedLength_));
  if (markedPlays_) plays_ = std::move(*markedPlays_);
  nextSeq_ = markedNextSeq_;
  Forget();
}

void MemoryLedger::Forget() {
  marked_ = false;
  markedRows_.reset();
  markedPlays_.reset();
}

void MemoryLedger::SaveRowsForUndo() {
  // Rows appended since Mark are left out of the copy, as Undo must drop them anyway.
  if (marked_ && !markedRows_) markedRows_ = std::vector<LedgerRow>(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(std::min(rows_.size(), markedLength_)));
}

void MemoryLedger::SavePlaysForUndo() {
  if (marked_ && !markedPlays_) markedPlays_ = plays_;
}

void MemoryLedger::Load(std::vector<LedgerRow> rows, std::vector<PlayRecord> plays) {
  // The order matters later: the last row gives the next seq, and PutPlay's binary search needs
  // plays rising by id.
  std::sort(rows.begin(), rows.end(), [](const LedgerRow& a, const LedgerRow& b) { return a.seq < b.seq; });
  std::sort(plays.begin(), plays.end(), [](const PlayRecord& a, const PlayRecord& b) { return a.id < b.id; });
  rows_ = std::move(rows);
  plays_ = std::move(plays);
  nextSeq_ = rows_.empty() ? 1 : rows_.back().seq + 1;
  Forget();
}

LedgerRow MemoryLedger::OpeningAfter(const LedgerRow& lastCut) {
  LedgerRow opening;
  // Taking the seq of the last row cut keeps it below the rows that stay.
  opening.seq = lastCut.seq;
  opening.kind = kOpeningKind;
  opening.amount = lastCut.balance;
  opening.balance = lastCut.balance;
  return opening;
}

void MemoryLedger::Prune(int64_t keep) {
  if (keep < 0 || Count() <= keep) return;
  SaveRowsForUndo();
  // With 5 rows and keep 2, cut is 3: the third row's balance becomes the opening row and 3 rows
  // remain.
  const size_t cut = rows_.size() - static_cast<size_t>(keep);  // rows to drop, >= 1
  const LedgerRow opening = OpeningAfter(rows_[cut - 1]);
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(cut));
  rows_.insert(rows_.begin(), opening);
}

void MemoryLedger::PutPlay(const PlayRecord& play) {
  SavePlaysForUndo();
  auto it = std::lower_bound(plays_.begin(), plays_.end(), play.id,
                             [](const PlayRecord& p, int64_t id) { return p.id < id; });
  if (it != plays_.end() && it->id == play.id) *it = play;
  else plays_.insert(it, play);
}

void MemoryLedger::PrunePlays(int64_t keep) {
  if (keep < 0 || static_cast<int64_t>(plays_.size()) <= keep) return;
  SavePlaysForUndo();
  plays_.erase(plays_.begin(), plays_.end() - static_cast<std::ptrdiff_t>(keep));
}

std::vector<PlayRecord> MemoryLedger::RecentPlays(int n) const {
  std::vector<PlayRecord> out;
  for (auto it = plays_.rbegin(); it != plays_.rend() && static_cast<int>(out.size()) < n; ++it) out.push_back(*it);
  return out;
}

}  // namespace eng
