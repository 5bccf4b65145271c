/*
 * Runs the profile's life from start-up to quit. Awake turns away a second profile, fills a new
 * store, loads and repairs the stored values, then opens the ledger and settles a trip left open,
 * in that order. Update advances the timed parts, while pause and quit save the values and renew
 * the reminder. `duplicate_` makes the later callbacks do nothing on a rejected profile, and
 * `storeFailing_` with `unsaved_` tells whether memory is ahead of the store.
 */
#include "profile/user_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "profile/profile_services.hpp"
#include "slot_engine/rules/levels.hpp"

namespace slots {
namespace {

// Stored counters come from outside; never let a +1 overflow.
int Incremented(int v) { return v == std::numeric_limits<int>::max() ? v : v + 1; }

// Disabled profiles count here, unlike in FindProfile, and so does a second component on the same
// object, because components are compared by address.
bool AnotherProfileExists(const eng::Engine& engine, const UserData& self) {
  for (eng::GameObject* go : engine.AllObjects())
    for (UserData* other : go->GetComponents<UserData>())
      if (other != &self) return true;
  return false;
}

}  // namespace

void UserData::Awake() {
  // Only one profile may ever exist: a second one would write the same keys.
  if (AnotherProfileExists(engine(), *this)) {
    // The flag makes Start, Update, pause and quit return early, so a duplicate that still
    // receives one of them does not save over the real profile's keys.
    duplicate_ = true;
    log().Warning("UserData already exists; the duplicate profile is removed");
    SetEnabled(false);
    engine().Destroy(&gameObject());
    return;
  }

  doubleWinEnabled = true;
  freeBonusPeriod = 10800;
  notificationPeriod = 172800;
  log().Write("UserData Awake");

  if (auto& addAds = profileServices().addAds) ads = addAds(gameObject());
  engine().DontDestroyOnLoad(gameObject());
  if (!notifications) notifications = profileServices().notifications;
  if (!HasSounds()) log().Warning("UserData: audioInfo needs the count-up loop and the coin sound; coin sounds are off");

  // The "Coins" key alone decides whether this is a first run. The check comes before LoadPrefs so
  // that a new store is filled before it is read.
  if (!settings().HasKey("Coins")) WriteFirstRunValues();
  if (!settings().HasKey("JokerBr")) {
    jokerBr = 1;
    settings().SetInt("JokerBr", jokerBr);
  }

  LoadPrefs();

  intervalTimer = 4.6;
  lastFreeBonusDate = GetTimePrefs("LastFreeBonus");

  CountRatePrompt();

  constexpr double kBig = std::numeric_limits<double>::max();
  // The level comes first because its thresholds are passed to the reads of the two experience
  // bounds below.
  level = static_cast<int>(StoredNumber("Level", 1, 1, kMaxLevel, true));
  experience = StoredNumber("Experience", 0, 0, kBig);
  lastLevelExperience = StoredNumber("LastLevelExperience", rules::LevelThreshold(level), 0, kBig);
  experienceToLevel = StoredNumber("ExperienceToLevel", rules::LevelThreshold(level + 1), 0, kBig);
  if (experienceToLevel <= lastLevelExperience) {
    // A level with no span never ends (a first run cut short used to leave
    // one): the level's own thresholds.
    LogCorrectionOnce("ExperienceToLevel", "Stored level span " + eng::FormatNumber(lastLevelExperience) + ".." +
                                               eng::FormatNumber(experienceToLevel) + " of level " + std::to_string(level) +
                                               " is empty; using the level's thresholds");
    lastLevelExperience = rules::LevelThreshold(level);
    experienceToLevel = rules::LevelThreshold(level + 1);
  }
  KeepBadValuesAside();
  if (firstRunUnsaved_) TakeFirstRunValues();
  else {
    // The ledger must be open before LoadTrip, which looks there for an earlier credit and may add
    // one.
    OpenLedger();
    LoadTrip();
    // A second pass, for a trip record that LoadTrip has just found unreadable.
    KeepBadValuesAside();
  }
  // A free-spin series the last run left going.
  scattersLeft = std::max(0, settings().GetInt("FreeSpinsLeft"));
  totalFreeCoins = settings().GetFloat("FreeSpinsWon");
  if (!std::isfinite(totalFreeCoins) || totalFreeCoins < 0) totalFreeCoins = 0;
  // Either sign is enough: the flag covers a series whose count has already reached 0, and a count
  // above 0 covers a flag that is not set.
  scatterSpinning = GetBoolPrefs("FreeSpinsActive") || scattersLeft > 0;
  // A level reached whose reward the last run did not pay.
  if (settings().GetInt("LevelRewardDue") > 0) isNextLevel = true;
  if (const std::string opened = settings().openNotice(); !opened.empty())
    storeNotice = storeNotice.empty() ? opened : opened + "\n" + storeNotice;
  // Set after the trip is settled, so it starts level with a balance that already includes any
  // credit made above.
  fluxCoins = coins;

  SetExperienceBar();
  UpdateUserInfo();
  SetNotification();
}

void UserData::CountRatePrompt() {
  reviewCounter = settings().GetInt("ReviewCounter");
  counterrateUs = settings().GetInt("rateUsCounter");
  if (!rateusactive) {
    counterrateUs = Incremented(counterrateUs);
    NextrateUs = 8;
    log().Write("Rate Us " + std::to_string(counterrateUs));
  }
  // Due on the third launch, then every fifth launch after each prompt.
  if (reviewCounter == 3 || counterrateUs == NextrateUs) {
    review = true;
    // With `rateusactive` false, the next launches count 4, 5, 6, 7 and 8, so the fifth one meets
    // NextrateUs and starts the round again. The `reviewCounter` condition does not repeat this
    // way, because that counter keeps growing past 3.
    counterrateUs = 3;
  }
  log().Write(std::to_string(reviewCounter));
  reviewCounter = Incremented(reviewCounter);
  settings().SetInt("rateUsCounter", counterrateUs);
  settings().SetInt("ReviewCounter", reviewCounter);
}

void UserData::Start() {
  if (duplicate_) return;
  nextDoubleWinPopup = 300;
  counterDoubleWin = 200;
  nextBonus = 30;
  log().Write("UserData variable");
}

void UserData::Update() {
  if (duplicate_) return;
  const double dt = deltaTime();
  StepCoinDisplay(dt);
  StepFreeBonusTimer(dt);
  StepPayoutBoosts(dt);
  StepStoreRetry(dt);
}

void UserData::OnApplicationPause(bool paused) {
  if (duplicate_) return;
  if (paused) {
    SavePrefs();
    log().Write("User on pause True save prefs");
  } else if (storeFailing_ || !unsaved_.empty()) {
    // The store is behind the game: what it holds is older than this.
    log().Write("User on pause False keeps the prefs in memory (the store is behind)");
  } else {
    // Loading replaces what is in memory, which is why it is reached only when no save is failing
    // and no ledger row is waiting.
    LoadPrefs();
    log().Write("User on pause False load prefs");
  }
  SetNotification();
}

void UserData::OnApplicationQuit() {
  if (duplicate_) return;
  log().Write("OnApplicationQuit");
  SavePrefs();
  SetNotification();
}

// `maxBet` is the highest allowed index, not a count: a stored 7 with `maxBet` 4 gives 4. A
// negative `maxBet` is taken as 0, which also keeps the bounds of clamp in order, as it requires.
int UserData::BetIndex(int maxBet) const {
  const int top = std::max(maxBet, 0);
  return std::clamp(eng::TruncSat<int>(currentBet), 0, top);
}

void UserData::KeepBetWithin(int maxBet) {
  const int kept = BetIndex(maxBet);
  // Compared as floats, so a fraction is corrected too: 2.6 becomes 2. NaN equals nothing and is
  // therefore always replaced. Only the value in memory changes here.
  if (static_cast<float>(kept) != currentBet) {
    log().Warning("Stored bet index " + eng::FormatNumber(currentBet) + " is outside 0.." +
                  std::to_string(std::max(maxBet, 0)) + "; using " + std::to_string(kept));
    currentBet = static_cast<float>(kept);
  }
}

eng::AudioSource* UserData::Sound() const { return gameObject().GetComponent<eng::AudioSource>(); }

const eng::Operations* UserData::operations() const {
  // Built on the first call and kept for the rest of the run, so the returned pointer stays valid.
  // The names are plain strings: renaming a method does not change the name it is registered
  // under.
  static const eng::Operations ops = eng::Operations()
                                         .Add("UpdateUserInfo", &UserData::UpdateUserInfo)
                                         .Add("SavePrefs", &UserData::SavePrefs)
                                         .Add("LoadPrefs", &UserData::LoadPrefs)
                                         .Add("SetNotification", &UserData::SetNotification)
                                         .Add("setLastFreeBonus", &UserData::setLastFreeBonus)
                                         .Add("SetDoubleWinPayout", &UserData::SetDoubleWinPayout)
                                         .Add("ResetDoubleWinPayout", &UserData::ResetDoubleWinPayout)
                                         .Add("SetTripleWinPayout", &UserData::SetTripleWinPayout)
                                         .Add("ResetTripleWinPayout", &UserData::ResetTripleWinPayout)
                                         .Add("AddExperience", &UserData::AddExperience);
  return &ops;
}

}  // namespace slots
