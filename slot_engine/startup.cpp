// Scene start-up of the machine: the set-up when it is created (constants,
// the profile, the first reels and lines) and the start routine on the
// scene's first frame (credits a bonus trip's result and restores boosts,
// free spins and pending offers). Both in the game's exact order.
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "profile/find_profile.hpp"
#include "profile/handoff.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_features/paytable.hpp"

namespace slots {
namespace {

const char* BoolText(bool b) { return b ? "True" : "False"; }

// First entry of the type, or `current` when there is none.
int FirstOfType(const std::vector<IconInfo>& table, IconInfo::IconType type, int current) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].iconType == type) return static_cast<int>(i);
  return current;
}

}  // namespace

void OrventSlots::CheckFixedPositions() {
  // The machine reads these table positions directly; a short table would be
  // read past its end. Said once here; the readers skip what is missing.
  auto& lg = log();
  configurationComplete_ = true;
  if (audioInfo.size() < 8) {
    lg.Warning("OrventSlots: audioInfo has " + std::to_string(audioInfo.size()) +
               " sounds, sounds 1 to 7 need 8; the missing sounds are skipped");
    configurationComplete_ = false;
  }
  if (iconInfo.size() <= 7 || iconInfo[7].iconType != IconInfo::IconType::Scatter) {
    lg.Warning("OrventSlots: iconInfo entry 7 is not the scatter symbol; the more-scatters boost has no symbol to change");
    configurationComplete_ = false;
  }
  if (iconInfo.size() < 14) {
    lg.Warning("OrventSlots: iconInfo has " + std::to_string(iconInfo.size()) +
               " symbols, the paytable reads entries 9, 3, 2, 13 and 6; the missing rows stay empty");
    configurationComplete_ = false;
  }
  if (buttonInfo.size() < 10) {
    lg.Warning("OrventSlots: buttonInfo has " + std::to_string(buttonInfo.size()) +
               " buttons, button 8 (double up) and button 9 (collect bonus) need 10; the missing buttons are skipped");
    configurationComplete_ = false;
  }
}

void OrventSlots::Awake() {
  numOfSlots = 4;
  linePositions.fill({0, 0, 0});
  fadeValue = 1;
  numOfReels = 5;
  reelOffsetX = 0.18f;
  reelSpaceX = 0.2f;
  reelOffsetY = 0.85f;
  blankReel.assign(5, 0.0f);
  native_width = 480;
  native_height = 800;
  collectBonusButtonLight = true;
  winBetButtonLight = true;
  infoWordDefault = "Playing 40 lines.Good Luck!";
  infoWordWin = "Spin Pays:";
  log().Write("awake");

  eng::Engine& e = engine();
  if (!e.Find("UserData(Clone)") && prefabUserData && *prefabUserData)
    e.Instantiate(*prefabUserData, transform().position(), transform().rotation());
  userData = FindProfile(e);

  if (UserData* u = profile(); u && u->inExternalBonusGame) {
    u->inExternalBonusGame = false;
    u->interstitialBonusCounter += 1;
    if (u->interstitialBonusCounter > 0) {
      u->interstitialBonusCounter = 0;
      InterstitialAds();
    }
  }

  if (eng::GameObject* cam = e.Find("SlotCamera")) paytable = cam->GetComponent<Paytable>();
  if (auto* s = scatterObject.get()) s->SetActive(false);
  if (auto* p = bonusInfo.bonusInfoParent.get()) p->SetActive(false);
  coinShowerEmission = EmissionSwitch{coinShower};
  sendDiamondsEmission = EmissionSwitch{sendDiamonds};
  coinShowerEmission.SetEnabled(false);

  // The first strips already need the wild (its pieces stand whole on the
  // first face) and the bonus symbol (its landing check), so both are found
  // before them; the start routine finds them again as before.
  bonusIconID = FirstOfType(iconInfo, IconInfo::IconType::Bonus, bonusIconID);
  wildIconID = FirstOfType(iconInfo, IconInfo::IconType::Wild, wildIconID);
  CheckFixedPositions();
  if (UserData* u = profile()) u->KeepBetWithin(maxBet);

  GenerateNewReels();
  for (size_t r = 0; r < reelInfo.size(); ++r) RepositionReel(static_cast<int>(r), reelInfo[r].targetPosition);
  GenerateLineInfo();

  lineCount = static_cast<int>(linesInfo.lineInfo.size());
  tempBonusCounter.assign(linesInfo.lineInfo.size(), 0);
  iconsSet = true;
  fadeValue = 1;

  for (ButtonInfo& b : buttonInfo)
    if (eng::GameObject* go = b.sprite.get())
      if (auto* image = go->GetComponent<eng::SpriteRenderer>()) b.buttonUp = image->sprite;
  UpdateText();
  // Before anything can start a new spin.
  SettlePendingPlay();
}

