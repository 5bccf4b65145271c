/*
 * Checks a typed key-value store from the caller's side. One parameterised suite builds an
 * in-memory or a SQLite store through a factory and holds both to the same get, set and delete
 * rules. The remaining tests take the SQLite store alone through what a file adds: reopening, sync
 * settings, a writer process killed midway, unusable files and the choice of data folder. They
 * work in temporary folders, and a store is closed by leaving its scope or by a reset before a
 * reopen is meant to prove that data reached the disk.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "platform/store/sqlite_settings.hpp"

namespace fs = std::filesystem;

namespace {

// Binds the base class's argument so that fixtures and tests can declare a folder without
// arguments.
class SettingsDir : public testing_support::TempDir {
 public:
  SettingsDir() : testing_support::TempDir("dravolk-settings") {}
};
using testing_support::ReadAll;

// Binary mode and truncation make the file hold exactly these bytes. The stream's destructor
// flushes on return, so a store opened next sees the whole content.
void WriteAll(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

// Finds the databases that were set aside, leaving out their -wal and -shm companions so that one
// moved store counts as one.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> found;
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      found.push_back(e.path());
    }
  }
  return found;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed open
// therefore records the reason and still returns null to the caller.
std::unique_ptr<eng::SqliteSettings> OpenOk(const fs::path& dir, eng::Log& log) {
  std::string error;
  auto s = eng::SqliteSettings::Open(dir, log, &error);
  EXPECT_TRUE(s) << error;
  return s;
}

// The semantics every store shares, run against both.
struct StoreCase {
  const char* name;
  // Receives the test's own folder and log; the memory store's factory ignores both.
  std::function<std::unique_ptr<eng::Settings>(const fs::path&, eng::Log&)> make;
};

class SettingsSemantics : public ::testing::TestWithParam<StoreCase> {
 protected:
  void SetUp() override { store_ = GetParam().make(dir_.path(), log_); }
  // Declared before store_ so that the store is destroyed first, while its folder and log still
  // exist.
  SettingsDir dir_;
  eng::Log log_;
  std::unique_ptr<eng::Settings> store_;
};

// The HasKey check comes after the reads, so it also shows that reading an absent key, with or
// without a default, does not create it.
TEST_P(SettingsSemantics, AbsentKeysReadDefaults) {
  eng::Settings& s = *store_;
  EXPECT_EQ(s.GetInt("Coins"), 0);
  EXPECT_EQ(s.GetFloat("Coins"), 0.0);
  EXPECT_EQ(s.GetString("Coins"), "");
  EXPECT_EQ(s.GetInt("Coins", 7), 7);
  EXPECT_EQ(s.GetFloat("Coins", 2.5), 2.5);
  EXPECT_EQ(s.GetString("Coins", "x"), "x");
  EXPECT_FALSE(s.HasKey("Coins"));
}

// Nothing is converted between types: 1000.25 stored as a float reads as the int default -1, not
// as 1000.
TEST_P(SettingsSemantics, EachKeyHoldsOneTypeAndTheLastSetWins) {
  eng::Settings& s = *store_;
  s.SetFloat("Coins", 1000.25);
  EXPECT_EQ(s.GetFloat("Coins"), 1000.25);
  EXPECT_EQ(s.GetInt("Coins", -1), -1);  // another type's getter gives its default
  EXPECT_EQ(s.GetString("Coins", "d"), "d");

  s.SetInt("Coins", 3);  // retyped
  EXPECT_EQ(s.GetInt("Coins"), 3);
  EXPECT_EQ(s.GetFloat("Coins", -1.0), -1.0);

  s.SetString("Coins", "12");
  EXPECT_EQ(s.GetString("Coins"), "12");
  // The text "12" would parse as 12, so the default 0 proves that strings are not converted
  // either.
  EXPECT_EQ(s.GetInt("Coins"), 0);
  EXPECT_TRUE(s.HasKey("Coins"));
}

TEST_P(SettingsSemantics, DeleteKeyAndDeleteAll) {
  eng::Settings& s = *store_;
  s.SetInt("Level", 4);
  s.SetString("playerName", "Ana");
  s.DeleteKey("Level");
  // Deleting an absent key must do nothing, and the values of other keys must stay.
  s.DeleteKey("NeverSet");
  EXPECT_FALSE(s.HasKey("Level"));
  EXPECT_EQ(s.GetInt("Level"), 0);
  EXPECT_EQ(s.GetString("playerName"), "Ana");
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("playerName"));
  s.SetInt("Level", 1);  // still usable afterwards
  EXPECT_EQ(s.GetInt("Level"), 1);
}

// The last argument turns the case name into the test's suffix, so a name may hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsSemantics,
    ::testing::Values(
        StoreCase{"Memory",
                  [](const fs::path&, eng::Log&) -> std::unique_ptr<eng::Settings> {
                    return std::make_unique<eng::MemorySettings>();
                  }},
        StoreCase{"Sqlite",
                  [](const fs::path& dir, eng::Log& log) -> std::unique_ptr<eng::Settings> {
                    // The lambda's declared return type converts the concrete pointer to the base
                    // pointer the factory signature needs.
                    return OpenOk(dir, log);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The inner scope closes the first store, so the values compared below come from the file and not
// from memory.
TEST(SqliteSettings, ValuesSurviveAReopenExactly) {
  SettingsDir dir;
  eng::Log log;
  // Quotes and an SQL statement would show up a value pasted into a query, and the embedded NUL
  // would show up one cut at its first zero byte.
  static constexpr char kTricky[] = "quote ' and \"; DROP TABLE settings; --\0tail \xc3\xa9";
  // The explicit length keeps the text after the NUL; subtracting 1 drops the literal's own
  // terminator.
  const std::string tricky(kTricky, sizeof kTricky - 1);
  {
    auto s = OpenOk(dir.path() / "nested" / "folder", log);  // folders are created
    s->SetInt("Level", INT_MAX);
    s->SetInt("TripleXBr", INT_MIN);
    // 0.1 has no exact binary form, so the equality after the reopen holds only if the same double
    // comes back, not one rounded through text or a narrower type.
    s->SetFloat("Coins", 0.1);
    s->SetFloat("Experience", -1e308);
    s->SetString("LastFreeBonus", "-8592549220854775808");
    s->SetString("it's a key", tricky);
    s->SetString("Temp", "gone");
    s->DeleteKey("Temp");
    // Changing the type must replace the stored float for good: after the reopen the float getter
    // gives its default.
    s->SetFloat("Retyped", 1.5);
    s->SetInt("Retyped", 9);
  }
  auto s = OpenOk(dir.path() / "nested" / "folder", log);
  EXPECT_EQ(s->GetInt("Level"), INT_MAX);
  EXPECT_EQ(s->GetInt("TripleXBr"), INT_MIN);
  EXPECT_EQ(s->GetFloat("Coins"), 0.1);
  EXPECT_EQ(s->GetFloat("Experience"), -1e308);
  EXPECT_EQ(s->GetString("LastFreeBonus"), "-8592549220854775808");
  EXPECT_EQ(s->GetString("it's a key"), tricky);
  EXPECT_FALSE(s->HasKey("Temp"));
  EXPECT_EQ(s->GetInt("Retyped"), 9);
  EXPECT_EQ(s->GetFloat("Retyped", -1.0), -1.0);

  s->DeleteAll();
  s->Save();
  // Closes this connection before the next open, so the check reads what DeleteAll left on disk.
  s.reset();
  EXPECT_FALSE(OpenOk(dir.path() / "nested" / "folder", log)->HasKey("Level"));
}

// A completed write survives a power cut only with a full sync on the store's
// own connection and the write-ahead journal; both are checked where they are
// set, on a new store and on a reopened one.
TEST(SqliteSettings, TheStoreSyncsFullyInWriteAheadMode) {
  SettingsDir dir;
  eng::Log log;
  // The first pass creates the store and the second reopens it. SQLite keeps the journal mode in
  // the file but the sync level per connection, so the second pass shows that the level is set
  // again.
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open == 0 ? "new store" : "reopened");
    auto s = OpenOk(dir.path(), log);
    s->SetInt("Level", 3);
    EXPECT_EQ(s->Pragma("synchronous"), "2") << "synchronous is not FULL";
    EXPECT_EQ(s->Pragma("journal_mode"), "wal");
  }
  auto s = OpenOk(dir.path(), log);
  // A second statement smuggled in after the name must yield nothing and must not run, which the
  // next check confirms by still reading 2.
  EXPECT_EQ(s->Pragma("synchronous; PRAGMA synchronous=OFF"), "");
  EXPECT_EQ(s->Pragma("synchronous"), "2");
}

// Every write the child saw complete must be there after it is killed.
TEST(SqliteSettings, SigkillMidWritesLosesNoCompletedWrite) {
  SettingsDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The child writes without end and reports over the pipe, while the parent decides when to kill
  // it.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    eng::Log log;
    std::string error;
    auto s = eng::SqliteSettings::Open(dir.path(), log, &error);
    // _exit skips destructors and exit handlers, so the child does not run the parent's cleanup on
    // the shared temporary folder.
    if (!s) ::_exit(3);
    for (int i = 0;; ++i) {
      s->SetInt("k" + std::to_string(i), i);
      s->SetFloat("Coins", i * 0.5);
      s->SetString("last", std::to_string(i));
      // The index is sent after all three sets have returned, so a number read by the parent
      // stands for completed writes. So small a pipe write is not split.
      if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
    }
  }
  ::close(fds[1]);
  // With the parent's copy of the write end closed, the child's death ends the pipe, which lets
  // the draining loop below finish.
  int last = -1;
  int v = 0;
  while (last < 150 && ::read(fds[0], &v, sizeof v) == sizeof v) last = v;
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Tells the kill apart from the child's own exits with 3 or 4.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own: " << status;
  // Drain what it reported before it died.
  while (::read(fds[0], &v, sizeof v) == sizeof v) last = v;
  ::close(fds[0]);
  ASSERT_GE(last, 150);

  {
    // Plain SQLite examines the file before the store opens it, so the store cannot replace a
    // broken file unnoticed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "settings.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  eng::Log log;
  eng::LogCapture capture(log);
  auto s = OpenOk(dir.path(), log);
  // A silent open shows that the killed store was not reported as unusable.
  EXPECT_TRUE(capture.lines().empty());
  for (int i = 0; i <= last; ++i) ASSERT_EQ(s->GetInt("k" + std::to_string(i), -1), i) << i;
  // At least, not equal: with 150 as the last report, Coins must be 75.0 or more, since the child
  // may have stored 75.5 for 151 and died before reporting it.
  EXPECT_GE(s->GetFloat("Coins"), last * 0.5);
  EXPECT_GE(std::stoi(s->GetString("last")), last);
}

// Builds a real store, then damages one of its b-tree pages.
std::string DamagedDatabase(const fs::path& scratch) {
  {
    eng::Log log;
    auto s = OpenOk(scratch, log);
    // 2000 values of 40 characters come to 80,000 bytes, enough to pass the size check of 16,384
    // below.
    for (int i = 0; i < 2000; ++i) s->SetString("key" + std::to_string(i), std::string(40, 'v'));
  }  // closing checkpoints everything into the main file
  std::string bytes = ReadAll(scratch / "settings.db");
  EXPECT_GT(bytes.size(), 4096u * 4);
  // Overwrites bytes 8192 to 12287 and leaves the start of the file alone, so it still has a valid
  // SQLite header.
  for (std::size_t i = 4096 * 2; i < 4096 * 3; ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}

// A sound SQLite file with a foreign table: being readable is not enough to be accepted as a
// settings store.
std::string OtherSchemaDatabase(const fs::path& scratch) {
  const fs::path p = scratch / "other.db";
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadAll(p);
}

TEST(SqliteSettings, UnusableFileIsMovedAsideIntactAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> bytes;
  };
  const Case cases[] = {
      {"garbage", [](const fs::path&) {
         // The fixed seed gives the same bytes on each run, so a failure can be repeated.
         std::string g(8192, '\0');
         std::mt19937 rng(7);
         for (char& c : g) c = static_cast<char>(rng());
         return g;
       }},
      {"short text", [](const fs::path&) { return std::string("not a database\n"); }},
      {"damaged page", DamagedDatabase},
      {"other schema", OtherSchemaDatabase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsDir dir;
    // Kept apart from dir so that files left by building the bad database do not mix with those
    // counted below.
    SettingsDir scratch;
    const std::string bad = c.bytes(scratch.path());
    const fs::path file = dir.path() / "settings.db";
    WriteAll(file, bad);

    eng::Log log;
    eng::LogCapture capture(log);
    {
      auto s = OpenOk(dir.path(), log);
      ASSERT_TRUE(s);
      s->SetInt("Level", 2);
    }
    const auto moved = CorruptCopies(dir.path());
    ASSERT_EQ(moved.size(), 1u);
    // Compares inside EXPECT_TRUE so that a failure does not print the binary content.
    EXPECT_TRUE(ReadAll(moved[0]) == bad) << "the moved file was changed";
    // One line must tell the whole event, naming both the original path and the new one.
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& line = capture.lines()[0];
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(moved[0].string()), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;

    // The replacement must itself be accepted: it keeps its value and adds no second set-aside
    // copy.
    auto again = OpenOk(dir.path(), log);
    EXPECT_EQ(again->GetInt("Level"), 2);
    EXPECT_EQ(CorruptCopies(dir.path()).size(), 1u);  // the fresh store is fine
  }
}

TEST(SqliteSettings, FolderOrFileThatCannotBeUsedFailsWithAReason) {
  SettingsDir dir;
  eng::Log log;
  std::string error;

  const fs::path notAFolder = dir.path() / "plain-file";
  WriteAll(notAFolder, "x");
  EXPECT_EQ(eng::SqliteSettings::Open(notAFolder, log, &error), nullptr);
  EXPECT_NE(error.find(notAFolder.string()), std::string::npos) << error;

  // A folder where the file should be cannot be opened; it is not moved aside.
  const fs::path blocked = dir.path() / "blocked";
  fs::create_directories(blocked / "settings.db");
  // Cleared so that the first failure's text cannot satisfy the next check.
  error.clear();
  EXPECT_EQ(eng::SqliteSettings::Open(blocked, log, &error), nullptr);
  EXPECT_NE(error.find("settings.db"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(blocked / "settings.db"));
  EXPECT_TRUE(CorruptCopies(blocked).empty());
}

TEST(SqliteSettings, DefaultDataDirFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate what getenv returned; afterwards the old pointers serve
  // just to tell whether the variable was set.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = oldHome ? oldHome : "";

  ::setenv("HOME", "/home/ana", 1);
  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(eng::DefaultDataDir(), fs::path("/data/xdg/dravolk-slots"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  // A relative XDG value is passed over and the path under HOME is used, the same as when the
  // variable is unset.
  EXPECT_EQ(eng::DefaultDataDir(), fs::path("/home/ana/.local/share/dravolk-slots"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(eng::DefaultDataDir(), fs::path("/home/ana/.local/share/dravolk-slots"));

  // XDG_DATA_HOME is already unset here, so it needs no else branch, while HOME does.
  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
}

}  // namespace
