#pragma once
// UserData: the player profile, the one object that lives across every scene.
// It holds the balance (and its counting-up display), experience and level,
// the payout boosts and their timers, the free-bonus timer, the bonus-game
// rotation, the free-spin series in progress, the flags of a trip to a bonus
// scene, and the advertisement and rate-prompt counters. Its persistent part
// lives in the stored settings (user_data_prefs.cpp).
//
// Coins, experience and timers are doubles, in memory and in the store's
// float values: a 32-bit float stops counting single coins above 2^24.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ledger.hpp"
#include "profile/coin_kind.hpp"
#include "profile/handoff.hpp"
#include "profile/handoff_trip.hpp"
#include "slot_engine/slot_config.hpp"

namespace eng {
class Notifications;
}  // namespace eng

namespace slots {

class UserData : public eng::Behaviour {
 public:
  // The machine's sound record; the profile's are index 0 the count-up loop
  // and index 1 the coins added at once.
  using AudioInfo = slots::AudioInfo;

  // --- fields, in the game's order -------------------------------------------
  eng::Ref<eng::TextLabel> coinText;   // fluxCoins, whole
  eng::Ref<eng::TextLabel> levelText;  // level
  eng::Ref<eng::TextLabel> expText;    // "experience / experienceToLevel"
  eng::Ref<eng::SpriteRenderer> expBar;  // x scale = 42 x the level's fraction done
  std::vector<AudioInfo> audioInfo;
  int TripleXBr = 0;
  int jokerBr = 0;
  double coins = 0;
  double oldCoins = 0;
  double fluxCoins = 0;
  int level = 0;
  double experience = 0;
  double lastLevelExperience = 0;
  double experienceToLevel = 0;
  int incrementMuliplier = 0;
  bool doubleWinEnabled = true;
  bool tripleWinPayout = false;
  bool doubleWinPayout = false;
  int nextDoubleWinPopup = 300;
  int counterDoubleWin = 200;
  float currentBet = 0;  // bet index; read it through BetIndex
  bool winDoubleBet = false;
  int counterBonus = 0;
  int nextBonus = 30;
  int counterrateUs = 0;
  int NextrateUs = 8;
  bool rateusactive = false;
  bool isDoubleWinScene = false;
  bool isWheelScene = false;
  bool isMemoryScene = false;
  bool isHorceRace = false;
  bool isNextLevel = false;
  int reviewCounter = 0;
  bool review = false;
  double fluxInc = 0;
  double doubleWinPayoutTimer = 0;
  double tripleWinPayoutTimer = 0;
  double moreBonusTimer = 0;
  double intervalTimer = 4.6;
  int tempBonusFrequency = 0;
  bool IsTripleX = false;
  bool isMoreBonus = false;
  double moreScatterTimer = 0;
  int tempScatterFrequency = 0;
  bool isMoreScatter = false;
  int scattersLeft = 0;
  bool scatterSpinning = false;
  double totalFreeCoins = 0;
  bool freeBonusActive = false;
  int bonusGame = 0;
  bool inExternalBonusGame = false;
  bool inBonusGame = false;
  // Marked before every trip; not stored, read by nothing.
  bool dataSaved = false;
  int interstitialCounter = 0;
  int interstitialBonusCounter = 0;
  eng::DateTime lastFreeBonusDate;  // local
  std::string lastFreeBonus;
  int freeBonusPeriod = 10800;
  int notificationPeriod = 172800;
  eng::Ref<eng::Behaviour> ads;
  eng::Ref<eng::GameObject> objCoinInfo;
  eng::Ref<eng::GameObject> objExpInfo;
  eng::Ref<eng::GameObject> objLevelInfo;
  // Hand-off instances (their coin values are process-wide).
  BetScore betScore;
  WheelScore wheelScore;
  MemoryScore memoryScore;

  // The notification service; when left null at Awake, the app's registered
  // one (profile_services.hpp) is used.
  eng::Notifications* notifications = nullptr;

  // --- the coin ledger (user_data_store.cpp) -----------------------------------
  // The one way coins move. Changes `coins` by `amount` (negative: taken)
  // and stores the ledger row of `kind` (for the spin or trip `play`, 0 for
  // none) together with "Coins" in one transaction, or in the open store
  // batch. A movement the store cannot take yet is kept and written with
  // the next commit, so the ledger always sums to the stored "Coins".
  void MoveCoins(double amount, CoinKind kind, int64_t play = 0);

  // Writes between BeginStoreBatch and the matching EndStoreBatch (pairs
  // nest) are one transaction with the ledger rows and plays of the
  // movements among them. EndStoreBatch returns false when the store did
  // not take it (the profile keeps what it holds and tries again).
  void BeginStoreBatch();
  bool EndStoreBatch();
  class StoreBatch {
   public:
    explicit StoreBatch(UserData& u) : u_(u) { u_.BeginStoreBatch(); }
    ~StoreBatch() { u_.EndStoreBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

   private:
    UserData& u_;
  };

  // Plays: the id for the next one, and a play (new or updated) written with
  // the next commit. The newest kKeptPlays are kept for recall.
  int64_t NextPlayId();
  void StorePlay(const eng::PlayRecord& play);
  // A play the last run left unsettled, found at Awake; the machine settles
  // it and clears this.
  std::optional<eng::PlayRecord> pendingPlay;
  // The newest stored play when it is unsettled. A machine that wakes finds
  // any such play orphaned (its spin was cut off, by a kill or by the slot
  // being left while the reels turned), so it takes it as pending.
  void FindUnsettledPlay();

