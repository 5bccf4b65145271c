// The spin cycle: starting a spin, moving the reels each frame, stopping
// them left to right with the spring-back, and settling the spin when the
// last reel stops. The result was fixed when the spin started; nothing is
// evaluated while the reels run.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/engine/audio.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/numeric.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

// Carries a spin from request to payout. Spin refuses or takes the stake, fixes and stores the
// result as an unsettled play, and sets the reels going; Update then moves them each frame, and a
// reel that reaches its goal goes through StopReel. The last reel's stop pays the win, advances or
// closes the free-spin series and stores the same play as settled. The play's identity and record
// travel between these steps in currentPlay_ and currentRecord_, while settlingWin_ is set when a
// play from an earlier run is being closed.
std::string UtcText(const eng::DateTime& t) {
  char buf[32];
  // Zero padding keeps the width fixed, as in "2024-01-05 09:07:03 UTC", so these texts sort in
  // time order.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d UTC", t.Year(), t.Month(), t.Day(), t.Hour(),
                t.Minute(), t.Second());
  return buf;
}

}  // namespace

UserData* OrventSlots::profile() const { return userData.get(); }

// Gives null for an index outside the table, so callers test the result. The pointer goes into the
// vector and is good until audioInfo changes size.
const AudioInfo* OrventSlots::Sound(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= audioInfo.size()) return nullptr;
  return &audioInfo[static_cast<size_t>(index)];
}

// Usable levels are limited by both the table and maxBet: 10 amounts with maxBet 4 leave 5 levels,
// indices 0 to 4. A negative maxBet counts as 0, and a missing profile as bet 0.
int OrventSlots::BetIndex() const {
  const UserData* u = profile();
  const double bet = u ? static_cast<double>(u->currentBet) : 0.0;
  // A stored bet index outside the table would read past it.
  const size_t levels = std::min(betAmounts.size(), static_cast<size_t>(std::max(maxBet, 0)) + 1);
  return static_cast<int>(eng::ClampIndex(bet, levels));
}

float OrventSlots::LineBet() const {
  // An empty table must be caught before the lookup, since it has no entry even at index 0.
  if (betAmounts.empty()) return 0;
  return betAmounts[static_cast<size_t>(BetIndex())];
}

float OrventSlots::GetTotalBet() const { return static_cast<float>(lineCount) * LineBet(); }

void OrventSlots::AddCoins(double amount, bool increment, CoinKind kind) {
  if (UserData* u = profile())
    u->AddCoins(amount, increment, eng::TruncSat<int>(static_cast<double>(u->currentBet)), kind, currentPlay_);
  // The sum grows even without a profile. Spin restarts it at 0, or at the series winnings during
  // free spins.
  totalPayout += amount;
}

// Reads the machine's current members, so the face and the line values must already be those of
// the spin being recorded. Lines at or beyond lineCount are left out: with 20 active lines,
// indices 0 to 19 are looked at.
SpinRecord OrventSlots::RecordOfSpin(double stake) const {
  SpinRecord r;
  const UserData* u = profile();
  r.face = faceIcons;
  r.rowsPerReel = numOfSlots;
  r.stake = stake;
  r.freeSpin = u && u->scatterSpinning;
  r.freeSpinsWon = tempScatter;
  r.lineCount = lineCount;
  r.lineBet = LineBet();
  const auto& lines = linesInfo.lineInfo;
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < lineCount; ++i) {
    if (lines[i].winningValue <= 0) continue;
    r.lines.push_back({static_cast<int>(i), lines[i].winningValue, lines[i].winningIconIDs});
    r.win += lines[i].winningValue;
  }
  r.balance = u ? u->coins : 0;
  return r;
}

// Called twice for a play: with false once the result is fixed, and with true after it is paid. A
// currentPlay_ of 0 means there is no play to store.
void OrventSlots::StoreSpin(bool settled) {
  UserData* u = profile();
  if (!u || currentPlay_ == 0) return;
  // For a play carried over from an earlier run, the stored lines, win and face are kept, because
  // those are what gets paid.
  if (settled && !settlingWin_) {
    // What the lines paid as the reels stopped.
    SpinRecord now = RecordOfSpin(currentRecord_.stake);
    currentRecord_.lines = std::move(now.lines);
    currentRecord_.win = now.win;
    currentRecord_.face = faceIcons;
  }
  // Taken again here because the credits have changed the balance since the record was made at the
  // start.
  if (settled) currentRecord_.balance = u->coins;
  u->StorePlay({currentPlay_, EncodeSpinRecord(currentRecord_), settled});
}

