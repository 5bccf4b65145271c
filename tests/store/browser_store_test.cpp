// The browser build's store (localStorage-shaped): what it writes, what it
// reads back after a reload, and what it does with entries it cannot read,
// a full storage and a tab closed part-way through a transaction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/ledger_row.hpp"
#include "platform/backend/web/shared/browser_settings.hpp"
#include "platform/engine/log.hpp"

using eng::web::BrowserSettings;
using eng::web::MemoryArea;

namespace {

// Runs the store over a MemoryArea, a map of text entries that outlives it, so that opening
// another store on the same area stands for a page reload. StartAGame leaves Coins at 996 with two
// ledger rows and play 1; PlayASpin moves that to 1012, four rows and play 2 in one transaction,
// so many tests need only tell these two states apart. In between they edit entries directly,
// limit the area's size or make its writes fail, then check the getters, the ledger chain and the
// raw entries.
const std::string P = eng::web::kAreaPrefix;

using testing_support::Row;

bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// A game of 1000 coins with one spin in its ledger: the state a transaction starts from.
void StartAGame(MemoryArea& area, eng::Log& log) {
  auto s = BrowserSettings::Open(area, log);
  eng::SettingsTransaction tx(*s);
  s->SetFloat("Coins", 996);
  s->ledger().Append(Row(eng::kOpeningKind, 1000, 1000));
  s->ledger().Append(Row("stake", -4, 996, 1));
  s->ledger().PutPlay({1, "spin 1", true});
  ASSERT_TRUE(tx.Commit());
}

// One spin's batch as the profile writes it: stake, win, balance, play, level.
bool PlayASpin(eng::Settings& s) {
  eng::SettingsTransaction tx(s);
  s.ledger().Append(Row("stake", -4, 992, 2));
  s.ledger().Append(Row("line win", 20, 1012, 2));
  s.SetFloat("Coins", 1012);
  s.SetInt("Level", 2);
  s.ledger().PutPlay({2, "spin 2", true});
  // Play 1 goes and play 2 stays, so one play is stored both before and after the spin.
  s.ledger().PrunePlays(1);
  return tx.Commit();
}

}  // namespace

