// The store's schema versions, its transactions and the ledger, against the
// SQLite store and the in-memory one.
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ledger_row.hpp"
#include "support/temp_dir.hpp"

#include "platform/engine/ledger.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "platform/backend/web/shared/browser_settings.hpp"

namespace fs = std::filesystem;

namespace {

// Checks the stores from two sides. The schema tests build a database file with RawSql, let OpenOk
// open it and read the file back with RawColumn, so that the store's own cache cannot hide what is
// on disk. The parameterised tests run the same steps on the memory, SQLite and browser stores,
// each made by a StoreMaker, and hold them to one behaviour for nesting, rollback, pruning and
// plays. In each test the folder is declared before the store, so the store is closed before its
// folder is removed.
class TempDir : public testing_support::TempDir {
 public:
  TempDir() : testing_support::TempDir("dravolk-store") {}
};

// Runs SQL on the file directly, as another program (or version) would.
void RawSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  // sqlite3_exec runs all the statements in the string, one after another, which lets callers pass
  // a whole schema with its rows at once.
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(db);
}

// Gives the first column of each result row as text. A file that does not open or a query that
// does not compile gives an empty list, so the caller's comparison fails instead of crashing.
std::vector<std::string> RawColumn(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  // Read-only, so a missing file is not created and looking at the store cannot change it.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text belongs to the statement and is valid only until the next step, so it is copied
        // here; a NULL column becomes an empty string.
        out.emplace_back(t ? t : "");
      }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Reports a failed open but still returns the null pointer, because ASSERT cannot be used in a
// function that returns a value. Tests that want to stop there assert on the result themselves.
std::unique_ptr<eng::SqliteSettings> OpenOk(const fs::path& dir, eng::Log& log) {
  std::string error;
  auto s = eng::SqliteSettings::Open(dir, log, &error);
  EXPECT_TRUE(s) << error;
  return s;
}

using testing_support::Row;

// --- schema versions ------------------------------------------------------------------

TEST(StoreSchema, ANewStoreHasThisVersionAndItsTables) {
  TempDir dir;
  eng::Log log;
  { auto s = OpenOk(dir.path(), log); }
  const fs::path file = dir.path() / "settings.db";
  // user_version is a number SQLite keeps in the file's header and leaves to the application; the
  // store keeps its schema version there.
  EXPECT_EQ(RawColumn(file, "PRAGMA user_version"), std::vector<std::string>{std::to_string(eng::kStoreVersion)});
  EXPECT_EQ(RawColumn(file, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name"),
            (std::vector<std::string>{"ledger", "plays", "settings"}));
}

TEST(StoreSchema, AStoreOfTheFirstVersionIsBroughtUpWithItsValuesKept) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  // No user_version is set, so it stays at SQLite's default of 0, which is the first version here.
  // Type 1 is read back as a float and type 0 as an int.
  RawSql(file,
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK(type IN (0, 1, 2)), "
         "value); INSERT INTO settings VALUES('Coins', 1, 4321.5), ('Level', 0, 7);");
  eng::Log log;
  eng::LogCapture capture(log);
  auto s = OpenOk(dir.path(), log);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->foundVersion(), 0);
  EXPECT_EQ(s->GetFloat("Coins"), 4321.5);
  EXPECT_EQ(s->GetInt("Level"), 7);
  EXPECT_TRUE(s->openNotice().empty()) << s->openNotice();
  EXPECT_TRUE(capture.ContainsSubstring("brought from schema version 0 to 1"));
  // Works only if bringing the file up has also made the ledger table, which the old schema lacks.
  s->ledger().Append(Row("opening", 4321.5, 4321.5));
  EXPECT_EQ(s->ledger().Count(), 1);
}