// The series in progress, so a restart goes on with it: the spins left, the
// winnings so far, whether one runs.
void OrventSlots::StoreFreeSpinSeries() {
  UserData* u = profile();
  if (!u) return;
  eng::Settings& s = settings();
  // A missing key reads as -1, which differs from an empty series' 0, so the first call writes it.
  // Unchanged values are not written again.
  if (s.GetInt("FreeSpinsLeft", -1) != u->scattersLeft) s.SetInt("FreeSpinsLeft", u->scattersLeft);
  if (s.GetFloat("FreeSpinsWon", -1) != u->totalFreeCoins) s.SetFloat("FreeSpinsWon", u->totalFreeCoins);
  if (s.GetInt("FreeSpinsActive", -1) != (u->scatterSpinning ? 1 : 0)) u->SetBoolPrefs("FreeSpinsActive", u->scatterSpinning);
}

// Called just before BlinkWinBet starts, so the copy is there for setDefaultButtonLeaderBoard to
// put back.
void OrventSlots::SaveDoubleUpImages() {
  if (buttonInfo.size() > 8) {
    tempButtonUp = buttonInfo[8].buttonUp;
    tempButtonDown = buttonInfo[8].buttonDown;
  }
}

// The next spin withdraws a standing double-up offer: button 8 gets its own
// images back.
void OrventSlots::setDefaultButtonLeaderBoard() {
  if (buttonInfo.size() > 8) {
    ButtonInfo& b = buttonInfo[8];
    b.buttonUp = tempButtonUp;
    b.buttonDown = tempButtonDown;
    if (eng::GameObject* go = b.sprite.get())
      if (auto* image = go->GetComponent<eng::SpriteRenderer>()) image->sprite = b.buttonUp;
  }
  if (UserData* u = profile()) u->winDoubleBet = false;
}

void OrventSlots::OnMouseDown() { log().Write("MouseDown"); }
void OrventSlots::OnMouseUp() { log().Write("Drag ended!"); }

// --- starting a spin ------------------------------------------------------------

void OrventSlots::Spin(float Deduction) {
  UserData* u = profile();
  // The two request counters move even when the spin is then refused.
  if (u && !u->scatterSpinning) u->counterBonus += 1;
  // Comes before the refusal test below, so a request that is then refused still withdraws the
  // offer.
  if (u && u->winDoubleBet) setDefaultButtonLeaderBoard();
  if (u && !u->tripleWinPayout && u->doubleWinEnabled && !u->doubleWinPayout && !u->scatterSpinning) {
    u->counterDoubleWin += 1;
    // With nextDoubleWinPopup at 5, four counted requests go on and the fifth opens the panel,
    // resets the count and returns with no stake taken.
    if (u->counterDoubleWin == u->nextDoubleWinPopup) {
      if (auto* panel = DoubleWinPanel.get()) panel->SetActive(true);
      u->counterDoubleWin = 0;
      return;
    }
  }
  // A stake equal to the balance is accepted. A play still pending blocks new ones until it has
  // been settled.
  if (spinning || !u || u->inBonusGame || u->pendingPlay || static_cast<double>(Deduction) > u->coins) return;

  effectsTimer = 0;
  totalPayout = u->scatterSpinning ? u->totalFreeCoins : 0;
  displayWinningEffects = false;
  displayWinningLine = false;
  coinShowerEmission.SetEnabled(false);

  GenerateLineInfo();
  DarkenButtons();
  HideSquares();
  if (auto* b = bigWin.get()) b->SetActive(false);
  UpdateText();

  isBackGroundAudioFadeOut = false;
  // After these 5 seconds UpdateSpinMusic starts the fade; from volume 0.3 at 0.08 per second it
  // lasts about 3.75 seconds.
  backGroundAudioTimer = 5;
  if (auto* music = backgroundSpinAudio.get()) {
    music->volume = 0.3f;
    if (!music->isPlaying()) music->Play();
  }

  spinning = true;
  if (auto* burst = sendDiamonds.get()) {
    sendDiamondsEmission.SetEnabled(true);
    burst->Play();
  }

  {
    // The stake, the experience, the face, the result and the win are
    // stored together before anything moves.
    UserData::StoreBatch batch(*u);
    // The id is needed first, because the stake's coin movement and the stored record both carry
    // it.
    currentPlay_ = u->NextPlayId();
    u->MoveCoins(-static_cast<double>(Deduction), CoinKind::Stake, currentPlay_);
    u->fluxCoins = u->coins;
    // Experience follows the line bet times the lines, whatever Deduction was.
    u->AddExperience(static_cast<double>(LineBet()) * lineCount);

    // The order is fixed: the payout is worked out from the new face, and the record copies the
    // line values the payout has set.
    GenerateNewReels();
    CalculatePayout();
    currentRecord_ = RecordOfSpin(Deduction);
    currentRecord_.time = UtcText(engine().clock().UtcNow());
    // Stored as unsettled, so if the run is cut off here SettlePendingPlay can find the play and
    // pay it.
    StoreSpin(false);
    if (u->scatterSpinning) {
      // The series driver counts this spin off right after it starts.
      const int left = u->scattersLeft;
      // The store gets the count without this spin while memory keeps the old one for the driver
      // to lower: with 5 left, 4 is stored and 5 stays in memory. A restart therefore does not
      // grant this spin again.
      u->scattersLeft = std::max(0, left - 1);
      StoreFreeSpinSeries();
      u->scattersLeft = left;
    }
  }
  ++spinsStarted_;

  const AudioInfo* stop = Sound(1);
  for (ReelInfo& reel : reelInfo) {
    reel.spinning = true;
    if (eng::GameObject* go = reel.reel.get())
      if (auto* player = go->GetComponent<eng::AudioSource>()) {
        if (stop) player->volume = stop->audioVolume;
        player->rolloffMode = eng::AudioRolloffMode::Linear;
        player->spatialBlend = 0;
      }
  }
}

