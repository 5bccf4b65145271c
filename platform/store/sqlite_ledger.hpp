#pragma once
// The ledger's and the plays' tables in the settings store's file, on the
// same connection, so their rows join the settings' transactions.
#include <string>

#include "platform/engine/ledger.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqliteSettings;

class SqliteLedger final : public Ledger {
 public:
  SqliteLedger(sqlite3* db, SqliteSettings& owner) : db_(db), owner_(owner) {}
  ~SqliteLedger() override;
  SqliteLedger(const SqliteLedger&) = delete;
  SqliteLedger& operator=(const SqliteLedger&) = delete;
  bool Prepare(std::string* error);

  int64_t Append(const LedgerRow& row) override;
  std::vector<LedgerRow> Rows() const override;
  std::optional<LedgerRow> Last() const override;
  int64_t Count() const override;
  void Prune(int64_t keep) override;
  void PutPlay(const PlayRecord& play) override;
  void PrunePlays(int64_t keep) override;
  std::vector<PlayRecord> RecentPlays(int n) const override;
  int64_t LastPlayId() const override;

 private:
  bool Step(sqlite3_stmt* stmt, const char* what);
  std::vector<LedgerRow> Select(const char* sql) const;

  sqlite3* db_;
  SqliteSettings& owner_;
  sqlite3_stmt* append_ = nullptr;
  sqlite3_stmt* putPlay_ = nullptr;
};

}  // namespace eng
