// The win presentation: the paying lines shown one after another with their
// symbols framed and animated while the rest of the face is dimmed, the
// blinking double-up offer, the coin shower, the free-spins banner, the
// landing animation of bonus symbols and the level-up show.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/audio.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

// A presented line is on screen for the first 0.75 s of its 1-second turn.
constexpr float kLineShownFor = 0.75f;
constexpr float kLineTurn = 1;
constexpr double kDoubleUpBlink = 0.3;

SlotInfo* Cell(OrventSlots& m, int r, int s) {
  if (r < 0 || s < 0 || static_cast<size_t>(r) >= m.reelInfo.size()) return nullptr;
  auto& strip = m.reelInfo[static_cast<size_t>(r)].slotOrder;
  return static_cast<size_t>(s) < strip.size() ? &strip[static_cast<size_t>(s)] : nullptr;
}

const IconInfo* Kind(const OrventSlots& m, const SlotInfo& c) {
  if (c.ID < 0 || static_cast<size_t>(c.ID) >= m.iconInfo.size()) return nullptr;
  return &m.iconInfo[static_cast<size_t>(c.ID)];
}

eng::SpriteRenderer* Image(const eng::Ref<eng::GameObject>& object) {
  eng::GameObject* go = object.get();
  return go ? go->GetComponent<eng::SpriteRenderer>() : nullptr;
}

void Show(const eng::Ref<eng::GameObject>& object, const eng::Sprite& picture) {
  if (!picture.valid()) return;
  if (eng::SpriteRenderer* image = Image(object)) image->sprite = picture;
}

// Any reel still moving (a new spin has started).
bool ReelsSpinning(const OrventSlots& m) {
  for (const ReelInfo& reel : m.reelInfo)
    if (reel.spinning) return true;
  return false;
}

void SetVisibleAlpha(OrventSlots& m, float alpha) {
  for (ReelInfo& reel : m.reelInfo) {
    const int length = static_cast<int>(reel.slotOrder.size());
    for (int p = length - 1; p >= length - m.numOfSlots && p >= 0; --p)
      if (eng::SpriteRenderer* image = Image(reel.slotOrder[static_cast<size_t>(p)].sprite)) image->material.color.a = alpha;
  }
}

}  // namespace

// --- the winning lines, one per second -----------------------------------------------

eng::Routine OrventSlots::ChangeWiningLine() {
  winningLineCount = 0;
  while (displayWinningLine) {
    // The search wraps over every line and starts with the current one.
    const size_t count = linesInfo.lineInfo.size();
    size_t visited = 0;
    auto isWinner = [&] {
      return winningLineCount >= 0 && static_cast<size_t>(winningLineCount) < count &&
             linesInfo.lineInfo[static_cast<size_t>(winningLineCount)].winner;
    };
    while (!isWinner()) {
      if (++visited >= count) co_return;
      IncWinningLineCount();
    }
    HideAllLines();
    effectsTimer = 0;
    AnimateLineIcons();
    co_await eng::Wait(kLineTurn);
    IncWinningLineCount();
  }
}

void OrventSlots::IncWinningLineCount() {
  winningLineCount += 1;
  if (winningLineCount > static_cast<int>(linesInfo.lineInfo.size()) - 1) winningLineCount = 0;
}

void OrventSlots::AnimateLineIcons() {
  if (winningLineCount < 0 || static_cast<size_t>(winningLineCount) >= linesInfo.lineInfo.size()) return;
  const size_t index = static_cast<size_t>(winningLineCount);
  const LineInfo& line = linesInfo.lineInfo[index];
  DarkIcons();
  if (line.lineNumbers.size() < static_cast<size_t>(rules::kNumReels)) return;

  auto stripIndexOn = [&](int r) {
    const int row = line.lineNumbers[static_cast<size_t>(r)] - r * numOfSlots;
    return static_cast<int>(reelInfo[static_cast<size_t>(r)].slotOrder.size()) - 1 - row;
  };
  const int reels = std::min(rules::kNumReels, static_cast<int>(reelInfo.size()));

  // A line that won this spin only by its bonus symbols still holds the run
  // of an earlier spin; its own cells are the bonus symbols that landed on it.
  const auto& evaluated = lastEvaluation().lines;
  const bool paidNow = index >= evaluated.size() || evaluated[index].paid;
  if (line.winner && !paidNow) {
    for (int r = 0; r < reels; ++r) {
      const int s = stripIndexOn(r);
      const SlotInfo* c = Cell(*this, r, s);
      if (c && c->ID == bonusIconID && c->canAnimate) StartCoroutine(AnimateIcon(r, s));
    }
    return;
  }

  const int n = std::min(static_cast<int>(line.winningIconIDs.size()), reels);
  for (int j = 0; j < n; ++j) {
    const int r = payoutOrder == PayoutOrder::fromLeft ? j : rules::kNumReels - 1 - j;
    if (r >= reels) continue;
    StartCoroutine(AnimateIcon(r, stripIndexOn(r)));
  }
}

