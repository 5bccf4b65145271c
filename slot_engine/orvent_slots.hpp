#pragma once
// The slot machine of "Plomvale": one behaviour on "SlotCamera" that builds
// the reel strips, runs the spin, judges it and credits it, and drives the
// features around it. Its operations are split by role across
// slot_engine/ (strips, spin cycle, payout, start-up) and slot_features/.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/coin_kind.hpp"
#include "slot_engine/play_record.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/slot_types.hpp"
#include "slot_engine/slot_config.hpp"
#include "slot_features/square.hpp"

namespace slots {

struct BonusTripInfo;

class UserData;

// A boost's remaining time as minutes and seconds, "mm:ss", both truncated;
// a time at or below 0 reads 00:00.
std::string BoostTimerText(double seconds);
class Paytable;

// On/off switch of a particle effect's emission.
struct EmissionSwitch {
  eng::Ref<eng::ParticleSystem> effect;
  bool enabled() const { return effect && effect->emission().enabled; }
  void SetEnabled(bool on) const {
    if (auto* p = effect.get()) p->emission().enabled = on;
  }
};

class OrventSlots final : public eng::Behaviour {
 public:
  // --- machine parameters (configured in the scene) -------------------------
  PayoutOrder payoutOrder = PayoutOrder::fromLeft;
  int iconsPerReel = 0;
  int iconsPerReelDifference = 0;
  float iconSize = 0;
  float spinSpeed = 0;
  int reboundAmount = 0;
  int reboundSpeed = 0;
  int maxBet = 0;
  std::vector<float> betAmounts;
  std::vector<IconInfo> iconInfo;
  std::vector<AudioInfo> audioInfo;
  LinesInfo linesInfo;
  std::vector<ButtonInfo> buttonInfo;
  std::vector<DisplayInfo> displayInfo;
  BonusInfo bonusInfo;

  // --- references to scene objects and assets (configured in the scene) ------
  const eng::Template* prefabUserData = nullptr;
  eng::Ref<eng::ParticleSystem> coinShower;
  eng::Ref<eng::ParticleSystem> sendDiamonds;
  eng::Ref<eng::AudioSource> specialAudio;
  eng::Ref<eng::AudioSource> bonusSymbolAudio;
  eng::Ref<eng::GameObject> BonusSpinPanel;
  eng::Ref<eng::GameObject> scatterObject;
  eng::Ref<eng::TextLabel> scatterCountObject;
  eng::Ref<eng::GameObject> doubleWinIdicator;
  eng::Ref<eng::GameObject> tripleWinIdicator;
  eng::Ref<eng::GameObject> nextLevel;
  eng::Sprite winBetButtonUpLight;
  eng::Sprite collectBonusButtonUpLight;
  eng::Sprite openChest;
  eng::Ref<eng::GameObject> bigFreeSpins;
  eng::Ref<eng::TextLabel> numOfSpins;
  eng::Ref<eng::GameObject> fiveOfKind;
  eng::Ref<eng::GameObject> bigWin;
  eng::Ref<eng::TextLabel> bigWinText;
  eng::Ref<eng::AudioSource> backgroundSpinAudio;
  eng::AudioClip freeSpinAudioClip;
  eng::Sprite freeSpinBackgroundImage;
  eng::Ref<eng::GameObject> bonusTimerObject;
  eng::Ref<eng::GameObject> scatterTimerObject;
  eng::Ref<eng::GameObject> freeSpinfire;
  eng::Ref<eng::GameObject> infoWord;
  eng::Ref<eng::GameObject> ButtonsMenu;
  eng::Ref<eng::GameObject> QuitPanel;
  eng::Ref<eng::GameObject> NoInternetPanel;
  eng::Ref<eng::GameObject> RateUsPanel;
  eng::Ref<eng::GameObject> isOutofMoney;
  eng::Ref<eng::GameObject> DoubleWinPanel;
  eng::Ref<eng::GameObject> boostPanel;
  eng::Ref<eng::GameObject> MenuPanel;
  eng::Ref<eng::GameObject> InfoPanel;
  eng::Ref<eng::GameObject> HistoryPanel;  // the recall: one page per play
  eng::Ref<eng::GameObject> TriplePayoutPanel;
  eng::Ref<eng::Button> TripleX;
  eng::Ref<eng::UiText> TripleTimerText;
  std::array<eng::Sprite, 2> TriplexTimer{};
  eng::Ref<eng::Image> TripleButtonImage;
  eng::Ref<eng::Button> TripleXButton;
  eng::Ref<eng::UiText> TripleBrText;
  eng::Ref<eng::Animator> animatorTripleX;
  eng::Ref<eng::UiText> OnOffText;
  std::array<eng::Sprite, 2> OnOff{};
  eng::Ref<eng::Image> ONOFF;