TEST(StoreSchema, ANewerStoreIsOpenedReadOnlyAndNeverMovedAside) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  // The extra column and table are as unknown here as the ledger table in the next test, yet this
  // file must stay in place: its higher version number has to count before its tables do.
  RawSql(file,
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, note TEXT);"
         "CREATE TABLE trophies(id INTEGER PRIMARY KEY); INSERT INTO settings VALUES('Coins', 1, 99.0, '');"
         "PRAGMA user_version = 7;");
  eng::Log log;
  eng::LogCapture capture(log);
  auto s = OpenOk(dir.path(), log);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->readOnly());
  EXPECT_EQ(s->GetFloat("Coins"), 99.0);
  EXPECT_NE(s->openNotice().find("newer version"), std::string::npos);
  EXPECT_TRUE(capture.ContainsSubstring("schema version 7, this one knows up to 1"));

  // Writes fail and the cache keeps what the file holds.
  s->SetFloat("Coins", 5);
  EXPECT_EQ(s->GetFloat("Coins"), 99.0);
  EXPECT_FALSE(s->writable());
  s->Begin();
  s->SetInt("Level", 3);
  EXPECT_FALSE(s->Commit());
  EXPECT_FALSE(s->HasKey("Level"));
  // Closes the store first, so the folder and the file are looked at as it leaves them.
  s.reset();

  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
  EXPECT_EQ(RawColumn(file, "PRAGMA user_version"), std::vector<std::string>{"7"});
  // The value column has no declared type, so the number stays a REAL and reads as "99.0" in text.
  EXPECT_EQ(RawColumn(file, "SELECT value FROM settings WHERE key='Coins'"), std::vector<std::string>{"99.0"});
}

TEST(StoreSchema, TablesAVersionDoesNotKnowMeanTheFileIsNotOurs) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  RawSql(file,
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
         "CREATE TABLE ledger(seq INTEGER PRIMARY KEY);");  // version 0 has no ledger
  eng::Log log;
  auto s = OpenOk(dir.path(), log);
  ASSERT_TRUE(s);
  // Asserted before it is dereferenced below. The open still succeeds, with a new writable store
  // in place of the file moved aside.
  ASSERT_TRUE(s->movedAside());
  EXPECT_TRUE(fs::exists(*s->movedAside()));
  EXPECT_NE(s->openNotice().find(s->movedAside()->string()), std::string::npos);
  EXPECT_FALSE(s->readOnly());
}

// --- transactions and the ledger, on both stores ------------------------------------

struct StoreMaker {
  // Becomes the last part of the test's name, so it must be unique among the makers and hold only
  // letters, digits and underscores.
  const char* name;
  std::function<std::unique_ptr<eng::Settings>(const fs::path&, eng::Log&)> open;
};

class StoreTransactions : public testing::TestWithParam<StoreMaker> {
 protected:
  TempDir dir;
  eng::Log log;
};

TEST_P(StoreTransactions, KeysAndLedgerRowsLandTogetherOrNotAtAll) {
  auto s = GetParam().open(dir.path(), log);
  // Written outside a transaction, so it stands by itself and is what the rollback below goes back
  // to.
  s->SetFloat("Coins", 100);

  s->Begin();
  s->SetFloat("Coins", 60);
  s->SetInt("Level", 2);
  s->ledger().Append(Row("stake", -40, 60, 1));
  s->Begin();  // a nested pair joins the outer one
  s->SetString("Note", "x");
  // The inner commit reports success but settles nothing: the outer rollback still takes Note back
  // along with Coins, Level and the row.
  EXPECT_TRUE(s->Commit());
  s->Rollback();
  EXPECT_EQ(s->GetFloat("Coins"), 100);
  EXPECT_FALSE(s->HasKey("Level"));
  EXPECT_FALSE(s->HasKey("Note"));
  EXPECT_EQ(s->ledger().Count(), 0);

  {
    eng::SettingsTransaction tx(*s);
    s->SetFloat("Coins", 60);
    s->ledger().Append(Row("stake", -40, 60, 1));
    s->ledger().PutPlay({1, "{}", false});
    EXPECT_TRUE(tx.Commit());
  }
  EXPECT_EQ(s->GetFloat("Coins"), 60);
  ASSERT_EQ(s->ledger().Count(), 1);
  EXPECT_EQ(s->ledger().Last()->kind, "stake");
  EXPECT_EQ(s->ledger().LastPlayId(), 1);

  { eng::SettingsTransaction dropped(*s); s->SetFloat("Coins", 1); }  // never committed
  // The destructor of an uncommitted transaction rolls back, so the 1 is gone and 60 is back.
  EXPECT_EQ(s->GetFloat("Coins"), 60);
}