void OrventSlots::Start() {
  // A level reward the last run did not pay is shown and paid now.
  if (UserData* u = profile(); u && u->isNextLevel && !spinning && !u->scatterSpinning && !u->inBonusGame)
    StartCoroutine(LevelChange(), "LevelChange");
  StartCoroutine(StartRoutine(), "Start");
}

void OrventSlots::SettlePendingPlay() {
  UserData* u = profile();
  if (!u) return;
  // A spin still unsettled in the store belongs to no machine now: the last
  // run was cut off, or the slot was left while its reels turned (the lobby
  // opens from the menu at any time). Either way it is settled here.
  u->FindUnsettledPlay();
  // A series restored from the store shows as one.
  if (u->scatterSpinning) SetFreeSpinBack();
  if (!u->pendingPlay) {
    if (u->scatterSpinning && u->scattersLeft == 0) {
      // Every spin of it settled but the series was not closed: close it.
      log().Write("Closing the free-spin series left open by the last run: " + eng::FormatNumber(u->totalFreeCoins));
      UserData::StoreBatch batch(*u);
      u->scatterSpinning = false;
      ReSetFreeSpinBack();
      AddCoins(u->totalFreeCoins, true, CoinKind::SeriesTotal);
      u->totalFreeCoins = 0;
      StoreFreeSpinSeries();
    }
    return;
  }
  const eng::PlayRecord play = *u->pendingPlay;
  u->pendingPlay.reset();
  currentPlay_ = play.id;
  std::optional<SpinRecord> rec = DecodeSpinRecord(play.data);
  if (!rec || rec->face.size() != static_cast<size_t>(numOfSlots) * reelInfo.size()) {
    log().Warning("The spin left unfinished by the last run (play " + std::to_string(play.id) +
                  ") cannot be read; it is closed without a win");
    u->StorePlay({play.id, play.data, true});
    return;
  }
  log().Write("Settling the spin left unfinished by the last run: play " + std::to_string(play.id) + ", win " +
              eng::FormatNumber(rec->win) + (rec->freeSpin ? " (free spin)" : ""));
  currentRecord_ = *rec;
  if (rec->lineCount >= 1 && static_cast<size_t>(rec->lineCount) <= linesInfo.lineInfo.size()) lineCount = rec->lineCount;
  forcedFace_ = rec->face;
  GenerateNewReels();
  forcedFace_.clear();
  for (size_t r = 0; r < reelInfo.size(); ++r) RepositionReel(static_cast<int>(r), reelInfo[r].targetPosition);
  CalculatePayout();
  settlingWin_ = rec->win;
  spinning = true;  // the last reel's stop settles it
  StopReel(rules::kNumReels - 1);
}

