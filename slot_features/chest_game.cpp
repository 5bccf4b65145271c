// The bonus rotation and the chest pick game played inside the slot scene:
// the announcement and fade into the chest stage, a pick per press, the
// reveal of every chest, the credit and the way back to the reels, plus the
// chest values drawn in the GUI pass.
#include <span>
#include <string>

#include "slot_features/set_shown.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/physics.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/rules/bonus_rotation.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

constexpr float kPickReach = 100;  // world units a press on the chest stage reaches


// Looks a component up through a reference that may be empty: a missing object and a missing
// component both give null, so callers need a single check.
template <typename T>
T* On(const eng::Ref<eng::GameObject>& object) {
  eng::GameObject* go = object.get();
  return go ? go->GetComponent<T>() : nullptr;
}

// Picture and collider switch together. The collider is also the record of a closed chest:
// ClickBonus turns it off on a pick, and OpenFirstClosedChest skips chests whose collider is off.
void SetChestPickable(const BonusItemInfo& item, bool on) {
  if (auto* image = On<eng::SpriteRenderer>(item.object)) image->enabled = on;
  if (auto* hit = On<eng::Collider>(item.object)) hit->enabled = on;
}

}  // namespace

// --- the rotation -------------------------------------------------------------------

void OrventSlots::SetNextBonus() {
  UserData* u = profile();
  if (!u) return;
  u->bonusGame = rules::NextBonusGame(u->bonusGame);
}

// Steps the rotation and starts the game it lands on. Game 1 is played inside the slot scene; 2 to
// 5 are trips that load a scene of their own.
void OrventSlots::CallBonus() {
  UserData* u = profile();
  // No bonus starts under moving reels or inside another bonus game; the
  // rotation does not move for a refused call.
  if (!u || spinning || u->inBonusGame) return;
  SetNextBonus();
  switch (u->bonusGame) {
    case 1:
      // Taken now because BonusFade sets tempBonusState back to 0 after its first wait, while the
      // picks must last the whole chest game.
      picks = tempBonusState;
      StartCoroutine(BonusFade(), "BonusFade");
      break;
    case 2: StartCoroutine(Wheel(), "Wheel"); break;
    case 3: StartCoroutine(Memory(), "Memory"); break;
    case 4: StartCoroutine(Dice(), "Dice"); break;
    case 5: StartCoroutine(HorceRace(), "HorceRace"); break;
    default: break;
  }
}

// Every position takes a partner from below it, never itself, so no value
// stays where it was (the simulator draws the same way).
void OrventSlots::RandomArrangement(std::vector<float>& values) {
  rules::ShuffleChestValues(std::span<float>(values), random());
}

// --- the chest game ---------------------------------------------------------------------

