// The profile's persistent part: first-run values, the save and load orders,
// the true/false and point-in-time encodings, and the reminder.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "platform/notifications/notifications.hpp"
#include "profile/reminder.hpp"
#include "profile/ticks.hpp"
#include "profile/user_data.hpp"

namespace slots {
namespace {

constexpr int kFirstBonusGame = 1;
constexpr int kLastBonusGame = 5;
constexpr int kLowestFrequency = 0;   // MostCommon
constexpr int kHighestFrequency = 3;  // Rare

// A saved symbol frequency is written back into the symbol table by the
// boosts; keep it a frequency the table knows.
int CheckedFrequency(eng::Log& log, std::string_view key, int stored) {
  // Both ends are included: a stored 7 becomes 3 and a -1 becomes 0, each with a warning, while 0
  // to 3 pass through silently.
  const int kept = std::clamp(stored, kLowestFrequency, kHighestFrequency);
  if (kept != stored)
    log.Warning("Stored " + std::string(key) + " " + std::to_string(stored) + " is not a symbol frequency (0..3); using " +
                std::to_string(kept));
  return kept;
}

// The UTC instant of a stored point in time; now when it holds none.
eng::DateTime StoredInstant(std::string_view text, const eng::LocalClock& clock) {
  // Both steps have to succeed, the text parsing and the parsed value decoding to UTC; if either
  // fails, control falls through to the current instant.
  if (auto v = ParseTimeText(text))
    if (auto utc = DecodeTimeUtc(*v)) return *utc;
  return clock.UtcNow();
}

}  // namespace

// One transaction with the opening ledger row: "Coins" marks a used store,
// so it never lands without the rest.
void UserData::WriteFirstRunValues() {
  auto& s = settings();
  eng::SettingsTransaction tx(s);
  s.SetFloat("Coins", kFirstRunCoins);
  s.SetInt("BonusGame", kFirstRunBonusGame);
  s.SetInt("Level", 1);
  s.SetFloat("Experience", 0);
  s.SetFloat("LastLevelExperience", 0);
  s.SetFloat("ExperienceToLevel", 1000);
  s.SetInt("InterstitialCounter", 0);
  s.SetInt("ReviewCounter", 1);
  // Amount and balance are both the full starting 1000, so the ledger sums to the stored "Coins"
  // from its first row on.
  eng::LedgerRow opening;
  opening.kind = eng::kOpeningKind;
  opening.amount = kFirstRunCoins;
  opening.balance = kFirstRunCoins;
  s.ledger().Append(opening);
  if (tx.Commit()) return;
  // The store takes nothing: the first run goes on in memory and is written
  // with the first save that succeeds.
  firstRunUnsaved_ = true;
  NoteStoreResult(false);
}

// The same starting values as WriteFirstRunValues, set directly in the fields, so that a first run
// can go on without reading them back from the store. The opening row waits in unsaved_ until
// EndStoreBatch commits it.
void UserData::TakeFirstRunValues() {
  coins = kFirstRunCoins;
  bonusGame = kFirstRunBonusGame;
  level = 1;
  experience = 0;
  lastLevelExperience = 0;
  experienceToLevel = 1000;
  interstitialCounter = 0;
  eng::LedgerRow opening;
  opening.kind = eng::kOpeningKind;
  opening.amount = kFirstRunCoins;
  opening.balance = kFirstRunCoins;
  // Placed at the front because EndStoreBatch appends unsaved_ in order: the opening row has to
  // come before any coin movement already waiting, or the running balances would not follow from
  // it.
  unsaved_.insert(unsaved_.begin(), opening);
}

// One transaction, with any coin movements the store has not taken yet.
void UserData::SavePrefs() {
  auto& s = settings();
  BeginStoreBatch();
  s.SetFloat("Coins", coins);
  s.SetFloat("CurrentBet", currentBet);
  s.SetInt("BonusGame", bonusGame);
  s.SetInt("TripleXBr", TripleXBr);
  s.SetInt("JokerBr", jokerBr);
  s.SetInt("Level", level);
  s.SetInt("InterstitialCounter", interstitialCounter);
  s.SetInt("interstitialBonusCounter", interstitialBonusCounter);
  SetBoolPrefs("FreeBonusActive", freeBonusActive);
  SetBoolPrefs("DoubleWinPayout", doubleWinPayout);
  s.SetFloat("DoubleWinPayoutTimer", doubleWinPayoutTimer);
  SetBoolPrefs("IsMoreBonus", isMoreBonus);
  SetBoolPrefs("TripleWinPayout", tripleWinPayout);
  s.SetFloat("TripleWinPayoutTimer", tripleWinPayoutTimer);
  SetBoolPrefs("IsTripleX", IsTripleX);
  s.SetInt("TempBonusFrequency", tempBonusFrequency);
  s.SetFloat("MoreBonusTimer", moreBonusTimer);
  SetBoolPrefs("IsMoreScatter", isMoreScatter);
  s.SetInt("TempScatterFrequency", tempScatterFrequency);
  s.SetFloat("MoreScatterTimer", moreScatterTimer);
  // The commit happens only when the outermost batch closes. Called inside an open batch, as
  // StepStoreRetry does, this returns true as soon as the nesting count drops, and the outer
  // EndStoreBatch gives the store's real answer.
  const bool ok = EndStoreBatch();
  s.Save();
  log().Write(ok ? "User prefs saved" : "User prefs not saved: the store did not take them");
}

// Fills the fields from the store, correcting unusable values on the way instead of failing. Level
// and the experience fields are not read here, nor is the time of the last free bonus, which goes
// through GetTimePrefs.
void UserData::LoadPrefs() {
  auto& s = settings();
  constexpr double kBig = std::numeric_limits<double>::max();
  coins = StoredNumber("Coins", firstRunUnsaved_ ? kFirstRunCoins : kFirstRunCoins, -kBig, kBig);
  // Taken unchecked, because the size of the bet table is not known here; BetIndex limits it on
  // reading and KeepBetWithin writes the limited index back.
  currentBet = static_cast<float>(s.GetFloat("CurrentBet"));
  bonusGame = s.GetInt("BonusGame");
  // An index outside the rotation is replaced, not moved to the nearest end: both 0 and 9 give 4.
  if (bonusGame < kFirstBonusGame || bonusGame > kLastBonusGame) {
    log().Warning("Stored BonusGame " + std::to_string(bonusGame) + " is not a bonus game (1..5); using " +
                  std::to_string(kFirstRunBonusGame));
    bonusGame = kFirstRunBonusGame;
  }
  TripleXBr = s.GetInt("TripleXBr");
  interstitialCounter = s.GetInt("InterstitialCounter");
  interstitialBonusCounter = s.GetInt("interstitialBonusCounter");
  freeBonusActive = GetBoolPrefs("FreeBonusActive");
  // The upper bound is the boost's full length, so a stored 900 comes back as 300 and a boost
  // cannot outlast its normal run after a load.
  doubleWinPayoutTimer = StoredNumber("DoubleWinPayoutTimer", 0, 0, kDoublePayoutSeconds);
  doubleWinPayout = GetBoolPrefs("DoubleWinPayout");
  isMoreBonus = GetBoolPrefs("IsMoreBonus");
  tripleWinPayoutTimer = StoredNumber("TripleWinPayoutTimer", 0, 0, kTriplePayoutSeconds);
  tripleWinPayout = GetBoolPrefs("TripleWinPayout");
  tempBonusFrequency = CheckedFrequency(log(), "TempBonusFrequency", s.GetInt("TempBonusFrequency"));
  moreBonusTimer = StoredNumber("MoreBonusTimer", 0, 0, kFrequencyBoostSeconds);
  isMoreScatter = GetBoolPrefs("IsMoreScatter");
  IsTripleX = GetBoolPrefs("IsTripleX");
  jokerBr = s.GetInt("JokerBr");
  tempScatterFrequency = CheckedFrequency(log(), "TempScatterFrequency", s.GetInt("TempScatterFrequency"));
  moreScatterTimer = StoredNumber("MoreScatterTimer", 0, 0, kFrequencyBoostSeconds);
  // Has to follow the last StoredNumber call above, so that the bad values found during this load
  // are put aside together and told in one notice.
  KeepBadValuesAside();
  log().Write("User prefs loaded");
}

namespace {

// A stored text as the log quotes it: at most 200 characters.
std::string Quoted(const std::string& text) {
  constexpr size_t kMax = 200;
  return "\"" + (text.size() > kMax ? text.substr(0, kMax) + "..." : text) + "\"";
}

// Reads a number saved as text. Trailing spaces and tabs are tolerated, so "1500 " gives 1500, but
// "12abc" is refused because strtod stops at the "a". Texts such as "inf", "nan" or "1e999"
// convert to something that is not finite and are refused too.
std::optional<double> NumberInText(const std::string& text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// The set insertion succeeds only the first time a key is seen, which is what limits the log to
// one line. Callers add "#type" to the key for type remarks, so that such a remark does not
// silence a later range warning for the same setting.
void UserData::LogCorrectionOnce(std::string_view key, const std::string& line) {
  if (corrected_.insert(std::string(key)).second) log().Warning(line);
}

// Works in two stages: the stored value becomes a double whatever its type, then it is clamped. An
// integer 400 under "DoubleWinPayoutTimer" is logged as an integer, then clamped to 300 and logged
// again as out of range. `wantInt` only decides which type is remarked on; the result is not
// rounded.
double UserData::StoredNumber(std::string_view key, double absent, double lo, double hi, bool wantInt) {
  const std::optional<eng::SettingValue> v = settings().GetValue(key);
  // A missing key is normal and not logged; `absent` is returned as given, without the clamp.
  if (!v) return absent;
  const std::string name(key);
  double n = 0;
  if (const double* d = std::get_if<double>(&*v)) {
    if (!std::isfinite(*d)) {
      LogCorrectionOnce(key, "Stored " + name + " " + eng::FormatNumber(*d) + " is not a finite number; it is kept aside and " +
                                 name + " starts again from " + eng::FormatNumber(absent));
      // The original value is held here until KeepBadValuesAside writes it out, since the next
      // save replaces it under its own key.
      badValues_[name] = *v;
      return absent;
    }
    n = *d;
    if (wantInt) LogCorrectionOnce(std::string(key) + "#type", "Stored " + name + " is a float (" + eng::FormatNumber(n) + "); read as its number");
  } else if (const int* i = std::get_if<int>(&*v)) {
    n = *i;
    if (!wantInt) LogCorrectionOnce(std::string(key) + "#type", "Stored " + name + " is an integer (" + std::to_string(*i) + "); read as its number");
  } else {
    const std::string& text = std::get<std::string>(*v);
    const std::optional<double> parsed = NumberInText(text);
    if (!parsed) {
      LogCorrectionOnce(key, "Stored " + name + " " + Quoted(text) + " is not a number; it is kept aside and " + name +
                                 " starts again from " + eng::FormatNumber(absent));
      badValues_[name] = *v;
      return absent;
    }
    n = *parsed;
    LogCorrectionOnce(std::string(key) + "#type", "Stored " + name + " is a text " + Quoted(text) + "; read as " + eng::FormatNumber(n));
  }
  // Neither NaN nor infinity gets this far, so the clamp always has an ordered value. For a timer,
  // -0.02 becomes 0 silently, while -3 becomes 0 with a warning.
  const double kept = std::clamp(n, lo, hi);
  // A boost timer run down a frame past 0 is no fault.
  if (kept != n && !(lo == 0 && n < 0 && n > -1))
    LogCorrectionOnce(key, "Stored " + name + " " + eng::FormatNumber(n) + " is outside " + eng::FormatNumber(lo) + ".." +
                               eng::FormatNumber(hi) + "; using " + eng::FormatNumber(kept));
  return kept;
}

// Hands the collected values to the settings to be kept, then tells both the log and the player.
// An empty `where` means they could not be written, and both messages change to suit.
void UserData::KeepBadValuesAside() {
  if (badValues_.empty()) return;
  const std::string where = settings().KeepAside(badValues_);
  std::string keys;
  for (const auto& [k, v] : badValues_) {
    if (!keys.empty()) keys += ", ";
    keys += k;
  }
  log().Warning("UserData: stored values that cannot be used (" + keys + ") were kept in " +
                (where.empty() ? std::string("no file (it could not be written)") : where));
  const std::string text = "Some saved values could not be read (" + keys + ")" +
                           (where.empty() ? std::string() : " and were kept in " + where) + "; they start again.";
  // Appended on a new line, so an earlier notice the player has not closed yet is not lost.
  storeNotice = storeNotice.empty() ? text : storeNotice + "\n" + text;
  // Emptied even when the file could not be written, so a later call reports only newly found
  // values.
  badValues_.clear();
}

void UserData::SetBoolPrefs(std::string_view key, bool value) { settings().SetInt(key, value ? 1 : 0); }

// Only a stored 1 counts as true; any other integer, such as 2, reads as false.
bool UserData::GetBoolPrefs(std::string_view key) const { return settings().GetInt(key) == 1; }

// `lastFreeBonus` takes the encoded text whatever the key is, so it mirrors the last time written
// or read here, not necessarily the free bonus.
void UserData::SetTimePrefs(std::string_view key, const eng::DateTime& time) {
  lastFreeBonus = EncodeTimeText(time, engine().clock());
  settings().SetString(key, lastFreeBonus);
}

// Reading can also write: a missing or undecodable time is replaced by the present one and stored,
// so the next read finds the same starting point instead of a new "now". The result is local time.
eng::DateTime UserData::GetTimePrefs(std::string_view key) {
  eng::LocalClock& clock = engine().clock();
  lastFreeBonus = settings().GetString(key);
  std::optional<eng::DateTime> decoded;
  if (!lastFreeBonus.empty()) {
    decoded = DecodeTimeText(lastFreeBonus, clock);
    if (!decoded)
      log().Warning("Stored " + std::string(key) + " \"" + lastFreeBonus +
                    "\" is not a point in time; starting it again from now");
  }
  if (!decoded) {
    // The instant itself, so a repeated daylight-saving hour cannot shift it.
    const eng::DateTime nowUtc = clock.UtcNow();
    lastFreeBonus = EncodeTimeText(nowUtc, clock);
    settings().SetString(key, lastFreeBonus);
    decoded = clock.ToLocal(nowUtc);
  }
  // The UTC instant is decoded from the text again, not converted back from the local time, which
  // is ambiguous in a repeated daylight-saving hour. Other keys leave the remembered free-bonus
  // instant alone.
  if (key == "LastFreeBonus") RememberLastFreeBonus(StoredInstant(lastFreeBonus, clock), *decoded);
  return *decoded;
}

// Without a service this logs a warning and returns, so callers need no check of their own.
void UserData::SetNotification() {
  eng::Notifications* service = notifications;
  if (!service) {
    log().Warning("No notification service: the reminder is not scheduled");
    return;
  }
  ScheduleReminder(*service, notificationPeriod);
  log().Write("Notification set");
}

}  // namespace slots
