#pragma once
// The coin ledger and the plays its rows belong to, kept beside the stored
// settings and written in the same transactions. Every coin movement is one
// row; the rows, summed in order from the carried-forward opening balance,
// give the stored balance.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct LedgerRow {
  int64_t seq = 0;      // set by the ledger when the row is appended; rising
  std::string kind;     // the movement's kind, e.g. "stake", "line win"
  double amount = 0;    // signed
  double balance = 0;   // the balance after this movement
  int64_t play = 0;     // the spin or trip it belongs to; 0 for none
};

// The kind of the row that carries the balance of pruned rows forward (and
// the first balance of a profile).
inline constexpr const char* kOpeningKind = "opening";

// One play (a spin, later a bonus game) in the game's own text encoding.
struct PlayRecord {
  int64_t id = 0;
  std::string data;
  bool settled = false;
};

class Ledger {
 public:
  virtual ~Ledger() = default;
  // Appends a row (its seq is assigned) and returns the seq given.
  virtual int64_t Append(const LedgerRow& row) = 0;
  // All rows, oldest first.
  virtual std::vector<LedgerRow> Rows() const = 0;
  virtual std::optional<LedgerRow> Last() const = 0;
  virtual int64_t Count() const = 0;
  // Keeps the newest `keep` rows; the balance before them becomes one
  // opening row in front of them.
  virtual void Prune(int64_t keep) = 0;

  // Inserts the play or replaces the one with its id.
  virtual void PutPlay(const PlayRecord& play) = 0;
  // Keeps the newest `keep` plays.
  virtual void PrunePlays(int64_t keep) = 0;
  // The newest `n` plays, newest first.
  virtual std::vector<PlayRecord> RecentPlays(int n) const = 0;
  virtual int64_t LastPlayId() const = 0;
};

// Checks that the rows chain: each balance is the one before plus the
// amount (from 0 before the first row). Returns an empty text when they do,
// else what is wrong.
std::string CheckLedgerChain(const std::vector<LedgerRow>& rows);

// The in-memory ledger (tests, tools, the memory store).
class MemoryLedger final : public Ledger {
 public:
  int64_t Append(const LedgerRow& row) override;
  std::vector<LedgerRow> Rows() const override { return rows_; }
  std::optional<LedgerRow> Last() const override;
  int64_t Count() const override { return static_cast<int64_t>(rows_.size()); }
  void Prune(int64_t keep) override;
  void PutPlay(const PlayRecord& play) override;
  void PrunePlays(int64_t keep) override;
  std::vector<PlayRecord> RecentPlays(int n) const override;
  int64_t LastPlayId() const override { return plays_.empty() ? 0 : plays_.back().id; }

  // For a store that writes through to its own storage and keeps this as its
  // copy in memory: the rows and plays read back (any order), the sequence
  // number the next row gets, the rows and plays in order, and the opening
  // row Prune puts in place of the rows up to and including `lastCut`.
  void Load(std::vector<LedgerRow> rows, std::vector<PlayRecord> plays);
  int64_t NextSeq() const { return nextSeq_; }
  const std::vector<LedgerRow>& rows() const { return rows_; }
  const std::vector<PlayRecord>& plays() const { return plays_; }
  static LedgerRow OpeningAfter(const LedgerRow& lastCut);

  // A transaction's undo: Mark remembers the state, Undo goes back to it,
  // Forget keeps what was done. Appends are undone by length; the rest
  // (prunes, plays) by a copy taken on the first change.
  void Mark();
  void Undo();
  void Forget();

 private:
  void SaveRowsForUndo();
  void SavePlaysForUndo();

  std::vector<LedgerRow> rows_;
  std::vector<PlayRecord> plays_;  // by id, rising
  int64_t nextSeq_ = 1;
  bool marked_ = false;
  size_t markedLength_ = 0;
  int64_t markedNextSeq_ = 1;
  std::optional<std::vector<LedgerRow>> markedRows_;
  std::optional<std::vector<PlayRecord>> markedPlays_;
};

}  // namespace eng