eng::Routine OrventSlots::StartRoutine() {
  eng::Engine& e = engine();
  {
    UserData* u = profile();
    log().Write("varable");
    log().Write("start");
    log().Write(std::string("userData.isDoubleWinScene ") + BoolText(u && u->isDoubleWinScene));
  }
  if (eng::GameObject* ind = doubleWinIdicator.get())
    if (auto* image = ind->GetComponent<eng::SpriteRenderer>()) image->material.color.a = 1;

  if (UserData* u = profile()) {
    if (!u->objCoinInfo) u->objCoinInfo = e.Find("CoinInfo");
    if (!u->objExpInfo) u->objExpInfo = e.Find("ExpInfo");
    if (!u->objLevelInfo) u->objLevelInfo = e.Find("LevelInfo");
  }
  input().simulateMouseWithTouches = true;

  bonusIconID = FirstOfType(iconInfo, IconInfo::IconType::Bonus, bonusIconID);
  wildIconID = FirstOfType(iconInfo, IconInfo::IconType::Wild, wildIconID);

  if (UserData* u = profile(); u && u->isDoubleWinScene) {
    CreditTrip(BetScore::coins, CoinKind::GambleReturn);
    displayWinningEffects = true;
    u->isDoubleWinScene = false;
    u->interstitialCounter += 1;
    if (u->interstitialCounter > 2) {
      u->interstitialCounter = 0;
      InterstitialAds();
      co_await eng::Wait(0.3);
    }
  }

  // The wait above: the profile is looked up again, never carried across it.
  UserData* u = profile();
  if (u) {
    u->winDoubleBet = false;
    u->isDoubleWinScene = false;
    if (u->isWheelScene) {
      CreditTrip(WheelScore::coins, CoinKind::TripCredit);
      EndExternalBonusGame();
    }
    u->isWheelScene = false;
    if (u->isMemoryScene) {
      CreditTrip(MemoryScore::coins, CoinKind::TripCredit);
      EndExternalBonusGame();
    }
    u->isMemoryScene = false;
    if (u->isHorceRace) {
      CreditTrip(BetScore::coins, CoinKind::TripCredit);
      EndExternalBonusGame();
    }

    if (auto* t = TripleBrText.get()) t->text = std::to_string(u->TripleXBr);
    if (auto* t = TripleTimerText.get()) t->gameObject().SetActive(u->IsTripleX);
    if (auto* img = TripleButtonImage.get()) img->sprite = TriplexTimer[u->IsTripleX ? 1 : 0];
    if (auto* anim = animatorTripleX.get()) anim->enabled = !u->IsTripleX;
    u->isHorceRace = false;
  }

  slotCamera = e.Find("SlotCamera");
  e.screen().neverSleep = true;
  if (!reelInfo.empty() && !reelInfo[0].slotOrder.empty()) {
    spriteSize = reelInfo[0].slotOrder[0].size.x;
    spriteSizeY = reelInfo[0].slotOrder[0].size.y;
  }
  background = e.Find("Classic Background");
  MakeSquares();

  if (u) {
    if (auto* t = bonusTimerObject.get()) t->SetActive(u->isMoreBonus);
    if (auto* t = scatterTimerObject.get()) t->SetActive(u->isMoreScatter);
    if (u->isMoreBonus) SetBonusFrequency();
    if (u->isMoreScatter) SetScatterFrequency();
    if (u->freeBonusActive) StartCoroutine("ShowCollectBonus");
    // A series interrupted by a bonus trip goes on with its spins left.
    if (u->scatterSpinning) SetFreeSpinBack();
  }

  if (eng::GameObject* info = infoWord.get())
    if (auto* label = info->GetComponent<eng::TextLabel>()) label->text = infoWordDefault;
  UpdateText();

  if (eng::GameObject* cam = slotCamera.get())
    if (auto* c = cam->GetComponent<eng::Camera>()) c->SetAspect(0.5859375f);
  if (u && u->review)
    if (auto* panel = RateUsPanel.get()) panel->SetActive(true);
  // A bonus game the last run left before its result is played now.
  if (u && !u->tripToResume.empty()) ResumeTrip();
}

// Back from a bonus trip: the profile's displays show again, controls unlock
// and an interrupted free-spin series goes on.
void OrventSlots::EndExternalBonusGame() {
  ShowUserData();
  displayWinningEffects = true;
  UserData* u = profile();
  if (!u) return;
  u->inBonusGame = false;
  u->inExternalBonusGame = false;
  if (auto* fire = freeSpinfire.get()) fire->SetActive(u->scatterSpinning);
}

void OrventSlots::HideUserData() {
  eng::Engine& e = engine();
  for (const char* name : {"CoinInfo", "ExpInfo", "LevelInfo"})
    if (eng::GameObject* go = e.Find(name)) go->SetActive(false);
}

void OrventSlots::ShowUserData() {
  UserData* u = profile();
  if (!u) return;
  for (eng::GameObject* go : {u->objCoinInfo.get(), u->objExpInfo.get(), u->objLevelInfo.get()})
    if (go) go->SetActive(true);
}

}  // namespace slots
