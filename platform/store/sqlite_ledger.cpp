/*
 * Stores coin movements and play records as rows through the settings store's connection. The two
 * frequent writes use statements prepared once by Prepare, which has to succeed before Append or
 * PutPlay is called; the other queries are prepared and finalized on the spot. Writes go through
 * Step, which reports failures to the owning store, so a failed row also spoils the transaction
 * that store has open. Reads that fail give empty or zero results.
 */
#include "platform/store/sqlite_ledger.hpp"

#include <sqlite3.h>

#include "platform/store/sqlite_settings.hpp"

namespace eng {
namespace {

// The text is fetched before its byte count, so the count is that of the UTF-8 form. Taking the
// length from SQLite keeps embedded zero bytes; a NULL column becomes an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
}

// A one-number query; 0 when it fails or gives nothing.
int64_t Number(sqlite3* db, const char* sql, int64_t bind = 0) {
  sqlite3_stmt* stmt = nullptr;
  int64_t v = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    if (sqlite3_bind_parameter_count(stmt) > 0) sqlite3_bind_int64(stmt, 1, bind);
    if (sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return v;
}

}  // namespace

// Has to run before the connection is closed, as the statements belong to it. Finalizing a null
// statement does nothing, so a half-finished Prepare is covered too.
SqliteLedger::~SqliteLedger() {
  sqlite3_finalize(append_);
  sqlite3_finalize(putPlay_);
}

bool SqliteLedger::Prepare(std::string* error) {
  auto prep = [&](const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
    *error = sqlite3_errmsg(db_);
    return false;
  };
  return prep("INSERT INTO ledger(kind, amount, balance, play) VALUES(?1, ?2, ?3, ?4)", &append_) &&
         prep("INSERT INTO plays(id, settled, data) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(id) DO UPDATE SET settled = excluded.settled, data = excluded.data",
              &putPlay_);
}

// Runs a bound write statement. The failure is noted before the reset, while the connection's
// error text is still that of this statement. Reset and clearing follow on every path, so that a
// kept statement can be bound again and holds no old values.
bool SqliteLedger::Step(sqlite3_stmt* stmt, const char* what) {
  bool ok = true;
  if (owner_.readOnly()) {
    owner_.NoteFailure(std::string(what) + " (read-only store)");
    ok = false;
  } else if (sqlite3_step(stmt) != SQLITE_DONE) {
    owner_.NoteFailure(what);
    ok = false;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (ok && owner_.afterWrite) owner_.afterWrite(what);
  return ok;
}

int64_t SqliteLedger::Append(const LedgerRow& row) {
  sqlite3_bind_text64(append_, 1, row.kind.data(), row.kind.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_bind_double(append_, 2, row.amount);
  sqlite3_bind_double(append_, 3, row.balance);
  sqlite3_bind_int64(append_, 4, row.play);
  // 0 stands for a failed write; otherwise the rowid is the new row's seq, because seq is the
  // table's integer primary key.
  if (!Step(append_, "append a ledger row")) return 0;
  return sqlite3_last_insert_rowid(db_);
}

std::vector<LedgerRow> SqliteLedger::Select(const char* sql) const {
  std::vector<LedgerRow> out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      LedgerRow r;
      r.seq = sqlite3_column_int64(stmt, 0);
      r.kind = ColumnText(stmt, 1);
      r.amount = sqlite3_column_double(stmt, 2);
      r.balance = sqlite3_column_double(stmt, 3);
      r.play = sqlite3_column_int64(stmt, 4);
      out.push_back(std::move(r));
    }
  }
  sqlite3_finalize(stmt);
  return out;
}

std::vector<LedgerRow> SqliteLedger::Rows() const {
  return Select("SELECT seq, kind, amount, balance, play FROM ledger ORDER BY seq");
}

std::optional<LedgerRow> SqliteLedger::Last() const {
  auto rows = Select("SELECT seq, kind, amount, balance, play FROM ledger ORDER BY seq DESC LIMIT 1");
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

int64_t SqliteLedger::Count() const { return Number(db_, "SELECT count(*) FROM ledger"); }

// Cuts old rows and puts one opening row in their place, so that the balance history still has a
// starting point. With seq 1 to 5 and keep 2, the offset lands on seq 3: rows 1 to 3 go, and a new
// row 3 carries the old row 3's balance ahead of rows 4 and 5.
void SqliteLedger::Prune(int64_t keep) {
  if (keep < 0 || Count() <= keep) return;
  auto cut = Select(("SELECT seq, kind, amount, balance, play FROM ledger ORDER BY seq DESC LIMIT 1 OFFSET " +
                     std::to_string(keep)).c_str());
  if (cut.empty()) return;
  const LedgerRow& last = cut.front();  // the newest row that goes
  sqlite3_stmt* del = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM ledger WHERE seq <= ?1", -1, &del, nullptr) != SQLITE_OK) {
    owner_.NoteFailure("prune the ledger");
    return;
  }
  sqlite3_bind_int64(del, 1, last.seq);
  const bool deleted = Step(del, "prune the ledger");
  sqlite3_finalize(del);
  // If the old rows are still there, the insert below would clash with the existing seq.
  if (!deleted) return;
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT INTO ledger(seq, kind, amount, balance, play) VALUES(?1, ?2, ?3, ?3, 0)",
                         -1, &ins, nullptr) != SQLITE_OK) {
    owner_.NoteFailure("carry the ledger's balance forward");
    return;
  }
  // Reusing the seq keeps the opening row ahead of the kept ones and, with keep 0, lets later rows
  // number on from it.
  sqlite3_bind_int64(ins, 1, last.seq);
  sqlite3_bind_text(ins, 2, kOpeningKind, -1, SQLITE_STATIC);
  sqlite3_bind_double(ins, 3, last.balance);
  Step(ins, "carry the ledger's balance forward");
  sqlite3_finalize(ins);
}

void SqliteLedger::PutPlay(const PlayRecord& play) {
  sqlite3_bind_int64(putPlay_, 1, play.id);
  sqlite3_bind_int(putPlay_, 2, play.settled ? 1 : 0);
  sqlite3_bind_text64(putPlay_, 3, play.data.data(), play.data.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  Step(putPlay_, "store a play");
}

void SqliteLedger::PrunePlays(int64_t keep) {
  if (keep < 0) return;
  const int64_t count = Number(db_, "SELECT count(*) FROM plays");
  if (count <= keep) return;
  // Ids may have gaps, so the cut is found by position: with ids 4, 5, 7, 9 and keep 2 it is 5,
  // and 7 and 9 stay.
  const int64_t cut = Number(db_, "SELECT id FROM plays ORDER BY id DESC LIMIT 1 OFFSET ?1", keep);
  sqlite3_stmt* del = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM plays WHERE id <= ?1", -1, &del, nullptr) != SQLITE_OK) {
    owner_.NoteFailure("prune the plays");
    return;
  }
  sqlite3_bind_int64(del, 1, cut);
  Step(del, "prune the plays");
  sqlite3_finalize(del);
}

std::vector<PlayRecord> SqliteLedger::RecentPlays(int n) const {
  std::vector<PlayRecord> out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT id, settled, data FROM plays ORDER BY id DESC LIMIT ?1", -1, &stmt,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_int(stmt, 1, n);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      out.push_back({sqlite3_column_int64(stmt, 0), ColumnText(stmt, 2), sqlite3_column_int(stmt, 1) != 0});
    }
  }
  sqlite3_finalize(stmt);
  return out;
}

int64_t SqliteLedger::LastPlayId() const { return Number(db_, "SELECT coalesce(max(id), 0) FROM plays"); }

}  // namespace eng