  // --- run-time state -----------------------------------------------------------
  std::vector<ReelInfo> reelInfo;
  eng::Ref<eng::GameObject> lines;
  int tempBonusState = 0;
  int tempScatter = 0;
  bool spinning = false;
  int wildIconID = 0;
  int numOfSlots = 4;
  eng::Ref<UserData> userData;
  std::array<eng::Vec3, rules::kFaceCells> linePositions{};
  bool displayWinningEffects = false;
  bool generatingLine = false;
  bool showPayTable = false;
  bool iconsSet = false;
  int prevIconCount = 0;
  double bonusWinnings = 0;
  int lineCount = 0;
  std::vector<int> prevFaceIcons;
  std::vector<int> faceIcons;
  float curSpinSpeed = 0;
  float scatterTimer = 0;
  float effectsTimer = 0;
  double totalPayout = 0;
  float fadeValue = 1;
  int picks = 0;
  bool touching = false;
  bool mouseButtonDown = false;
  int numOfReels = 5;
  float reelOffsetX = 0.18f;
  float reelSpaceX = 0.2f;
  float reelOffsetY = 0.85f;
  float curSymbol = 0;
  std::vector<float> blankReel = std::vector<float>(5, 0.0f);
  float native_width = 480;
  float native_height = 800;
  eng::Sprite tempButtonUp;
  eng::Sprite tempButtonDown;
  bool winBetButtonLight = true;
  bool collectBonusButtonLight = true;
  eng::Ref<eng::GameObject> slotCamera;
  eng::Sprite closedChest;
  bool displayWinningLine = false;
  int winningLineCount = 0;
  std::vector<Square> square;
  float spriteSize = 0;
  float spriteSizeY = 0;
  bool ifFiveOfKind = false;
  eng::Sprite tempBackgroundImage;
  eng::Ref<eng::GameObject> background;
  eng::AudioClip tempBackGroundSpinAudio;
  bool isBackGroundAudioFadeOut = false;
  float backGroundAudioTimer = 0;
  std::string infoWordDefault;
  std::string infoWordWin;
  int nextIconWild = 0;
  eng::Ref<Paytable> paytable;
  int bonusIconID = 0;
  std::vector<int> tempBonusCounter;
  EmissionSwitch coinShowerEmission;
  EmissionSwitch sendDiamondsEmission;

  // --- engine events -------------------------------------------------------------
  void Awake() override;   // the set-up (startup.cpp)
  void Start() override;   // starts the start routine (startup.cpp)
  void Update() override;  // the per-frame step (spin_cycle.cpp)
  void OnGUI() override;   // line tabs and chest values (slot_features/gui_pass.cpp)
  void OnMouseDown() override;
  void OnMouseUp() override;
  const eng::Operations* operations() const override;

  // --- reel strips (reel_strips.cpp) -----------------------------------------------
  void GenerateNewReels();
  void StorePreviousFaceIcons();
  void RemovePreviousReels();
  void UpdateAmountOfReels();
  void UpdateIconsPerReel();
  void PopulateFaceIcons();
  void RepositionReel(int ID, float yPos);

  // --- spin cycle (spin_cycle.cpp) ---------------------------------------------------
  void Spin(float Deduction);
  void StopReel(int key);
  // Through the profile's ledger entry point, as a movement of `kind`
  // belonging to the spin in hand.
  void AddCoins(double amount, bool increment, CoinKind kind = CoinKind::Gift);
  // A spin the last run fixed but did not settle: the same face on the
  // reels, its win credited once, its lines presented (start-up).
  void SettlePendingPlay();

  // --- payout (payout.cpp) -----------------------------------------------------------
  void CalculatePayout();

  // --- start-up (startup.cpp) ----------------------------------------------------------
  eng::Routine StartRoutine();

  // --- free spins (slot_features/free_spins.cpp) ----------------------------------------
  void EngageScatters();
  void ScatterTimerAdd(float value);
  void SetFreeSpinBack();
  void ReSetFreeSpinBack();

  // --- paylines (slot_features/paylines.cpp) ----------------------------------------------
  void GenerateLineInfo();
  // The camera the tabs are placed with, and a line's tab in GUI points.
  const eng::Camera* TabCamera() const;
  eng::Rect LineTabRect(const eng::Camera& cam, const LineInfo& line) const;
  void LineVisuals(int ID);
  void ReverseLineVisuals(int ID);
  void CutLine(int r);
  eng::Vec3 CutSize(eng::Vec3 center, eng::Vec3 end, float x, float y);
  void MakeSquares();
  void MakeSquareLines(int n);
  void HideSquares();
  void HideAllLines();
  void CreateLine();
  void GenerateNewLine();