eng::Routine OrventSlots::BonusFade() {
  {
    UserData* u = profile();
    if (!u) co_return;
    u->inBonusGame = true;
    if (eng::GameObject* s = scatterObject.get(); s && s->activeSelf()) s->SetActive(false);
    if (eng::TextLabel* t = bonusInfo.bonusAmountText.get()) t->text = std::to_string(tempBonusState);
    SetShown(bonusInfo.bonusInfoParent, true);
    // Shuffled in place before the wait; the loop further down then deals the values to the chests
    // by index.
    RandomArrangement(bonusInfo.winningAmounts);
    if (auto* own = gameObject().GetComponent<eng::AudioSource>(); own && own->isPlaying()) own->Stop();
    if (const AudioInfo* s = Sound(3))
      if (eng::AudioSource* fx = specialAudio.get()) fx->PlayOneShot(s->audioClip, s->audioVolume);
    if (auto* word = On<eng::Animation>(bonusInfo.bonusText)) word->Play("ShowBonusWord");
  }
  co_await eng::Wait(3.1);

  {
    // Looked up afresh, since the pointer from before the wait may no longer hold. Without a
    // profile the stage is still set up.
    UserData* u = profile();
    tempBonusState = 0;
    displayWinningEffects = false;
    displayWinningLine = false;
    coinShowerEmission.SetEnabled(false);
    for (LineInfo& line : linesInfo.lineInfo)
      if (eng::GameObject* go = line.lineParent.get()) go->SetActive(false);
    // Only the target changes here; UpdateBonusFades moves the sprites' alpha towards it frame by
    // frame.
    fadeValue = 0;
    if (u) u->fluxCoins = u->coins;
    for (ReelInfo& reel : reelInfo) SetShown(reel.reel, false);
    if (const AudioInfo* s = Sound(4))
      if (eng::AudioSource* fx = specialAudio.get()) fx->PlayOneShot(s->audioClip, s->audioVolume);
    if (auto* back = On<eng::Animation>(bonusInfo.bonusBackground)) back->Play("BonusStart");
    if (auto* music = On<eng::AudioSource>(bonusInfo.bonusBackground)) {
      if (const AudioInfo* s = Sound(5)) music->clip = s->audioClip;
      music->loop = true;
      music->Play();
    }
    const float lineBet = LineBet();
    const auto& amounts = bonusInfo.winningAmounts;
    for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i) {
      const BonusItemInfo& item = bonusInfo.bonusItemInfo[i];
      eng::GameObject* chest = item.object.get();
      if (!chest) continue;
      SetChestPickable(item, true);
      // A chest the scene gave no value holder gets one: it still pays and shows its value.
      auto* v = chest->GetComponent<BonusObjectValue>();
      if (!v) v = &chest->AddComponent<BonusObjectValue>();
      // A chest pays its amount times the line bet: an amount of 5 at a line bet of 20 is worth
      // 100. Chests beyond the end of the amounts list are worth 0.
      v->Value = i < amounts.size() ? amounts[i] * lineBet : 0;
    }
  }
  co_await eng::Wait(0.5);

  // The chest stage's camera now shows the game.
  if (auto* cam = On<eng::Camera>(slotCamera)) cam->enabled = false;
}

// Handles one press on the chest stage, given in screen coordinates. A press that hits no pickable
// chest returns before anything changes, so it costs no pick; a hit adds the chest's value to
// bonusWinnings, which EndBonusGame pays out later.
void OrventSlots::ClickBonus(eng::Vec3 position) {
  if (picks <= 0) return;
  eng::Camera* cam = bonusInfo.bonusCamera.get();
  if (!cam) return;
  eng::RaycastHit hit;
  // Only the object the ray reports counts: if that one is not tagged "Item", the press is
  // dropped, even with a chest behind it.
  if (!engine().Raycast(cam->ScreenPointToRay({position.x, position.y}), hit, kPickReach) || !hit.gameObject ||
      !hit.gameObject->CompareTag("Item"))
    return;
  eng::GameObject& chest = *hit.gameObject;

  if (const AudioInfo* s = Sound(6); s && s->audioClip.valid())
    if (auto* player = cam->gameObject().GetComponent<eng::AudioSource>()) {
      player->volume = s->audioVolume;
      player->PlayOneShot(s->audioClip);
    }
  if (auto* v = chest.GetComponent<BonusObjectValue>()) {
    bonusWinnings += v->Value;
    v->displayValue = true;
  }
  if (auto* image = chest.GetComponent<eng::SpriteRenderer>()) {
    // The closed picture is kept before it is overwritten, because CloseChest puts it back on the
    // chests when the game ends.
    closedChest = image->sprite;
    image->sprite = openChest;
  }
  // With its collider off the chest no longer answers the ray, so it cannot be picked and paid
  // twice.
  if (auto* collider = chest.GetComponent<eng::Collider>()) collider->enabled = false;

  picks -= 1;
  if (eng::TextLabel* t = bonusInfo.bonusAmountText.get()) t->text = std::to_string(picks);
  StartCoroutine(CheckPicks(), "CheckPicks");
}