// --- the per-frame step ---------------------------------------------------------------

void OrventSlots::Update() {
  const float dt = deltaTime();
  if (iconsPerReel != prevIconCount) GenerateNewReels();
  if (generatingLine) GenerateNewLine();
  UpdatePointerInput();
  UpdateSoundIndicator();
  UpdateBonusFades();
  // Runs before SpringBack, so a reel stopped in this frame already begins its way back in the
  // same frame.
  if (spinning) MoveReels(dt);
  UpdateWinEffects();
  UpdateFreeSpins();
  SpringBack(dt);
  UpdateBackKey();
  UpdatePayoutIndicators();
  UpdateSpinMusic(dt);
  UpdateBoostCountdowns();
  UpdateBigWinCounter();
}

void OrventSlots::MoveReels(float dt) {
  // Closes the share dt of the gap to full speed: from 0 towards 50 with dt 0.02 the speed becomes
  // 1. The last stop resets it to 0, so the next spin speeds up from rest.
  curSpinSpeed += (spinSpeed - curSpinSpeed) * eng::Clamp01(dt);
  const float step = curSpinSpeed * dt;
  const int reels = std::min(numOfReels, static_cast<int>(reelInfo.size()));
  for (int r = 0; r < reels; ++r) {
    ReelInfo& reel = reelInfo[static_cast<size_t>(r)];
    if (!reel.spinning) continue;
    eng::GameObject* container = reel.reel.get();
    if (!container) continue;
    // The goal lies past the resting place by reboundAmount: target -10 with rebound 2 gives -12,
    // and SpringBack then lifts the reel to -10.
    const float goal = reel.targetPosition - static_cast<float>(reboundAmount);
    eng::Vec3 p = container->transform().position();
    // The bounded move lands exactly on the goal, so every reel stops.
    p.y = eng::MoveTowards(p.y, goal, step);
    container->transform().SetPosition(p);
    if (p.y == goal) StopReel(r);
  }
}

void OrventSlots::SpringBack(float dt) {
  // Clamping to 1 keeps a long frame from overshooting. With reboundSpeed 10 and dt 0.02, a gap of
  // 2 shrinks to 1.6.
  const float t = eng::Clamp01(static_cast<float>(reboundSpeed) * dt);
  for (ReelInfo& reel : reelInfo) {
    if (reel.spinning) continue;
    eng::GameObject* container = reel.reel.get();
    if (!container) continue;
    eng::Vec3 p = container->transform().position();
    if (p.y < reel.targetPosition) {
      p.y += (reel.targetPosition - p.y) * t;
      container->transform().SetPosition(p);
    }
  }
}

void OrventSlots::UpdateSpinMusic(float dt) {
  if (backGroundAudioTimer > 0) {
    backGroundAudioTimer -= dt;
    if (backGroundAudioTimer <= 0) isBackGroundAudioFadeOut = true;
  }
  eng::AudioSource* music = backgroundSpinAudio.get();
  // The volume test ends the fade's work once the music has been stopped and set to 0.
  if (isBackGroundAudioFadeOut && music && music->volume > 0) {
    const float v = music->volume - 0.08f * dt;
    if (v < 0) {
      music->Stop();
      music->volume = 0;
    } else {
      music->volume = v;
    }
  }
}

