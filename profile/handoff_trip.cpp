// The stored trip record and the profile's side of it: begun as the slot
// leaves, its result kept as the scene decides it, closed with its credit,
// and settled at the next start when a run ended in between.
#include "profile/handoff_trip.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "profile/find_profile.hpp"
#include "profile/handoff.hpp"
#include "profile/user_data.hpp"

namespace slots {
namespace {

constexpr const char* kGambleScene = "Blackjack";

struct TripScene {
  const char* scene;
  HandoffValue value;
};
// Two scenes share the Memory value, so the value alone does not tell which scene a trip went to.
// A scene missing here is refused when a record is decoded, and its result is not kept.
constexpr TripScene kTripScenes[] = {
    {"demo", HandoffValue::Wheel},          {"memorygame_qx", HandoffValue::Memory},
    {"demoDice", HandoffValue::Memory},     {"HorseRaceGame", HandoffValue::Bet},
    {kGambleScene, HandoffValue::Bet},
};

// Round-trips a double exactly.
std::string Exact(double v) {
  char buf[40];
  // 17 significant digits are enough to read back the same double, and the longest such text, sign
  // and exponent included, fits well inside the 40 bytes.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Empty fields are kept: "13|demo|0||closed" gives five fields with an empty fourth, and empty
// text gives one empty field. The views point into `text`, which must outlive them.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> out;
  size_t from = 0;
  while (true) {
    const size_t bar = text.find('|', from);
    out.push_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) return out;
    from = bar + 1;
  }
}

// The field is copied because strtod needs a terminating null. The end pointer must reach the end
// of the copy, so "500x" is refused; "nan" and "inf" do parse and are caught by the finite check.
std::optional<double> Amount(std::string_view field) {
  if (field.empty() || field.size() > 40) return std::nullopt;
  const std::string s(field);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

std::optional<int64_t> PlayId(std::string_view field) {
  // At most 18 digits keeps the largest value, 999999999999999999, inside int64_t, so the loop
  // below needs no overflow test.
  if (field.empty() || field.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 1) return std::nullopt;
  return v;
}

bool IsGamble(const TripRecord& r) { return r.scene == kGambleScene; }

std::string TripName(const TripRecord& r) {
  return "trip " + std::to_string(r.play) + " to \"" + r.scene + "\"";
}

}  // namespace

std::string EncodeTripRecord(const TripRecord& r) {
  // An undecided result becomes an empty field, which is different from "0", a result that was
  // decided and won nothing.
  return std::to_string(r.play) + "|" + r.scene + "|" + Exact(r.stake) + "|" + (r.result ? Exact(*r.result) : "") + "|" +
         (r.closed ? "closed" : "open");
}

std::optional<TripRecord> DecodeTripRecord(std::string_view text, std::string* why) {
  auto fail = [&](const std::string& what) -> std::optional<TripRecord> {
    if (why) *why = what;
    return std::nullopt;
  };
  const std::vector<std::string_view> f = Fields(text);
  if (f.size() != 5) return fail("it has " + std::to_string(f.size()) + " fields, not 5");
  TripRecord r;
  const std::optional<int64_t> play = PlayId(f[0]);
  if (!play) return fail("its trip id is not a whole number of at least 1");
  r.play = *play;
  if (!HandoffValueOfScene(f[1])) return fail("no trip goes to its scene");
  r.scene = std::string(f[1]);
  const std::optional<double> stake = Amount(f[2]);
  if (!stake) return fail("its stake is not an amount of coins");
  r.stake = *stake;
  // An empty field leaves `result` unset; settling depends on that to tell a refund or a replay
  // from a credit.
  if (!f[3].empty()) {
    r.result = Amount(f[3]);
    if (!r.result) return fail("its result is not an amount of coins");
  }
  if (f[4] == "closed") r.closed = true;
  else if (f[4] != "open") return fail("its state is neither open nor closed");
  return r;
}

std::optional<HandoffValue> HandoffValueOfScene(std::string_view scene) {
  for (const TripScene& t : kTripScenes)
    if (scene == t.scene) return t.value;
  return std::nullopt;
}

double& HandoffCoins(HandoffValue v) {
  switch (v) {
    case HandoffValue::Wheel: return WheelScore::coins;
    case HandoffValue::Memory: return MemoryScore::coins;
    case HandoffValue::Bet: break;
  }
  // Bet breaks out of the switch to here, so a value outside the enumerators also gets a valid
  // reference.
  return BetScore::coins;
}

void KeepTripResult(eng::Engine& engine) {
  if (UserData* u = FindProfile(engine)) u->KeepTripResult();
}

// --- the profile's side ---------------------------------------------------------------

int64_t UserData::BeginTrip(std::string_view scene, double stake) {
  // Only one record is held, so a trip still open is credited, refunded or closed before the new
  // one replaces it. The scene has to be one of kTripScenes, or the stored record will not decode
  // at the next start.
  SettleTripLeftOpen(false);
  TripRecord r;
  r.play = NextPlayId();
  r.scene = std::string(scene);
  r.stake = stake;
  trip = r;
  StoreTrip();
  return r.play;
}

void UserData::KeepTripResult() {
  if (!trip || trip->closed) return;
  const std::optional<HandoffValue> channel = HandoffValueOfScene(trip->scene);
  if (!channel) return;
  // The amount is read from the scene's static value, so the scene must have written it before
  // this call.
  double v = HandoffCoins(*channel);
  if (!std::isfinite(v) || v < 0) {
    log().Warning("UserData: the result " + eng::FormatNumber(v) + " of " + TripName(*trip) +
                  " is no amount of coins; 0 is kept");
    v = 0;
  }
  // An unchanged result causes no second write; a different one replaces the earlier result as
  // long as the trip is open.
  if (trip->result && *trip->result == v) return;
  trip->result = v;
  StoreTrip();
  log().Write("UserData: the result of " + TripName(*trip) + " is kept: " + eng::FormatNumber(v) + " coins");
}

// 0 can stand for no open trip because play ids start at 1.
int64_t UserData::OpenTripPlay() const { return trip && !trip->closed ? trip->play : 0; }

// Rows still waiting in `unsaved_` are checked before the ledger, since a credit may not have
// reached the store yet. The ledger is searched from its back. Both kinds count because a gamble
// is paid as GambleReturn and a bonus game as TripCredit.
bool UserData::TripCredited(int64_t play) const {
  if (play <= 0) return false;
  auto credit = [&](const eng::LedgerRow& r) {
    return r.play == play &&
           (r.kind == CoinKindName(CoinKind::TripCredit) || r.kind == CoinKindName(CoinKind::GambleReturn));
  };
  if (std::any_of(unsaved_.begin(), unsaved_.end(), credit)) return true;
  const std::vector<eng::LedgerRow> rows = settings().ledger().Rows();
  return std::any_of(rows.rbegin(), rows.rend(), credit);
}

void UserData::CloseTrip() {
  if (!trip || trip->closed) return;
  trip->closed = true;
  StoreTrip();
}

void UserData::StoreTrip() {
  if (trip) settings().SetString(kTripKey, EncodeTripRecord(*trip));
}

// At Awake, after the ledger is open.
void UserData::LoadTrip() {
  const std::optional<eng::SettingValue> v = settings().GetValue(kTripKey);
  if (!v) return;
  const std::string* text = std::get_if<std::string>(&*v);
  std::string why = "it is not a text";
  std::optional<TripRecord> r = text ? DecodeTripRecord(*text, &why) : std::nullopt;
  if (!r) {
    std::string quoted = text ? *text : std::string();
    if (quoted.size() > 200) quoted = quoted.substr(0, 200) + "...";
    log().Warning("Stored " + std::string(kTripKey) + (text ? " \"" + quoted + "\"" : std::string()) +
                  " cannot be read (" + why + "); it is kept aside and no trip is taken as under way");
    // The unreadable value moves to `badValues_` and its key is deleted; Awake calls
    // KeepBadValuesAside once more after this method to deal with it.
    badValues_[kTripKey] = *v;
    settings().DeleteKey(kTripKey);
    return;
  }
  trip = r;
  // Trips take their ids from the spins' count; the plays kept do not show it.
  nextPlay_ = std::max(nextPlay_, trip->play);
  // Needs `trip` set and the ledger open, because settling searches the ledger and may add a row
  // to it.
  SettleTripLeftOpen(true);
}

// A trip the last run left open: its decided result is credited (a gamble
// not yet decided gets its stake back), exactly once; a bonus game left
// before its result is played again from the slot (`tripToResume`).
void UserData::SettleTripLeftOpen(bool atStart) {
  if (!trip || trip->closed) return;
  const bool gamble = IsGamble(*trip);
  if (!trip->result && !gamble) {
    if (atStart) {
      // The trip stays open here, so KeepTripResult still accepts a result for it. If another trip
      // begins first, BeginTrip settles this one with `atStart` false and it is closed without a
      // credit.
      tripToResume = trip->scene;
      log().Write("The bonus game of " + TripName(*trip) + " was left by the last run before its result; it is played again");
      return;
    }
    log().Write("UserData: " + TripName(*trip) + " ended without a result; it is closed");
    CloseTrip();
    return;
  }
  // For "12|Blackjack|500|1000|open" this is 1000; with the result field empty it is the stake,
  // 500. A bonus game without a result has already returned above.
  const double amount = trip->result ? *trip->result : trip->stake;
  // A run can end after the credit row was written but before the record was closed. The row
  // carries the trip's play id, so finding it means only the closing is left to do; crediting
  // again would pay twice.
  if (TripCredited(trip->play)) {
    log().Write("UserData: " + TripName(*trip) + " is already credited in the ledger; it is closed");
    CloseTrip();
    return;
  }
  log().Write(std::string(trip->result ? "Crediting the result" : "Returning the gamble's stake") + " of " +
              TripName(*trip) + (atStart ? " left open by the last run: " : " left open: ") +
              eng::FormatNumber(amount) + " coins");
  // The batch stays in scope for both the coin move and the closing, which belong together: a
  // credit stored while the trip still reads open has to be caught by TripCredited at the next
  // settlement.
  StoreBatch batch(*this);
  MoveCoins(amount, gamble ? CoinKind::GambleReturn : CoinKind::TripCredit, trip->play);
  fluxCoins = coins;
  CloseTrip();
}

}  // namespace slots
