// The store as the game meets it at start: a corrupt file moved aside and
// told in slots.log and on screen, a newer store left as it is, one game per
// data folder, and the recall read without a lock.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "app/game_session.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "profile/user_data.hpp"
#include "support/run_slots.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

using Result = testing_support::CommandResult;
using testing_support::RunSlots;
using testing_support::ReadFile;

// A store with some content, closed (so all of it is in the main file).
std::string RealStore(const fs::path& scratch) {
  {
    // Declared before the store so that it is destroyed after it; the inner block ends both before
    // the file is read.
    eng::Log log;
    std::string error;
    auto s = eng::SqliteSettings::Open(scratch, log, &error);
    EXPECT_TRUE(s) << error;
    eng::SettingsTransaction tx(*s);
    // 1500 values of 40 bytes come to 60 000 bytes, which puts the page damaged below (bytes 8192
    // to 12287) well inside the file.
    for (int i = 0; i < 1500; ++i) s->SetString("key" + std::to_string(i), std::string(40, 'v'));
    EXPECT_TRUE(tx.Commit());
  }
  return ReadFile(scratch / "settings.db");
}

// The pointer is good only while the session lives; the tests check it for null before they use
// it.
slots::UserData* Profile(slots::Session& s) { return s.engine->FindObjectOfType<slots::UserData>(); }

TEST(StoreAtStart, ACorruptStoreIsMovedAsideToldInTheLogFileAndOnScreen) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
  };
  // Three kinds of damage: SQLite's 100-byte file header overwritten; the header left whole but
  // 4096 bytes further in spoiled, so that reading the header alone would not show it; and the
  // file cut at half its size plus 100, which falls inside a page and not on a page boundary.
  const Case cases[] = {
      {"garbage header", [](std::string b) { for (size_t i = 0; i < 100; ++i) b[i] = static_cast<char>(i * 31 + 7); return b; }},
      {"damaged page", [](std::string b) { for (size_t i = 4096 * 2; i < 4096 * 3; ++i) b[i] = static_cast<char>(i * 7); return b; }},
      {"truncated file", [](std::string b) { return b.substr(0, b.size() / 2 + 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is made in one folder and only its main file is copied to the other, so the game
    // meets the bad file with no -wal or -shm beside it.
    testing_support::TempDir scratch("dravolk-store-src"), dir("dravolk-store-bad");
    const std::string bad = c.damage(RealStore(scratch.path()));
    WriteFile(dir.path() / "settings.db", bad);

    slots::SessionOptions o;
    o.dataDir = dir.path();
    o.seed = 1;
    std::string error;
    {
      // The session lives in this block only, so it has shut down before the log and the folder
      // are looked at.
      auto session = slots::OpenSession(o, &error);
      ASSERT_TRUE(session) << error;
      slots::UserData* u = Profile(*session);
      ASSERT_NE(u, nullptr);
      EXPECT_NE(u->storeNotice.find("settings.db.corrupt-"), std::string::npos) << u->storeNotice;
      // Nothing is carried over from the bad file: the player starts with a new player's coins.
      EXPECT_EQ(u->coins, slots::UserData::kFirstRunCoins);
    }
    const std::string log = ReadFile(dir.path() / "slots.log");
    EXPECT_NE(log.find("is not a usable settings store"), std::string::npos) << log;
    int copies = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      // The write-ahead and shared-memory companions may be set aside under the same prefix, so
      // they are left out of the count.
      if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        ++copies;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binary files on a failure.
        EXPECT_TRUE(ReadFile(e.path()) == bad) << "the set-aside file was changed";
        EXPECT_NE(log.find(e.path().string()), std::string::npos);
      }
    }
    EXPECT_EQ(copies, 1);
  }
}