eng::Routine OrventSlots::AnimateIcon(int r, int s) {
  SlotInfo* c = Cell(*this, r, s);
  if (!c || !c->canAnimate) co_return;
  if (winningLineCount < 0 || static_cast<size_t>(winningLineCount) >= linesInfo.lineInfo.size()) co_return;
  const LineInfo& line = linesInfo.lineInfo[static_cast<size_t>(winningLineCount)];

  if (static_cast<size_t>(r) < square.size() && static_cast<size_t>(r) < line.lineNumbers.size()) {
    const eng::Vec3 p = linePositions[eng::ClampIndex(line.lineNumbers[static_cast<size_t>(r)], linePositions.size())];
    Square& frame = square[static_cast<size_t>(r)];
    frame.position({p.x, p.y});
    frame.setColor(line.thisColor);
    frame.setActive(true);
  }
  CutLine(r);
  const eng::Ref<eng::GameObject> symbol = c->sprite;
  if (eng::SpriteRenderer* image = Image(symbol)) image->material.color = eng::Color::White();

  const IconInfo* kind = Kind(*this, *c);
  if (!kind || kind->spriteAnimation.empty()) co_return;
  // Copies: the symbol table and the strips may change while this waits.
  const std::vector<eng::Sprite> frames = kind->spriteAnimation;
  const eng::Sprite still = kind->sprite;
  const double pause = kind->animatedFramesPerSecond;

  for (size_t f = 0; f < frames.size(); ++f) {
    Show(symbol, frames[f]);
    // A new spin steps through what is left at once.
    if (ReelsSpinning(*this)) continue;
    co_await eng::Wait(pause);
    if (!ReelsSpinning(*this) && f + 1 == frames.size()) Show(symbol, still);
  }
}

void OrventSlots::DarkIcons() { SetVisibleAlpha(*this, 0.2f); }

void OrventSlots::LightIcons() { SetVisibleAlpha(*this, 1); }

eng::Routine OrventSlots::BonusAnimatedIcon(int r, int s) {
  const SlotInfo* c = Cell(*this, r, s);
  if (!c) co_return;
  const IconInfo* kind = Kind(*this, *c);
  if (!kind || kind->spriteAnimation.empty()) co_return;
  const std::vector<eng::Sprite> frames = kind->spriteAnimation;
  const double pause = kind->animatedFramesPerSecond;
  const eng::Ref<eng::GameObject> symbol = c->sprite;

  for (const eng::Sprite& frame : frames) {
    Show(symbol, frame);
    co_await eng::Wait(pause);
  }
  // Marked only while it is still the same symbol: a new spin has new strips.
  SlotInfo* landed = Cell(*this, r, s);
  if (!symbol || !landed || !(landed->sprite == symbol)) co_return;
  Show(symbol, frames.front());
  landed->canAnimate = true;
}

// --- the double-up offer ---------------------------------------------------------------

eng::Routine OrventSlots::BlinkWinBet() {
  auto doubleUp = [this]() -> ButtonInfo* { return buttonInfo.size() > 8 ? &buttonInfo[8] : nullptr; };
  if (const UserData* u = profile(); u && u->winDoubleBet)
    if (ButtonInfo* b = doubleUp())
      if (eng::GameObject* go = b->sprite.get()) go->SetActive(true);

  while (true) {
    ButtonInfo* b = doubleUp();
    if (!b) co_return;
    const UserData* u = profile();
    if (!u || !u->winDoubleBet) {
      if (eng::GameObject* go = b->sprite.get()) go->SetActive(false);
      co_return;
    }
    eng::Sprite shown = winBetButtonLight ? winBetButtonUpLight : tempButtonUp;
    winBetButtonLight = !winBetButtonLight;
    b->buttonUp = shown;
    if (eng::SpriteRenderer* image = Image(b->sprite)) image->sprite = shown;
    co_await eng::Wait(kDoubleUpBlink);
  }
}