TEST_P(StoreTransactions, PruningCarriesTheBalanceForwardSoTheChainStillHolds) {
  auto s = GetParam().open(dir.path(), log);
  eng::Ledger& l = s->ledger();
  double balance = 0;
  s->Begin();
  l.Append(Row("opening", 1000, balance = 1000));
  // Adds 14 wins of 12.5 and 26 stakes of 4, so the balance ends at 1000 + 175 - 104 = 1071. These
  // amounts are exact in binary, which lets the test compare balances with ==.
  for (int i = 0; i < 40; ++i) {
    const double amount = i % 3 == 0 ? 12.5 : -4;
    balance += amount;
    l.Append(Row(i % 3 == 0 ? "line win" : "stake", amount, balance, i + 1));
  }
  ASSERT_TRUE(s->Commit());
  EXPECT_EQ(eng::CheckLedgerChain(l.Rows()), "");

  s->Begin();
  // Of 41 rows the newest 10 stay and one opening row stands for the other 31, hence 11. It has to
  // carry 1045, the balance after the first 30 changes, for the next row's 1045 + 12.5 = 1057.5 to
  // hold.
  l.Prune(10);
  ASSERT_TRUE(s->Commit());
  const auto rows = l.Rows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows.front().kind, eng::kOpeningKind);
  EXPECT_EQ(eng::CheckLedgerChain(rows), "");
  EXPECT_EQ(rows.back().balance, balance);
  // New rows keep rising after the pruned ones.
  const int64_t next = l.Append(Row("gift", 1, balance + 1));
  EXPECT_GT(next, rows.back().seq);
  l.Prune(100);  // fewer rows than the bound: nothing goes
  EXPECT_EQ(l.Count(), 12);
}

TEST_P(StoreTransactions, PlaysAreReplacedByIdAndOnlyTheNewestKept) {
  auto s = GetParam().open(dir.path(), log);
  eng::Ledger& l = s->ledger();
  for (int64_t id = 1; id <= 14; ++id) l.PutPlay({id, "spin " + std::to_string(id), false});
  // Same id, so this replaces the unsettled play and the count stays at 14; pruning to 10 then
  // leaves ids 5 to 14.
  l.PutPlay({14, "spin 14 settled", true});
  l.PrunePlays(10);
  const auto recent = l.RecentPlays(3);
  ASSERT_EQ(recent.size(), 3u);
  EXPECT_EQ(recent[0].id, 14);
  EXPECT_EQ(recent[0].data, "spin 14 settled");
  EXPECT_TRUE(recent[0].settled);
  EXPECT_EQ(recent[2].id, 12);
  EXPECT_EQ(l.RecentPlays(100).size(), 10u);
  EXPECT_EQ(l.LastPlayId(), 14);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreTransactions,
    testing::Values(StoreMaker{"Memory",
                               [](const fs::path&, eng::Log&) -> std::unique_ptr<eng::Settings> {
                                 return std::make_unique<eng::MemorySettings>();
                               }},
                    StoreMaker{"Sqlite",
                               [](const fs::path& d, eng::Log& log) -> std::unique_ptr<eng::Settings> {
                                 return OpenOk(d, log);
                               }},
                    StoreMaker{"Browser",
                               [](const fs::path&, eng::Log& log) -> std::unique_ptr<eng::Settings> {
                                 // One store per test: the area lives as long as the test's store.
                                 static eng::web::MemoryArea area;
                                 // The static area is shared by all the browser runs, so it is
                                 // emptied before the open; otherwise a test would start with the
                                 // entries of the one before.
                                 area = {};
                                 return eng::web::BrowserSettings::Open(area, log);
                               }}),
    [](const testing::TestParamInfo<StoreMaker>& info) { return std::string(info.param.name); });

TEST(StoreTransactions, TheSqliteStoreKeepsACommittedTransactionAcrossAReopen) {
  TempDir dir;
  eng::Log log;
  {
    auto s = OpenOk(dir.path(), log);
    eng::SettingsTransaction tx(*s);
    s->SetFloat("Coins", 960);
    s->ledger().Append(Row("opening", 1000, 1000));
    s->ledger().Append(Row("stake", -40, 960, 1));
    ASSERT_TRUE(tx.Commit());
  }
  auto s = OpenOk(dir.path(), log);
  EXPECT_EQ(s->GetFloat("Coins"), 960);
  const auto rows = s->ledger().Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(eng::CheckLedgerChain(rows), "");
  EXPECT_EQ(rows.back().play, 1);
}