// Picks a chest without a player, by sending ClickBonus a press at the screen position of the
// first chest whose collider is on. Returns true only if a pick was really used; `value`, which
// may be null, then receives that chest's worth.
bool OrventSlots::OpenFirstClosedChest(double* value) {
  const UserData* u = profile();
  const eng::Camera* cam = bonusInfo.bonusCamera.get();
  // Trips to other scenes set inBonusGame too, so inExternalBonusGame has to be ruled out to know
  // that the chest game is the one running.
  if (!u || !u->inBonusGame || u->inExternalBonusGame || picks <= 0 || !cam) return false;
  for (const BonusItemInfo& item : bonusInfo.bonusItemInfo) {
    eng::GameObject* go = item.object.get();
    const auto* hit = go ? go->GetComponent<eng::Collider>() : nullptr;
    if (!hit || !hit->enabled) continue;
    // ClickBonus returns nothing, so the pick count tells the outcome: 3 going to 2 is a hit, 3
    // staying 3 is a miss.
    const int before = picks;
    ClickBonus(cam->WorldToScreenPoint(go->transform().position()));
    if (picks == before) return false;  // the tap missed: something covers the chest
    if (value) {
      const auto* v = go->GetComponent<BonusObjectValue>();
      *value = v ? static_cast<double>(v->Value) : 0;
    }
    return true;
  }
  return false;
}

// Started after every pick, but goes on only when none is left. With 3 picks, the runs that see 2
// and 1 end at once, and the one that sees 0 waits a second and closes the game.
eng::Routine OrventSlots::CheckPicks() {
  if (picks != 0) co_return;
  co_await eng::Wait(1);
  StartCoroutine(EndBonusGame(), "EndBonusGame");
}

// Closes the chest game in stages: reveal all values for 2 seconds, play the closing animation and
// sound, then restore the reels and credit the winnings, and last request an advertisement.
eng::Routine OrventSlots::EndBonusGame() {
  picks = 0;
  SetShown(bonusInfo.bonusInfoParent, false);
  // Every chest's value shows now, picked or not.
  for (const BonusItemInfo& item : bonusInfo.bonusItemInfo) {
    // Disabling the renderer as well hides the chest picture, leaving just the values that
    // DrawChestValues draws.
    SetChestPickable(item, false);
    if (auto* v = On<BonusObjectValue>(item.object)) v->displayValue = true;
  }
  co_await eng::Wait(2);

  for (BonusItemInfo& item : bonusInfo.bonusItemInfo) {
    if (auto* v = On<BonusObjectValue>(item.object)) v->displayValue = false;
    // Back to 0 so that the values fade in from nothing in the next chest game.
    item.valueOpacity = 0;
  }
  if (auto* back = On<eng::Animation>(bonusInfo.bonusBackground); back && back->GetClip("BonusEnd"))
    back->Play("BonusEnd");
  if (const AudioInfo* s = Sound(7); s && s->audioClip.valid())
    if (eng::AudioSource* fx = specialAudio.get()) {
      fx->volume = s->audioVolume;
      fx->PlayOneShot(s->audioClip);
    }
  co_await eng::Wait(0.3);

  {
    UserData* u = profile();
    // Ends the bonus state: CallBonus, Double and the trips refuse to start while this flag is
    // set.
    if (u) u->inBonusGame = false;
    HideSquares();
    LightIcons();
    if (u) u->winDoubleBet = false;
    if (auto* cam = On<eng::Camera>(slotCamera)) cam->enabled = true;
    // Sends the fade the other way, so UpdateBonusFades brings the faded sprites back to full
    // alpha.
    fadeValue = 1;
    const double won = bonusWinnings;
    AddCoins(won, true, CoinKind::ChestGame);
    displayWinningEffects = true;
    // Cleared once credited; ClickBonus only ever adds to it, so a leftover would be paid again
    // after the next game.
    bonusWinnings = 0;
    UpdateText();
    if (auto* music = On<eng::AudioSource>(bonusInfo.bonusBackground); music && music->isPlaying()) music->Stop();
    for (ReelInfo& reel : reelInfo) SetShown(reel.reel, true);
    CloseChest();
  }

  UserData* u = profile();
  if (!u) co_return;
  u->interstitialBonusCounter += 1;
  // A counter that stood at 0 becomes 1, passes this test and returns to 0, so the request then
  // follows every chest game.
  if (u->interstitialBonusCounter > 0) {
    u->interstitialBonusCounter = 0;
    InterstitialAds();
    co_await eng::Wait(0.3);
  }
}