// --- banners ------------------------------------------------------------------------------

eng::Routine OrventSlots::ShowBigFreeSpin(int count) {
  if (auto* banner = bigFreeSpins.get()) banner->SetActive(true);
  if (auto* label = numOfSpins.get()) label->text = std::to_string(count);
  co_await eng::Wait(2.1);
  if (auto* banner = bigFreeSpins.get()) banner->SetActive(false);
}

eng::Routine OrventSlots::LevelChange() {
  if (UserData* u = profile()) u->isNextLevel = false;
  spinning = true;  // no spin and no slot control during the show
  co_await eng::Wait(1);
  // One banner at a time: the show comes after a big win's, five of a kind's
  // or free spins' banner.
  if (BannerShown()) co_await eng::Until([this] { return !BannerShown(); });

  UserData* u = profile();
  const long long level = u ? u->level : 0;
  const long long reward = level * 100;
  if (eng::GameObject* show = nextLevel.get())
    if (eng::Transform* t = show->transform().Find("Level Text"))
      if (auto* label = t->gameObject().GetComponent<eng::TextLabel>())
        label->text = std::to_string(level) + "\n<size=5>\n<color=white>" + std::to_string(reward) + "</color></size>";
  if (u) {
    // The reward, the charge and the paid mark land together.
    UserData::StoreBatch batch(*u);
    AddCoins(static_cast<double>(reward), true, CoinKind::LevelReward);
    if (settings().GetInt("LevelRewardDue") != 0) settings().SetInt("LevelRewardDue", 0);
    // Each level also brings one triple-payout charge, kept at once.
    if (u->TripleXBr < std::numeric_limits<int>::max()) u->TripleXBr += 1;
    settings().SetInt("TripleXBr", u->TripleXBr);
    if (eng::UiText* t = TripleBrText.get()) t->text = std::to_string(u->TripleXBr);
  }
  UpdateText();
  displayWinningEffects = true;
  if (eng::GameObject* show = nextLevel.get()) {
    show->SetActive(true);
    if (auto* sound = show->GetComponent<eng::AudioSource>()) sound->Play();
  }
  co_await eng::Wait(5);

  if (eng::GameObject* show = nextLevel.get()) show->SetActive(false);
  spinning = false;
  // The reels did not move during the show: the next spin starts from rest.
  curSpinSpeed = 0;
  InterstitialAds();
}

// --- per frame -----------------------------------------------------------------------------

void OrventSlots::UpdateWinEffects() {
  const UserData* u = profile();
  // The coin shower runs while a counted-up win is still counting.
  if (displayWinningEffects && u) {
    const bool counting = u->fluxCoins != u->coins;
    if (counting != coinShowerEmission.enabled()) coinShowerEmission.SetEnabled(counting);
  }

  if (displayWinningLine) {
    effectsTimer += deltaTime();
    eng::GameObject* shown = nullptr;
    if (winningLineCount >= 0 && static_cast<size_t>(winningLineCount) < linesInfo.lineInfo.size())
      shown = linesInfo.lineInfo[static_cast<size_t>(winningLineCount)].lineParent.get();
    if (effectsTimer < kLineShownFor) {
      if (shown && !shown->activeSelf()) shown->SetActive(true);
    } else if (effectsTimer > kLineShownFor) {
      if (shown && shown->activeSelf()) shown->SetActive(false);
      HideSquares();
    }
    if (effectsTimer >= kLineTurn) effectsTimer = 0;
  }
}

// The big-win banner counts up with the coin counter.
void OrventSlots::UpdateBigWinCounter() {
  const UserData* u = profile();
  const eng::GameObject* banner = bigWin.get();
  if (banner && banner->activeSelf() && u)
    if (auto* label = bigWinText.get()) {
      std::string shown = std::to_string(eng::TruncSat<long long>(std::round(u->fluxCoins - u->oldCoins)));
      if (label->text != shown) label->text = std::move(shown);
    }
}

}  // namespace slots