  // What the player is to be told about the store, once; empty if nothing.
  std::string storeNotice;
  bool storeFailing() const { return storeFailing_; }
  // Ledger movements not yet in the store.
  size_t unsavedMovements() const { return unsaved_.size(); }

  // --- trips to other scenes (handoff_trip.cpp) -----------------------------------
  // The last trip as stored: open from the slot's leaving until its credit.
  std::optional<TripRecord> trip;
  // A bonus scene the last run left before its result; the slot's start
  // takes the player back to it.
  std::string tripToResume;
  // Stores a new open trip (in the open store batch, if any) after settling
  // one still open; returns its id, for the ledger rows of its stake and
  // credit.
  int64_t BeginTrip(std::string_view scene, double stake);
  // Stores the open trip's hand-off value as its decided result.
  void KeepTripResult();
  // The open trip's id; 0 when none is open.
  int64_t OpenTripPlay() const;
  // Whether the ledger (or the rows on their way to it) holds the credit of `play`.
  bool TripCredited(int64_t play) const;
  // Marks the trip done; written with the credit's batch.
  void CloseTrip();

  static constexpr int64_t kKeptPlays = 10;
  static constexpr int64_t kKeptLedgerRows = 10000;

  // --- coins, experience, labels (user_data_coins.cpp) --------------------------
  // The display side of a movement: moves the coins through MoveCoins, then
  // counts them up on screen (`increment`) or shows them at once.
  void AddCoins(double amount, bool increment, int speed, CoinKind kind = CoinKind::Gift, int64_t play = 0);
  void AddExperience(double amount);
  void UpdateUserInfo();

  // --- payout boosts and the free bonus (user_data_timers.cpp) -----------------
  void SetDoubleWinPayout();
  void ResetDoubleWinPayout();
  void SetTripleWinPayout();
  void ResetTripleWinPayout();
  void setLastFreeBonus();

  // --- stored settings and the reminder (user_data_prefs.cpp) ------------------
  void SavePrefs();
  void LoadPrefs();
  void SetBoolPrefs(std::string_view key, bool value);
  bool GetBoolPrefs(std::string_view key) const;
  void SetTimePrefs(std::string_view key, const eng::DateTime& time);
  eng::DateTime GetTimePrefs(std::string_view key);
  void SetNotification();

  // The bet index `currentBet` holds, truncated and kept within 0..maxBet, so
  // a stored value from an older or edited table never indexes past it.
  int BetIndex(int maxBet) const;
  // Writes the kept index back into currentBet (the machine calls it once it
  // knows its table).
  void KeepBetWithin(int maxBet);

  // --- engine events ------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnGUI() override;
  const eng::Operations* operations() const override;

  // The stored values of a first run (no "Coins" yet).
  static constexpr double kFirstRunCoins = 1000;
  static constexpr int kFirstRunBonusGame = 4;
  // Far above any real player; a level-up from it cannot overflow.
  static constexpr int kMaxLevel = 1000000;
  // The boosts' lengths, which their stored timers never exceed.
  static constexpr double kDoublePayoutSeconds = 300;
  static constexpr double kTriplePayoutSeconds = 60;
  static constexpr double kFrequencyBoostSeconds = 120;

 private:
  void WriteFirstRunValues();
  void OpenLedger();
  // A stored number the game can use: a float (or, for `wantInt`, an
  // integer) as it is, the other numeric type or a numeric text as its
  // number, held within lo..hi. One that is no finite number is kept aside
  // and `absent` used instead, as for a missing key. Corrections are logged
  // once per key.
  double StoredNumber(std::string_view key, double absent, double lo, double hi, bool wantInt = false);
  void KeepBadValuesAside();
  void LogCorrectionOnce(std::string_view key, const std::string& line);
  void TakeFirstRunValues();
  void LoadTrip();
  void SettleTripLeftOpen(bool atStart);
  void StoreTrip();
  void StepStoreRetry(double dt);
  void NoteStoreResult(bool ok);
  void CountRatePrompt();
  void StepCoinDisplay(double dt);
  void StepFreeBonusTimer(double dt);
  void StepPayoutBoosts(double dt);
  void SetExperienceBar();
  eng::AudioSource* Sound() const;
  bool HasSounds() const { return audioInfo.size() >= 2; }

  // The instant lastFreeBonusDate stands for, kept so a zone or
  // daylight-saving change while the game runs does not move the free bonus;
  // taken again from the field whenever the field no longer holds
  // lastFreeBonusSeen_ (someone wrote it directly).
  const eng::DateTime& LastFreeBonusInstant();
  void RememberLastFreeBonus(const eng::DateTime& utc, const eng::DateTime& local);
  eng::DateTime lastFreeBonusUtc_;
  eng::DateTime lastFreeBonusSeen_;
  bool duplicate_ = false;

  std::vector<eng::LedgerRow> unsaved_;
  std::vector<eng::PlayRecord> unsavedPlays_;
  int batchDepth_ = 0;
  int64_t nextPlay_ = 0;
  int64_t ledgerRows_ = 0;
  bool storeFailing_ = false;
  bool firstRunUnsaved_ = false;
  std::map<std::string, eng::SettingValue, std::less<>> badValues_;
  std::set<std::string, std::less<>> corrected_;
  bool failureShown_ = false;
  double retryTimer_ = 0;
};

}  // namespace slots