  // --- win presentation (slot_features/presentation.cpp, win_banners.cpp) ----------------
  eng::Routine ChangeWiningLine();
  void IncWinningLineCount();
  void AnimateLineIcons();
  eng::Routine AnimateIcon(int r, int s);
  void DarkIcons();
  void LightIcons();
  eng::Routine BlinkWinBet();
  eng::Routine ShowBigWin(float payout);
  eng::Routine ShowFiveOfKind();
  eng::Routine ShowBigFreeSpin(int count);
  eng::Routine BonusAnimatedIcon(int r, int s);
  eng::Routine LevelChange();
  // A tap on the big-win banner: the count-up jumps to the final amount and
  // the banner goes soon after. False when no big win is counting.
  bool SkipBigWin();
  // A big-win, five-of-a-kind or free-spins banner is up (the level-up show
  // waits for it).
  bool BannerShown() const;

  // --- bonus games (the rotation and the chest game in slot_features/chest_game.cpp; the
  // free coin bonus and the bonus-spin offer in slot_features/free_bonus.cpp) ---------------
  void CallBonus();
  void SetNextBonus();
  eng::Routine BonusFade();
  void ClickBonus(eng::Vec3 position);
  eng::Routine CheckPicks();
  eng::Routine EndBonusGame();
  void CloseChest();
  void RandomArrangement(std::vector<float>& values);
  void CollectBonus();
  eng::Routine ShowCollectBonus();
  void BonusSpinWin();
  void DrawOutline(eng::Rect position, const std::string& text, eng::Color outColor);
  // For what plays by itself (the game-mode simulator, autospin): opens the
  // first chest still closed as a tap on it would, and gives its coins.
  // False when no chest can be opened now.
  bool OpenFirstClosedChest(double* value = nullptr);

  // --- controls, bet and panels (slot_features/controls.cpp, panels.cpp;
  // setDefaultButtonLeaderBoard beside the double-up images in spin_cycle.cpp) ---------------
  void Click(eng::Vec3 position);
  // The screen point lies on the big-win banner while it is up.
  bool PressOnBigWin(eng::Vec2 at) const;
  void ButtonsUp();
  void DarkenButtons();
  void LightenButtons();
  void IncreaseLines();
  void DecreaseLines();
  void IncreaseBet();
  void DecreaseBet();
  void MaxBet();
  float GetTotalBet() const;
  void UpdateText();
  void UpdateLineCount(eng::TextLabel* label);
  void UpdateBetAmount(eng::TextLabel* label);
  void UpdateTotalBet(eng::TextLabel* label);
  void UpdateTotalWin(eng::TextLabel* label);
  void SetVisuals();
  void PayTable();
  void HidePayTable();
  void MenuOn();
  void MenuQuit();
  void InfoOn();
  void InfoQuit();
  // --- the recall's pages (slot_features/history_page.cpp) --------------------
  void HistoryOn();
  void HistoryQuit();
  void HistoryNext();
  void HistoryPrev();
  // Fills the page of the play `historyPage` steps back from the newest.
  void ShowHistoryPage();
  int historyPage = 0;
  void TriplePayoutOn();
  void TriplePayoutQuit();
  void CloseInternetPanel();
  void quitboostpanel();
  void Boost();
  void rateuson();
  void rateusoff();
  void PrivacyPolicy();
  void Yes();
  void No();
  void Mute();
  void setDefaultButtonLeaderBoard();

  // --- boosts and timed offers (slot_features/boosts.cpp; the advertisement requests in
  // slot_features/advertising.cpp) --------------------------------------------------------------
  void Doublepayout();
  void Morebonus();
  void MoreScater();
  void watchnow();
  void notnow();
  void dontofferagain();
  void TriplexButton();
  void ResetTripleTimer();
  void GetCoin();
  // The out-of-coins panel's close control.
  void OutOfMoneyQuit();
  // Lowers the bet to the highest level the balance pays at the current
  // lines (the lowest level when none does); never raises it.
  void FitBetToBalance();
  void SetMoreBonus();
  void SetBonusFrequency();
  void ReSetMoreBonus();
  void SetMoreScatter();
  void SetScatterFrequency();
  void ReSetMoreScatter();
  void setDisplayedTimer(eng::GameObject* object, float timer);
  void setDisplayedTimerTriple(eng::UiText* text, float timer);
  void VideoAds();
  void InterstitialAds();

  // --- bonus game hand-off (EndExternalBonusGame and the displays in startup.cpp; the trips
  // in slot_features/bonus_trips.cpp) --------------------------------------------------------
  eng::Routine Wheel();
  eng::Routine Memory();
  eng::Routine Dice();
  eng::Routine HorceRace();
  eng::Routine ExternalBonusFade();
  void Double();
  void LeaderBoard();
  void HideUserData();
  void ShowUserData();
  void EndExternalBonusGame();
  void SaveData();
  // Trips stored across a kill (bonus_trips.cpp).
  void ResumeTrip();
  void CreditTrip(double amount, CoinKind kind);