// --- stopping a reel -------------------------------------------------------------------

void OrventSlots::StopReel(int key) {
  // MoveReels calls this for a reel that reached its goal; SettlePendingPlay calls it directly for
  // the last reel to settle a stored play without any movement.
  if (key < 0 || static_cast<size_t>(key) >= reelInfo.size()) return;
  ReelInfo& reel = reelInfo[static_cast<size_t>(key)];
  reel.spinning = false;
  if (const AudioInfo* s = Sound(1); s && s->audioClip.valid())
    if (eng::GameObject* go = reel.reel.get())
      if (auto* player = go->GetComponent<eng::AudioSource>()) player->PlayOneShot(s->audioClip);

  // A bonus symbol lands on a line that can still collect three.
  const int strip = static_cast<int>(reel.slotOrder.size());
  const float blank = static_cast<size_t>(key) < blankReel.size() ? blankReel[static_cast<size_t>(key)] : 0.0f;
  const int active = std::min(lineCount, static_cast<int>(linesInfo.lineInfo.size()));
  for (int i = 0; i < active; ++i) {
    const LineInfo& line = linesInfo.lineInfo[static_cast<size_t>(i)];
    if (line.lineNumbers.size() <= static_cast<size_t>(key) || static_cast<size_t>(i) >= tempBonusCounter.size()) continue;
    const int cell = line.lineNumbers[static_cast<size_t>(key)];
    if (cell < 0 || static_cast<size_t>(cell) >= faceIcons.size()) continue;
    curSymbol = static_cast<float>(faceIcons[static_cast<size_t>(cell)]) + blank;
    // The count must be at least key - 2 for three to remain possible: reel 2 accepts 0 earlier
    // symbols, reel 3 needs 1 and reel 4 needs 2.
    if (curSymbol == static_cast<float>(bonusIconID) && tempBonusCounter[static_cast<size_t>(i)] - key >= -2) {
      if (auto* a = bonusSymbolAudio.get()) a->Play();
      // Cells are numbered reel by reel: with 4 rows, cell 9 is row 1 of reel 2. Rows count back
      // from the strip's end, so on a strip of 30 that is position 28.
      const int row = cell - key * numOfSlots;
      StartCoroutine(BonusAnimatedIcon(key, strip - 1 - row));
      tempBonusCounter[static_cast<size_t>(i)] += 1;
    }
  }
  if (key != rules::kNumReels - 1) return;

  // Reel 4 always stops last: its stop settles the spin.
  UserData* u = profile();
  curSpinSpeed = 0;
  spinning = false;
  if (auto* own = gameObject().GetComponent<eng::AudioSource>()) own->Stop();
  // The counts belong to one spin; left standing, they would let the next spin's symbols pass the
  // three-symbol test too early.
  std::fill(tempBonusCounter.begin(), tempBonusCounter.end(), 0);

  float amount = 0;
  for (const LineInfo& line : linesInfo.lineInfo)
    if (line.winningValue > 0) amount += line.winningValue;
  // A spin settled after a restart pays what it won when it was fixed.
  if (settlingWin_) amount = static_cast<float>(*settlingWin_);
  for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
    const LineInfo& line = linesInfo.lineInfo[i];
    if (!line.winner) continue;
    // A line won only by its bonus symbols still holds an earlier spin's
    // run; its cells are marked by their landing animation instead.
    if (i < eval_.lines.size() && !eval_.lines[i].paid) continue;
    for (size_t j = 0; j < line.winningIconIDs.size() && j < reelInfo.size(); ++j) {
      // When wins run from the right, entry j belongs to the mirrored reel: with 5 reels, j = 0 is
      // reel 4.
      const size_t r = payoutOrder == PayoutOrder::fromLeft ? j : reelInfo.size() - 1 - j;
      auto& order = reelInfo[r].slotOrder;
      const int p = static_cast<int>(order.size()) - 1 - line.winningIconIDs[j];
      if (p >= 0 && static_cast<size_t>(p) < order.size()) order[static_cast<size_t>(p)].canAnimate = true;
    }
  }
  ++settledSpins_;
  // Without a profile there is nobody to pay, but the reels are already released and the stop is
  // counted.
  if (!u) return;
  // The win, the series and the settled record land in one transaction.
  UserData::StoreBatch batch(*u);

  // The offer never stands on a stop that starts a bonus game of its own, nor
  // over free spins, which could win a chest game the offer would cover.
  if (amount == 0 && u->counterBonus >= u->nextBonus && tempBonusState == 0 && tempScatter == 0 &&
      u->scattersLeft == 0)
    if (auto* panel = BonusSpinPanel.get()) panel->SetActive(true);
  if (tempBonusState > 0) CallBonus();
  const float lineBet = LineBet();
  // The win must exceed 200 line bets: at 0.5 a line, 100 is not enough and 101 is. The first test
  // avoids dividing by zero.
  if (lineBet > 0 && amount / lineBet > 200) displayWinningEffects = true;

  if (amount > 0) {
    if (u->scatterSpinning) {
      // Wins inside a series are only gathered here; the coins move once, when the series closes.
      u->totalFreeCoins += amount;
      totalPayout = u->totalFreeCoins;
    } else {
      AddCoins(amount, displayWinningEffects, CoinKind::LineWin);
    }
    u->winDoubleBet = true;
    SaveDoubleUpImages();
    StartCoroutine(BlinkWinBet(), "BlinkWinBet");
    displayWinningLine = true;
    StartCoroutine(ChangeWiningLine(), "ChangeWiningLine");
  } else {
    u->winDoubleBet = false;
  }

  // Stands after the win is booked, so the spin that starts a series is paid as an ordinary line
  // win and not into the series.
  if (tempScatter > 0) {
    scatterTimer = 2;
    // Spins won during a series add to those left: 3 left plus 5 won makes 8.
    u->scattersLeft += tempScatter;
    if (!u->scatterSpinning) SetFreeSpinBack();
    u->scatterSpinning = true;
    StartCoroutine(ShowBigFreeSpin(tempScatter), "ShowBigFreeSpin");
    tempScatter = 0;
    if (tempBonusState == 0)
      if (auto* fx = specialAudio.get()) {
        if (fx->isPlaying()) fx->Stop();
        if (const AudioInfo* s = Sound(2)) fx->PlayOneShot(s->audioClip, s->audioVolume);
      }
  }

  if (u->scatterSpinning && u->scattersLeft > 0 && freeSpinsInSeries_ >= freeSpinSeriesLimit) {
    log().Warning("OrventSlots: the free-spin series stopped after " + std::to_string(freeSpinsInSeries_) +
                  " free spins with " + std::to_string(u->scattersLeft) +
                  " still pending; it is credited what it has won");
    ++seriesCutShort_;
    // Setting the count to 0 here sends the series through the closing block below, which credits
    // it.
    u->scattersLeft = 0;
    if (auto* counter = scatterObject.get()) counter->SetActive(false);
    if (auto* info = infoWord.get()) info->SetActive(true);
  }

  bool seriesEnded = false;
  if (u->scattersLeft == 0) {
    freeSpinsInSeries_ = 0;
    const eng::GameObject* offer = BonusSpinPanel.get();
    if (offer && offer->activeSelf()) DarkenButtons();
    else LightenButtons();
    if (u->scatterSpinning) {
      ReSetFreeSpinBack();
      // Cleared because AddCoins below adds the whole series again; a series of 50 would otherwise
      // show as 100.
      totalPayout = 0;
      seriesEnded = true;
    }
    u->scatterSpinning = false;
    // A series that won something still earns the double-up offer when its last spin won nothing.
    if (amount == 0 && u->totalFreeCoins > 0) {
      u->winDoubleBet = true;
      SaveDoubleUpImages();
      StartCoroutine(BlinkWinBet(), "BlinkWinBet");
    }
    // A series is credited once, as one counted-up win; 0 when none ran.
    const double series = u->totalFreeCoins;
    AddCoins(series, true, CoinKind::SeriesTotal);
    u->totalFreeCoins = 0;
  }
  // Must follow the credit and the reset of the series total, or a restart would restore winnings
  // that were already paid.
  StoreFreeSpinSeries();
  StoreSpin(true);
  // Cleared only after StoreSpin, which reads it to decide whether to keep the stored lines and
  // win.
  settlingWin_.reset();

  if (auto* fire = freeSpinfire.get()) fire->SetActive(u->scatterSpinning);

  // Five of a kind takes the place of the big-win show, and a closing series suppresses the latter
  // too.
  if (ifFiveOfKind) {
    fiveOfKindWin_ = amount;
    StartCoroutine(ShowFiveOfKind(), "ShowFiveOfKind");
  }
  else if (displayWinningEffects && !seriesEnded) StartCoroutine(ShowBigWin(amount), "ShowBigWin");

  UpdateText();
  // A level reward due during free spins or a bonus game waits for a later stop.
  if (u->isNextLevel && !u->scatterSpinning && !u->inBonusGame) StartCoroutine(LevelChange(), "LevelChange");
}

}  // namespace slots