TEST(StoreTransactions, AFailingMemoryStoreRollsItsCacheBack) {
  eng::MemorySettings s;
  s.SetFloat("Coins", 10);
  // From here each write fails until it is switched off again. A single write must leave the old
  // 10 in the cache, and a failed commit must drop both the key and the row.
  s.SetFailWrites(true);
  s.SetFloat("Coins", 20);
  EXPECT_EQ(s.GetFloat("Coins"), 10);
  EXPECT_FALSE(s.writable());
  s.Begin();
  s.SetFloat("Coins", 30);
  s.ledger().Append(Row("gift", 20, 30));
  EXPECT_FALSE(s.Commit());
  EXPECT_EQ(s.GetFloat("Coins"), 10);
  EXPECT_EQ(s.ledger().Count(), 0);
  s.SetFailWrites(false);
  s.SetFloat("Coins", 40);
  EXPECT_TRUE(s.writable());
  EXPECT_EQ(s.GetFloat("Coins"), 40);
}

TEST(LedgerChain, ABrokenChainIsNamed) {
  std::vector<eng::LedgerRow> rows{Row("opening", 1000, 1000), Row("stake", -40, 960)};
  // No store has numbered these rows, so the test does it; the check needs rising numbers as well
  // as matching balances.
  rows[0].seq = 1;
  rows[1].seq = 2;
  EXPECT_EQ(eng::CheckLedgerChain(rows), "");
  rows[1].balance = 970;
  EXPECT_NE(eng::CheckLedgerChain(rows).find("says balance 970"), std::string::npos);
  // The balance is still wrong too, at 970 instead of 960, so this also pins that the order is
  // what gets named.
  rows[1].seq = 1;
  EXPECT_NE(eng::CheckLedgerChain(rows).find("out of order"), std::string::npos);
}

}  // namespace

namespace {

// A full disk, as SQLite meets it: writes past the page bound fail.
TEST(StoreFullDisk, FailedWritesLeaveTheCacheAsStoredAndLaterWritesTakeAgain) {
  TempDir dir;
  eng::Log log;
  eng::LogCapture capture(log);
  auto s = OpenOk(dir.path(), log);
  s->SetFloat("Coins", 100);
  const int pages = std::stoi(s->Pragma("page_count"));
  // Bounding the file at its present size stops it growing, while room inside its existing pages
  // can still be used.
  s->SetPageLimit(pages);
  const std::string big(20000, 'x');  // needs pages the file may not grow by
  s->SetString("Big", big);
  EXPECT_FALSE(s->HasKey("Big"));
  EXPECT_FALSE(s->writable());
  EXPECT_NE(s->writeProblem().find("full"), std::string::npos) << s->writeProblem();
  EXPECT_TRUE(capture.ContainsSubstring("could not store \"Big\""));

  s->Begin();
  s->SetFloat("Coins", 60);
  s->ledger().Append(Row("stake", -40, 60, 1));
  // Comes last on purpose of the order: the smaller writes before it may already have gone
  // through, and the failed commit must undo them as well.
  s->SetString("Big", big);
  EXPECT_FALSE(s->Commit());
  EXPECT_EQ(s->GetFloat("Coins"), 100);
  EXPECT_EQ(s->ledger().Count(), 0);

  s->SetPageLimit(0);
  s->Begin();
  s->SetFloat("Coins", 60);
  s->ledger().Append(Row("stake", -40, 60, 1));
  s->SetString("Big", big);
  EXPECT_TRUE(s->Commit());
  EXPECT_TRUE(s->writable());
  s.reset();
  // A new store has an empty cache, so these values can only come from the file.
  auto again = OpenOk(dir.path(), log);
  EXPECT_EQ(again->GetFloat("Coins"), 60);
  EXPECT_EQ(again->GetString("Big"), big);
  EXPECT_EQ(again->ledger().Count(), 1);
}

}  // namespace