TEST(BrowserStore, EveryValueComesBackAfterAReloadWithItsTypeAndExactly) {
  MemoryArea area;
  eng::Log log;
  // 0.1 has no exact binary form, so it comes back equal only if enough digits are stored; 17
  // significant ones are enough for a double.
  const double tenth = 0.1;
  const std::string text = "Ünïcode\ttab\nline|pipe:colon";
  {
    auto s = BrowserSettings::Open(area, log);
    s->SetInt("IsDoubleX", 1);
    s->SetInt("Min", std::numeric_limits<int>::min());
    s->SetFloat("Coins", 1234.5);
    s->SetFloat("Experience", tenth);
    s->SetFloat("Nan", std::nan(""));
    s->SetString("playerName", text);
    s->SetString("LastFreeBonus", "638400000000000000");  // the stored tick encoding
    // An empty value must stay different from an absent key, which HasKey tells apart below.
    s->SetString("Empty", "");
    s->ledger().Append(Row(eng::kOpeningKind, 1000, 1000));
    s->ledger().Append(Row("stake", -tenth, 1000 - tenth, 7));
    s->ledger().PutPlay({7, "reels|1,2,3\tsettled", true});
  }
  // The same keys as the desktop store, one entry each, readable by eye.
  EXPECT_EQ(area.entries().at(P + "s:Coins"), "f:1234.5");
  EXPECT_EQ(area.entries().at(P + "s:IsDoubleX"), "i:1");
  EXPECT_EQ(area.entries().at(P + "s:LastFreeBonus"), "s:638400000000000000");
  // Amount, balance, play and kind, parted by tabs; both fractions carry 17 significant digits.
  EXPECT_EQ(area.entries().at(P + "l:2"), "-0.10000000000000001\t999.89999999999998\t7\tstake");
  EXPECT_EQ(area.entries().count(P + "journal"), 0u);

  auto s = BrowserSettings::Open(area, log);
  EXPECT_EQ(s->openNotice(), "");
  EXPECT_EQ(s->GetValue("IsDoubleX"), eng::SettingValue(1));
  EXPECT_EQ(s->GetInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(s->GetFloat("Coins"), 1234.5);
  EXPECT_EQ(s->GetFloat("Experience"), tenth);
  EXPECT_TRUE(std::isnan(s->GetFloat("Nan")));
  EXPECT_EQ(s->GetInt("Coins"), 0);  // another type's getter gives the default, as on desktop
  EXPECT_EQ(s->GetString("playerName"), text);
  EXPECT_TRUE(s->HasKey("Empty"));
  EXPECT_FALSE(s->HasKey("Absent"));
  const auto rows = s->ledger().Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(eng::CheckLedgerChain(rows), "");
  EXPECT_EQ(rows[1].play, 7);
  EXPECT_EQ(s->ledger().RecentPlays(1).at(0).data, "reels|1,2,3\tsettled");
  EXPECT_TRUE(s->ledger().RecentPlays(1).at(0).settled);
  // New rows go on after the stored ones.
  EXPECT_EQ(s->ledger().Append(Row("gift", 1, 1000 - tenth + 1)), 3);
}

TEST(BrowserStore, AnUnreadableEntryIsKeptAsideToldAndTheRestIsRead) {
  // The entries fail in different ways, among them an unknown type letter, a number past the int
  // range, text after a number, a space before one, a row one field short, a row number or balance
  // that is no number, a journal whose record claims 5 characters and holds 3, and a version that
  // is no number.
  struct Case {
    const char* entry;
    const char* value;
  } cases[] = {
      {"s:Coins", "x:12"},          {"s:Level", "i:99999999999"}, {"s:Experience", "f:12abc"},
      {"s:Level", "i: 3"},          {"l:2", "-4\t996\tstake"},    {"l:two", "-4\t996\t1\tstake"},
      {"l:2", "-4\tlots\t1\tstake"}, {"p:1", "2\tdata"},          {"journal", "J1;S5:abc"},
      {"version", "one"},
  };
  for (const auto& c : cases) {
    MemoryArea area;
    eng::Log log;
    eng::LogCapture capture(log);
    StartAGame(area, log);
    area.entries()[P + "s:Other"] = "i:5";
    area.entries()[P + c.entry] = c.value;
    auto s = BrowserSettings::Open(area, log);
    // A version entry is there after the open as well; the others are gone from their own key and
    // live on only under a "bad:" one.
    EXPECT_EQ(area.entries().count(P + c.entry), std::string(c.entry) == "version" ? 1u : 0u) << c.entry;
    bool kept = false;
    for (const auto& [k, v] : area.entries()) kept |= k.find(P + "bad:") == 0 && v == c.value;
    EXPECT_TRUE(kept) << c.entry << " was not kept aside";
    EXPECT_TRUE(Mentions(capture.lines(), "\"" + std::string(c.entry) + "\" is not readable")) << c.entry;
    EXPECT_NE(s->openNotice(), "") << c.entry;
    EXPECT_TRUE(s->writable()) << c.entry;
    EXPECT_EQ(s->GetInt("Other"), 5) << c.entry;
  }
}

TEST(BrowserStore, AStoreFromANewerVersionIsReadButNeverWritten) {
  MemoryArea area;
  eng::Log log;
  StartAGame(area, log);
  area.entries()[P + "version"] = "2";
  // Copied before the open, so the last comparison also catches anything that opening alone would
  // write.
  const auto before = area.entries();
  auto s = BrowserSettings::Open(area, log);
  EXPECT_EQ(s->GetFloat("Coins"), 996);
  EXPECT_NE(s->openNotice().find("newer version"), std::string::npos);
  EXPECT_FALSE(s->writable());
  s->SetFloat("Coins", 5);
  EXPECT_EQ(s->GetFloat("Coins"), 996);
  EXPECT_FALSE(PlayASpin(*s));
  EXPECT_EQ(s->ledger().Count(), 2);
  EXPECT_EQ(area.entries(), before);
}

TEST(BrowserStore, AFullStorageFailsTheWriteKeepsWhatIsStoredAndTakesWritesAgainLater) {
  MemoryArea area;
  eng::Log log;
  StartAGame(area, log);
  auto s = BrowserSettings::Open(area, log);
  // Eight bytes are left and the name alone takes 36, so this write cannot fit.
  area.SetLimit(area.bytes() + 8);
  s->SetString("playerName", "a name far too long for what is left");
  EXPECT_FALSE(s->HasKey("playerName"));
  EXPECT_FALSE(s->writable());
  EXPECT_NE(s->writeProblem().find("full"), std::string::npos);
  EXPECT_FALSE(PlayASpin(*s));
  EXPECT_EQ(s->GetFloat("Coins"), 996);
  EXPECT_EQ(s->ledger().Count(), 2);
  EXPECT_EQ(s->ledger().Append(Row("gift", 10, 1006)), 0);  // alone, too
  EXPECT_EQ(s->ledger().Count(), 2);

  // 0 lifts the limit. The same store takes writes again without being reopened, and a write that
  // succeeds makes writable() true again.
  area.SetLimit(0);
  EXPECT_TRUE(PlayASpin(*s));
  EXPECT_TRUE(s->writable());
  auto again = BrowserSettings::Open(area, log);
  EXPECT_EQ(again->GetFloat("Coins"), 1012);
  EXPECT_EQ(eng::CheckLedgerChain(again->ledger().Rows()), "");
  EXPECT_EQ(again->ledger().Count(), 4);
}

// The page can be closed between any two of a transaction's writes; the
// next load then finds all of the spin or none of it, and later writes are
// never undone by finishing an old one.
TEST(BrowserStore, ASpinClosedPartWayThroughIsWhollyThereOrWhollyNotAfterTheReload) {
  for (long writes = 0; writes < 12; ++writes) {
    MemoryArea area;
    eng::Log log;
    StartAGame(area, log);
    {
      auto s = BrowserSettings::Open(area, log);
      // Set after the open, so that only the spin's own writes count towards the number let
      // through.
      area.FailAfter(writes);
      PlayASpin(*s);
    }
    area.FailAfter(-1);
    auto s = BrowserSettings::Open(area, log);
    const bool whole = s->GetFloat("Coins") == 1012;
    EXPECT_TRUE(whole || s->GetFloat("Coins") == 996) << writes;
    EXPECT_EQ(s->GetInt("Level"), whole ? 2 : 0) << writes;
    EXPECT_EQ(s->ledger().Count(), whole ? 4 : 2) << writes;
    EXPECT_EQ(s->ledger().LastPlayId(), whole ? 2 : 1) << writes;
    EXPECT_EQ(s->ledger().RecentPlays(5).size(), 1u) << writes;
    EXPECT_EQ(eng::CheckLedgerChain(s->ledger().Rows()), "") << writes;
    EXPECT_EQ(area.entries().count(P + "journal"), 0u) << writes;
    // Makes sure the sweep reaches a finished spin; otherwise a store that dropped the spin every
    // time would pass.
    if (writes == 11) {
      EXPECT_TRUE(whole);
    }
  }
  for (long writes = 1; writes < 8; ++writes) {
    MemoryArea area;
    eng::Log log;
    StartAGame(area, log);
    auto s = BrowserSettings::Open(area, log);
    area.FailAfter(writes);
    PlayASpin(*s);
    area.FailAfter(-1);
    // The same store lives on after the broken spin and writes once more. A journal left over from
    // that spin, if finished at the next open, would put 1012 back over this 7.
    s->SetFloat("Coins", 7);
    EXPECT_EQ(BrowserSettings::Open(area, log)->GetFloat("Coins"), 7) << writes;
  }
}

TEST(BrowserStore, JournalsReadBackAsWrittenAndBrokenOnesAreRefused) {
  // The pairs hold a colon in a key, a removal (nullopt) next to an empty value, which must stay
  // distinct, and a value that itself looks like journal records.
  const std::vector<eng::web::AreaWrite> writes{{"a", "1"}, {"b:c", std::nullopt}, {"d", ""}, {"e", "S9:x R1:"}};
  const std::string text = eng::web::EncodeJournal(writes);
  EXPECT_EQ(eng::web::DecodeJournal(text), writes);
  for (const char* bad : {"", "J2;", "J1;X1:a", "J1;S-1:a", "J1;S99:a", "J1;Sa:b", "J1;S1:a1:", "J1;S1:a"})
    EXPECT_FALSE(eng::web::DecodeJournal(bad)) << bad;
}

TEST(BrowserStore, KeptAsideValuesStayInTheStorage) {
  MemoryArea area;
  eng::Log log;
  auto s = BrowserSettings::Open(area, log);
  const std::string where = s->KeepAside({{"Coins", std::nan("")}, {"CurrentBet", 99}});
  ASSERT_NE(where, "");
  const auto kept = area.Keys(P + "kept:");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(where.find(kept[0].substr(P.size())), std::string::npos);
  // NaN is kept as quoted text, since JSON has no number for it.
  EXPECT_NE(area.entries().at(kept[0]).find("\"nan\""), std::string::npos);
}

// The same game open in two tabs: the later one takes it over, the earlier
// one stops writing, and the ledger stays one chain.
TEST(BrowserStore, ASecondTabTakesTheGameOverAndTheFirstStopsWriting) {
  MemoryArea area;
  eng::Log log;
  StartAGame(area, log);
  auto first = BrowserSettings::Open(area, log, "tab-1");
  first->SetInt("Level", 3);
  EXPECT_TRUE(first->writable());
  auto second = BrowserSettings::Open(area, log, "tab-2");
  EXPECT_EQ(second->GetInt("Level"), 3);
  EXPECT_TRUE(PlayASpin(*second));

  // The first store still holds 996 and two rows, so its spin would number its rows 3 and 4 again,
  // where the second tab's rows already are.
  EXPECT_FALSE(PlayASpin(*first));  // its own stale spin never lands
  first->SetFloat("Coins", 1);
  EXPECT_FALSE(first->writable());
  EXPECT_NE(first->writeProblem().find("another tab"), std::string::npos);
  EXPECT_EQ(first->ledger().Append(Row("gift", 1, 997)), 0);

  auto reloaded = BrowserSettings::Open(area, log, "tab-3");
  EXPECT_EQ(reloaded->GetFloat("Coins"), 1012);
  EXPECT_EQ(reloaded->ledger().Count(), 4);
  EXPECT_EQ(eng::CheckLedgerChain(reloaded->ledger().Rows()), "");
}