  // --- helpers --------------------------------------------------------------------------
  // The line bet in force: the bet table's entry at the truncated bet index,
  // kept within 0 … maxBet and the table.
  float LineBet() const;
  // The bet index in force (see LineBet).
  int BetIndex() const;
  // The evaluation of the last spin, for the simulator and tests.
  const rules::EvalResult& lastEvaluation() const { return eval_; }
  // Counts settled spins (stops of reel 4) and spins that started.
  uint64_t settledSpins() const { return settledSpins_; }
  uint64_t spinsStarted() const { return spinsStarted_; }
  // A free-spin series is ended after this many free spins even when more
  // are pending (credited what it has won, with a log line).
  uint64_t freeSpinSeriesLimit = rules::kFreeSpinSeriesLimit;
  // Free spins started in the running series; series ended at the limit.
  uint64_t freeSpinsInSeries() const { return freeSpinsInSeries_; }
  uint64_t seriesCutShort() const { return seriesCutShort_; }
  // Whether the fixed table positions the machine reads were all present at
  // scene start (logged once when not).
  bool configurationComplete() const { return configurationComplete_; }

 private:
  // Per-frame steps of the other roles (controls, panels, presentation, free
  // spins, the chest game's fades, the payout indicators and boost countdowns).
  void UpdatePointerInput();
  void UpdateSoundIndicator();
  void UpdateBonusFades();
  void UpdateWinEffects();
  void UpdateFreeSpins();
  void UpdateBackKey();
  void UpdatePayoutIndicators();
  void UpdateBoostCountdowns();
  // The big-win banner's count-up text, last in the frame step.
  void UpdateBigWinCounter();
  // The numbered tab of every configured payline, in the GUI pass.
  void DrawLineTabs();
  // The paytable or a panel stands over the reels.
  bool ReelsCovered() const;
  // From a cell point to where a line's ends stop: half a cell and a quarter
  // of the gap between reels out, under the reel frame's thin sides.
  float ReelEdgeOffset(int reel) const;
  // The chest values over the chest stage while a bonus game runs (GUI pass).
  void DrawChestValues();
  // The boosts' online check: without internet the no-internet panel shows
  // instead of `ownPanel` and the caller does nothing more.
  bool OfflineShown(const eng::Ref<eng::GameObject>& ownPanel);
  // The symbol kinds the frequency boosts change (null when the table lacks them).
  IconInfo* BonusKind();
  IconInfo* ScatterKind();
  // A trip whose scene this game does not have: logs it and says so (true).
  bool RefuseTrip(const char* trip, const char* scene);
  // The four bonus trips, told apart by their scene, value and flag (bonus_trips.cpp).
  eng::Routine BonusTrip(const BonusTripInfo& trip);
  // Per-frame steps of the spin cycle.
  void MoveReels(float dt);
  void SpringBack(float dt);
  void UpdateSpinMusic(float dt);

  // Copies the symbol table's rule fields into ruleTable_ (reel_strips.cpp).
  void TakeRuleTable();
  // Decorative symbols above reel r's top cell (the landing's overshoot).
  void AddReelCaps(int r);
  void CheckFixedPositions();
  const AudioInfo* Sound(int index) const;
  void SaveDoubleUpImages();
  UserData* profile() const;

  // The spin's record, stored with its stake when it fixes its result and
  // again when it settles.
  SpinRecord RecordOfSpin(double stake) const;
  void StoreSpin(bool settled);
  void StoreFreeSpinSeries();

  rules::EvalResult eval_;
  int64_t currentPlay_ = 0;
  SpinRecord currentRecord_;
  std::vector<int> forcedFace_;            // the face the next strips end on
  std::optional<double> settlingWin_;      // the stored win of a spin settled after a restart
  std::vector<rules::SymbolRule> ruleTable_;
  std::vector<rules::LineRows> ruleLines_;
  uint64_t settledSpins_ = 0;
  uint64_t spinsStarted_ = 0;
  uint64_t freeSpinsInSeries_ = 0;
  uint64_t seriesCutShort_ = 0;
  bool configurationComplete_ = true;
  // Counts the big-win and five-of-a-kind shows started; a show hides its
  // banner only while no later show has taken it over.
  uint64_t bigWinShows_ = 0;
  // The chest values' label style, set for each GUI pass.
  eng::GuiStyle valueStyle_;
  uint64_t fiveOfKindShows_ = 0;
  double fiveOfKindWin_ = 0;  // the amount the five-of-a-kind banner shows
  bool bigWinSkipped_ = false;
};

}  // namespace slots