TEST(StoreAtStart, ANewerStoreIsPlayedReadOnlyAndLeftAsItWas) {
  testing_support::TempDir dir("dravolk-store-newer");
  {
    eng::Log log;
    std::string error;
    auto s = eng::SqliteSettings::Open(dir.path(), log, &error);
    ASSERT_TRUE(s) << error;
    s->SetFloat("Coins", 777);
    s->SetInt("Level", 4);
  }
  // The game itself plays on the store once before its version is raised, so the later run meets a
  // store the game has already used.
  ASSERT_EQ(RunSlots("play --headless --seconds 0.1 --data-dir " + dir.path().string()).code, 0);
  {
    // A later version marks the file as its own and adds a table.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "settings.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE trophies(id INTEGER PRIMARY KEY); PRAGMA user_version = 5", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Closed before the bytes are read, so the new table and version are already in the file that
    // serves as the reference.
    sqlite3_close(db);
  }
  const std::string before = ReadFile(dir.path() / "settings.db");

  // Twenty seconds of autospin would normally change coins and add plays, so equal bytes
  // afterwards show that none of it reached the file.
  const Result r = RunSlots("play --headless --autospin --seconds 20 --data-dir " + dir.path().string());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(ReadFile(dir.path() / "settings.db") == before) << "the newer store was written";
  const std::string log = ReadFile(dir.path() / "slots.log");
  EXPECT_NE(log.find("written by a newer version of the game (schema version 5"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
}

TEST(StoreAtStart, OneGamePerDataFolderWhileTheRecallReadsWithoutALock) {
  testing_support::TempDir dir("dravolk-store-lock");
  // Leaves finished plays in the store for the recall below; the order check needs at least two of
  // them.
  ASSERT_EQ(RunSlots("play --headless --autospin --seconds 30 --data-dir " + dir.path().string()).code, 0);

  slots::SessionOptions o;
  o.dataDir = dir.path();
  std::string error;
  // This process holds the data folder while the commands below run as processes of their own,
  // until first.reset().
  auto first = slots::OpenSession(o, &error);
  ASSERT_TRUE(first) << error;

  const Result second = RunSlots("play --headless --seconds 1 --data-dir " + dir.path().string());
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.out, "slots: another game is running on the data folder " + dir.path().string() + "\n");

  const Result history = RunSlots("history --json --data-dir " + dir.path().string());
  ASSERT_EQ(history.code, 0) << history.out;
  // With exceptions off, bad text parses to a discarded value, so the next assertion fails and
  // prints the output instead of the test ending in a throw.
  const nlohmann::json plays = nlohmann::json::parse(history.out, nullptr, false);
  ASSERT_TRUE(plays.is_array()) << history.out;
  ASSERT_FALSE(plays.empty());
  EXPECT_LE(plays.size(), 10u);
  // Ids fall from the first entry to the last: the newest play is listed first.
  EXPECT_GT(plays[0]["id"].get<int>(), plays[plays.size() - 1]["id"].get<int>());
  EXPECT_EQ(plays[0]["play"]["face"].size(), 20u);
  const Result text = RunSlots("history --data-dir " + dir.path().string());
  EXPECT_NE(text.out.find("stake 40"), std::string::npos) << text.out;

  // Ending the session gives the folder up, and the same kind of start that was refused above now
  // succeeds.
  first.reset();
  EXPECT_EQ(RunSlots("play --headless --seconds 0.1 --data-dir " + dir.path().string()).code, 0);
}

}  // namespace

#include "app/autospin.hpp"
#include "platform/backend/headless/headless_runner.hpp"

namespace {

TEST(StoreAtStart, AStoreThatFillsUpMidGameLosesNothingOnceThereIsRoomAgain) {
  testing_support::TempDir dir("dravolk-store-full");
  slots::SessionOptions o;
  o.dataDir = dir.path();
  o.seed = 3;
  std::string error;
  auto session = slots::OpenSession(o, &error);
  ASSERT_TRUE(session) << error;
  eng::Engine& e = *session->engine;
  // The cast is unchecked: it relies on a session with a data folder keeping its settings in
  // SQLite.
  auto& store = static_cast<eng::SqliteSettings&>(e.settings());
  slots::UserData* u = Profile(*session);
  ASSERT_NE(u, nullptr);
  eng::HeadlessRunner run(e);
  // Seconds here are the engine's own time, which moves on with the frames run, so the loop takes
  // one autospin step per frame and does not wait on the wall clock.
  auto play = [&](double seconds) {
    const double end = e.time().time + seconds;
    while (e.time().time < end) {
      slots::AutospinStep(e);
      run.RunFrames(1);
    }
  };
  play(3);
  // Capping the file at its present page count stops it growing. Pages with room left can still
  // take writes, so the failure comes some spins later, and RunUntil gives it up to 600 seconds.
  store.SetPageLimit(std::stoi(store.Pragma("page_count")));
  ASSERT_TRUE(run.RunUntil([&] {
    slots::AutospinStep(e);
    return u->storeFailing();
  }, 600)) << "the store never filled";
  const double coinsAtFailure = u->coins;
  play(8);  // the game goes on in memory
  EXPECT_NE(u->storeNotice.find("cannot be saved"), std::string::npos);
  // A changed balance shows that spins were still played and settled while nothing could be saved.
  EXPECT_NE(u->coins, coinsAtFailure);

  // 0 lifts the cap; the seconds played next give the game the chance to save what it held in
  // memory.
  store.SetPageLimit(0);
  play(6);
  EXPECT_FALSE(u->storeFailing());
  const auto rows = store.ledger().Rows();
  // An empty string means that no break was found in the chain of rows. With the last balance and
  // the stored Coins both equal to the coins in memory, the time without room has left no gap. The
  // session is still open here, so none of this depends on a save at exit.
  EXPECT_EQ(eng::CheckLedgerChain(rows), "");
  EXPECT_EQ(rows.back().balance, u->coins);
  EXPECT_EQ(store.GetFloat("Coins"), u->coins);
}

}  // namespace