// Puts the picture saved by the last pick on every chest, opened or not, ready for the next game.
void OrventSlots::CloseChest() {
  for (const BonusItemInfo& item : bonusInfo.bonusItemInfo)
    if (auto* image = On<eng::SpriteRenderer>(item.object)) image->sprite = closedChest;
}

// --- per frame: the fades ------------------------------------------------------------------

void OrventSlots::UpdateBonusFades() {
  // Alpha and volume change by at most the frame time per call, so a full fade between 1 and 0
  // takes about a second.
  const float dt = deltaTime();
  for (const auto& ref : bonusInfo.fadeObjects)
    if (eng::SpriteRenderer* s = ref.get(); s && s->color.a != fadeValue) s->color.a = eng::MoveTowards(s->color.a, fadeValue, dt);
  const UserData* u = profile();
  // The music runs opposite to the sprites: with fadeValue at 0 it rises to 1. Outside a bonus
  // game its volume is left alone.
  if (u && u->inBonusGame)
    if (auto* music = On<eng::AudioSource>(bonusInfo.bonusBackground))
      music->volume = eng::MoveTowards(music->volume, 1 - fadeValue, dt);
}

// --- the GUI pass: chest values ----------------------------------------------------------------

void OrventSlots::DrawChestValues() {
  // Draws the value over each chest whose displayValue is set, through the bonus camera, fading
  // each one in on its own.
  const UserData* u = profile();
  const eng::Camera* cam = bonusInfo.bonusCamera.get();
  if (!u || !u->inBonusGame || !cam) return;
  eng::Engine& e = engine();
  eng::Gui& gui = e.gui();
  const float width = static_cast<float>(e.screen().width);
  const float height = static_cast<float>(e.screen().height);
  // Scales text and boxes to the screen width: at half of native_width k is 0.5, giving font size
  // 12 and a box of 50 by 40 centred on the chest.
  const float k = native_width > 0 ? width / native_width : 1;

  valueStyle_ = gui.skin().label;
  valueStyle_.alignment = eng::TextAnchor::MiddleCenter;
  valueStyle_.fontSize = eng::TruncSat<int>(k * 24);
  const float dt = deltaTime();
  for (BonusItemInfo& item : bonusInfo.bonusItemInfo) {
    eng::GameObject* go = item.object.get();
    const auto* v = go ? go->GetComponent<BonusObjectValue>() : nullptr;
    if (!v || !v->displayValue) continue;
    const eng::Vec3 s = cam->WorldToScreenPoint(go->transform().position());
    const eng::Vec2 q = eng::GuiInput::FromScreen({s.x, s.y}, height);
    // Closes a dt-sized part of the remaining gap each frame, so the fade slows as it nears 1:
    // with dt 0.1 it goes 0, 0.1, 0.19.
    item.valueOpacity += (1 - item.valueOpacity) * dt;
    gui.color = {1, 1, 1, item.valueOpacity};
    DrawOutline({q.x - 50 * k, q.y - 40 * k, 100 * k, 80 * k}, eng::FormatNumber(v->Value), eng::Color::Black());
  }
  // The GUI colour is shared state; left as it was, the last value's opacity would tint whatever
  // is drawn next.
  gui.color = eng::Color::White();
}

// Draws the text four times in the outline colour, each one unit off to a side, then once on top
// in the caller's colour. It uses valueStyle_, which DrawChestValues must have filled in first.
void OrventSlots::DrawOutline(eng::Rect position, const std::string& text, eng::Color outColor) {
  eng::Gui& gui = engine().gui();
  const eng::Color kept = gui.color;
  gui.color = outColor;
  for (const eng::Vec2 d : {eng::Vec2{-1, 0}, eng::Vec2{1, 0}, eng::Vec2{0, -1}, eng::Vec2{0, 1}})
    gui.Label({position.x + d.x, position.y + d.y, position.width, position.height}, text, &valueStyle_);
  gui.color = kept;
  gui.Label(position, text, &valueStyle_);
}

}  // namespace slots
