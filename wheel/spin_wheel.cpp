/*
 * Takes the wheel from its idle lights through a spin to the paid result. SetupWheel has to
 * collect the slices and set anglePerItem before StartSpin draws a slice and computes the stop
 * angle from it. SpinTheWheel then turns the wheel frame by frame, pays the drawn slice and shows
 * the result, after which Update blinks that slice. Slices and pins report the pointer's contacts;
 * these drive lights and ticks, but the draw decides what a spin pays.
 */
#include "wheel/spin_wheel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/physics2d/physics2d.hpp"
#include "profile/handoff.hpp"
#include "wheel/chunk_slice.hpp"
#include "wheel/ui_manager.hpp"

namespace Rondavix {

namespace {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

// With speed 2, randomTime 1, r 3 and 22.5 degrees per item this gives 720 + 67.5 = 787.5. The
// wheel rests at 67.5 degrees, which cancels the -67.5 that SetupWheel gave slice 3.
float StopAngle(std::int32_t speed, std::int32_t randomTime, int r, float anglePerItem) {
  // Whole turns as the integer product, as designers count them.
  const std::int64_t turns = static_cast<std::int64_t>(speed) * randomTime * 360;
  return static_cast<float>(turns) + static_cast<float>(r) * anglePerItem;
}

SpinWheel* SpinWheel::Instance(eng::Engine& engine) { return engine.FindObjectOfType<SpinWheel>(); }

// The search begins at the parent, so a wheel on the object itself is not considered.
SpinWheel* WheelAbove(const eng::Transform& t) {
  for (eng::Transform* p = t.parent(); p; p = p->parent())
    if (auto* w = p->gameObject().GetComponent<SpinWheel>()) return w;
  return nullptr;
}

const SpinWheelSetup& SpinWheel::setup() { return SpinWheelSetup::Instance(engine().resources(), log()); }

// Looked up only while the kept reference is empty. The result can be null, so callers check it.
UIManager* SpinWheel::screen() {
  if (!screen_) screen_ = UIManager::Instance(engine());
  return screen_.get();
}

void SpinWheel::Paint(eng::SpriteRenderer* holder, const eng::Sprite& picture) {
  if (!holder) return;
  const eng::Vec2 size = holder->sprite.size, pivot = holder->sprite.pivot;
  // The whole picture is copied, its name included, because Update and SetWheelTheme tell lit from
  // unlit by that name.
  holder->sprite = picture;
  holder->sprite.size = size;
  holder->sprite.pivot = pivot;
}

void SpinWheel::SetSelectedReward(std::int32_t index) {
  // With 16 rewards, -1 becomes 0 and 20 becomes 15. An empty list still gives index 0, which is
  // why RewardPlayer checks the range again.
  const int last = std::max(0, static_cast<int>(setup().rewarItem.size()) - 1);
  _selectReward = std::clamp(index, 0, last);
}

ChunkSlice* SpinWheel::Slice(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= chunkSlices.size()) return nullptr;
  return chunkSlices[static_cast<size_t>(index)].get();
}

float SpinWheel::WheelAngle() const { return transform().localEulerAngles().z; }

void SpinWheel::SetWheelAngle(float degrees) { transform().SetLocalEulerAngles({0, 0, degrees}); }

// --- scene start ---------------------------------------------------------------------

void SpinWheel::Start() {
  const int theme = static_cast<int>(setup().theme);
  // The skins come before SetupWheel, which paints the slices, border and pointer background with
  // them.
  ApplySkins(theme);
  SetupWheel();
  if (eng::Dropdown* dd = dropDown.get()) {
    // The theme is already applied, so the list only has to show it, not report a change.
    dd->SetValueWithoutNotify(theme);
    eng::Ref<SpinWheel> self(this);
    dd->onValueChanged.AddListener([self](int id) {
      if (SpinWheel* w = self.get()) w->OnThemeChanged(id);
    });
  }
}

// The theme's unlit slice and pin, border and pointer background from the
// screen's skin sets; the lit pictures stay as the scene sets them.
void SpinWheel::ApplySkins(int theme) {
  UIManager* ui = screen();
  if (!ui) return;
  // An index outside the set leaves the present picture untouched. The warning counts themes from
  // one, so index 2 is reported as theme 3.
  auto pick = [&](const std::vector<eng::Sprite>& set, const char* what, eng::Sprite& into) {
    if (theme >= 0 && static_cast<size_t>(theme) < set.size()) {
      into = set[static_cast<size_t>(theme)];
      return;
    }
    log().Warning("The wheel has no " + std::string(what) + " skin for theme " + std::to_string(theme + 1) +
                  " (" + std::to_string(set.size()) + " found); the scene's picture stays");
  };
  pick(ui->chunkSp, "slice", chunkSp[0]);
  pick(ui->dotSp, "pin", pointSp[0]);
  pick(ui->circleBorderSp, "border", circleBorderSp);
  pick(ui->arrowSp, "pointer background", arrowBgSp);
}

void SpinWheel::SetupWheel() {
  spinning = false;
  const size_t entries = setup().rewarItem.size();
  // Sixteen rewards give 22.5 degrees each; an empty list gives 0 instead of a division by zero.
  anglePerItem = entries ? 360.0f / static_cast<float>(entries) : 0.0f;
  // Emptied first so that a repeated call does not list the same slices twice.
  chunkSlices.clear();
  if (eng::GameObject* parent = chunksParent.get())
    for (eng::Transform* child : parent->transform().children())
      if (auto* slice = child->gameObject().GetComponent<ChunkSlice>()) chunkSlices.emplace_back(slice);
  if (chunkSlices.size() != static_cast<size_t>(kWheelSlices))
    log().Warning("The wheel has " + std::to_string(chunkSlices.size()) + " slices; it is made for " +
                  std::to_string(kWheelSlices));
  // The angles are negative so that a positive turn brings higher slices round: slice 1 sits at
  // -22.5 and reaches slice 0's starting place when the wheel stands at 22.5.
  for (int i = 0; i < kWheelSlices; ++i)
    if (ChunkSlice* s = Slice(i)) s->transform().SetLocalEulerAngles({0, 0, -(static_cast<float>(i) * anglePerItem)});
  if (circleBorderSp.valid()) Paint(circleBorderSpRend.get(), circleBorderSp);
  if (arrowBgSp.valid()) Paint(arrowBgSpRend.get(), arrowBgSp);
  // The players are added once; a repeated setup uses the ones already there.
  if (audSource.empty())
    for (int i = 0; i < kTickPlayers; ++i) {
      auto& a = gameObject().AddComponent<eng::AudioSource>();
      a.playOnAwake = false;
      a.loop = false;
      audSource.emplace_back(&a);
    }
  // The slices' shapes take their new places on the wheel's body.
  if (auto* body = gameObject().GetComponent<eng::Rigidbody2D>()) body->Rebuild();
  WheelAnimation(true);
}

// --- a spin --------------------------------------------------------------------------

void SpinWheel::StartSpin() {
  if (spinning) return;
  randomTime = random().Range(1, 3);
  const int r = random().Range(0, kWheelSlices);
  maxAngle_ = StopAngle(setup().speed, randomTime, r, anglePerItem);
  drawn_ = r;
  // Cleared so that the comparison in RewardPlayer sees only slices entered during this turn.
  lastEntered_ = -1;
  // This has to come before the spin starts: it stops the wheel's coroutines and would end the new
  // turn as well.
  WheelAnimation(false);
  // randomTime scales both the duration and the number of turns, so the average pace stays the
  // same: at speed 2, a value of 1 means 2 turns in 5 seconds and a value of 2 means 4 turns in
  // 10.
  StartCoroutine(SpinTheWheel(static_cast<float>(randomTime * 5), maxAngle_), "SpinTheWheel");
  Show(starttext, false);
}

eng::Routine SpinWheel::SpinTheWheel(float time, float maxAngle) {
  spinning = true;
  float t = 0;
  const float startAngle = WheelAngle();
  // The stop angle is absolute, so the turn covers the difference from where the wheel stands:
  // from 67.5 to 720 it is 652.5 degrees.
  const float delta = maxAngle - startAngle;
  while (t < time) {
    SetWheelAngle(startAngle + delta * animationCurve.Evaluate(t / time));
    t += deltaTime();
    co_await eng::NextFrame();
  }
  // Whatever the frames were, the wheel rests exactly on the stop angle.
  SetWheelAngle(maxAngle);
  // Slices the pointer left lit go back to unlit before the paid one starts to blink. The steps
  // below follow without a wait, since this call also stops the wheel's coroutines.
  WheelAnimation(false);
  RewardPlayer();
  // From here on PointerEntered no longer changes the selected reward.
  spinning = false;
  ShowResult();
}

void SpinWheel::ShowResult() {
  Show(ExitText, true);
  Show(starttext, false);
  Show(scoreimage, true);
  Show(scoretext, true);
  Show(buttoncollect, true);
  // Update blinks the selected slice only while spinend is false.
  spinend = false;
}

// The drawn slice is paid: the stop angle was computed from it, and the
// turn's last frame puts the wheel there before physics has seen it.
void SpinWheel::RewardPlayer() {
  if (drawn_ >= 0) {
    // A difference is only logged and does not change the payout; -1 means the pointer entered no
    // slice during the turn.
    if (lastEntered_ >= 0 && lastEntered_ != drawn_)
      log().Write("The wheel stopped on slice " + std::to_string(drawn_) + "; the pointer last entered slice " +
                  std::to_string(lastEntered_));
    SetSelectedReward(drawn_);
  }
  log().Write("You have won " + std::to_string(SelectedReward()));
  UIManager* ui = screen();
  if (ui) ui->SpinCompleted();
  const auto& items = setup().rewarItem;
  const size_t at = static_cast<size_t>(SelectedReward());
  // Only coins are added to the purse here. For the other types the spin is still reported as
  // completed, but the method ends at this line.
  if (at >= items.size() || items[at].rewardType != RewardType::Coin) return;
  if (ui) ui->ManipulateCoins(items[at].rewardQuantity);
}

void SpinWheel::Collectbutton() { engine().ExitScene(slots::DefData::mainScene); }

void SpinWheel::Update() {
  // The result blink: the paid slice flips between lit and unlit.
  timer -= deltaTime();
  // The timer keeps running down before there is a result, so once it has expired the first flip
  // comes with the next update and later ones follow at the interval in vracanjetajmera.
  if (timer <= 0 && !spinend) {
    ChunkSlice* s = Slice(SelectedReward());
    eng::SpriteRenderer* r = s ? s->spRend.get() : nullptr;
    // A slice showing neither picture of the pair is left alone, and the timer is not rewound, so
    // it is looked at again on the next frame.
    if (r) {
      bool changed = true;
      if (r->sprite.name == chunkSp[0].name) Paint(r, chunkSp[1]);
      else if (r->sprite.name == chunkSp[1].name) Paint(r, chunkSp[0]);
      else changed = false;
      if (changed) timer = vracanjetajmera;
    }
  }
  // The back key leaves only while the way out is offered.
  if (input().GetKeyDown(eng::Key::Escape)) {
    const eng::GameObject* collect = buttoncollect.get();
    if (collect && collect->activeInHierarchy()) Collectbutton();
  }
}

// --- the pointer over slices and pins --------------------------------------------------

void SpinWheel::PointerEntered(ChunkSlice& slice) {
  Paint(slice.spRend.get(), chunkSp[1]);
  // Once paid, the result stays what was paid.
  if (spinning || drawn_ < 0) {
    // Before the first spin the selection simply follows the pointer. During a turn it follows
    // too, until RewardPlayer replaces it with the drawn slice.
    SetSelectedReward(slice.myIndex);
    if (spinning) lastEntered_ = slice.myIndex;
  }
}

void SpinWheel::PointerLeft(ChunkSlice& slice) { Paint(slice.spRend.get(), chunkSp[0]); }

void SpinWheel::PlayHitClip() {
  // The first silent player takes the tick, so pins passing in quick succession do not cut off a
  // sound still playing.
  for (const auto& ref : audSource) {
    eng::AudioSource* a = ref.get();
    if (!a || a->isPlaying()) continue;
    a->clip = pointHitSound;
    a->Play();
    return;
  }
  // All five are still sounding: this tick is dropped.
}

void SpinWheel::HitStart(eng::SpriteRenderer* pin) {
  PlayHitClip();
  Paint(pin, pointSp[1]);
}

void SpinWheel::HitEnd(eng::SpriteRenderer* pin) { Paint(pin, pointSp[0]); }

// --- lights and themes -------------------------------------------------------------------

void SpinWheel::WheelAnimation(bool playAnim) {
  // Each slice runs its pin chase as its own coroutine and has to be told separately;
  // StopAllCoroutines below covers only the wheel's.
  for (const auto& ref : chunkSlices)
    if (ChunkSlice* s = ref.get()) {
      s->AnimatePoints(playAnim);
      Paint(s->spRend.get(), chunkSp[0]);
    }
  if (playAnim)
    StartCoroutine(PlayLoopRoutine(chunkSp[0], chunkSp[1]), "PlayLoopRoutine");
  else
    StopAllCoroutines();
}

// The idle show is a ring of coroutines, each starting the next as it ends. This one paints even
// slices with sp1 and odd ones with sp2, the Back step handles slice 0, and
// PlayChunkPatternRoutine walks slices 1 to 15 and returns here at index 16.
eng::Routine SpinWheel::PlayLoopRoutine(eng::Sprite sp1, eng::Sprite sp2) {
  co_await eng::Wait(0.2);
  for (size_t i = 0; i < chunkSlices.size(); ++i)
    if (ChunkSlice* s = chunkSlices[i].get()) Paint(s->spRend.get(), i % 2 == 0 ? sp1 : sp2);
  StartCoroutine(PlayChunkPatternRoutineBack(0), "PlayChunkPatternRoutineBack");
}

eng::Routine SpinWheel::PlayChunkPatternRoutineBack(int index) {
  ChunkSlice* s = Slice(index);
  if (s) Paint(s->spRend.get(), chunkSp[0]);
  co_await eng::Wait(0.1);
  // The slice is looked up again after the wait because SetupWheel may have rebuilt the list
  // meanwhile.
  if ((s = Slice(index))) Paint(s->spRend.get(), chunkSp[1]);
  co_await eng::NextFrame();
  StartCoroutine(PlayChunkPatternRoutine(index + 1), "PlayChunkPatternRoutine");
}

eng::Routine SpinWheel::PlayChunkPatternRoutine(int index) {
  // The walk counts to kWheelSlices whatever the list holds; a step without a slice keeps its time
  // and paints nothing.
  if (index >= kWheelSlices) {
    StartCoroutine(PlayLoopRoutine(chunkSp[0], chunkSp[1]), "PlayLoopRoutine");
    co_return;
  }
  ChunkSlice* s = Slice(index);
  if (s) Paint(s->spRend.get(), chunkSp[1]);
  co_await eng::Wait(0.1);
  if ((s = Slice(index))) Paint(s->spRend.get(), chunkSp[0]);
  co_await eng::NextFrame();
  StartCoroutine(PlayChunkPatternRoutine(index + 1), "PlayChunkPatternRoutine");
}

void SpinWheel::SetWheelTheme(int index) {
  // Copied before ApplySkins overwrites them, as the old names are needed to find what still shows
  // the old theme.
  const eng::Sprite oldSlice = chunkSp[0], oldPin = pointSp[0];
  ApplySkins(index);
  if (circleBorderSp.valid()) Paint(circleBorderSpRend.get(), circleBorderSp);
  if (arrowBgSp.valid()) Paint(arrowBgSpRend.get(), arrowBgSp);
  // What shows the old theme's unlit pictures changes now: after a spin
  // nothing repaints the slices, and the blink knows only this theme's pair.
  for (const auto& ref : chunkSlices) {
    ChunkSlice* s = ref.get();
    if (!s) continue;
    // Lit slices need no change, because a theme replaces only the unlit picture.
    if (eng::SpriteRenderer* r = s->spRend.get(); r && r->sprite.name == oldSlice.name) Paint(r, chunkSp[0]);
    for (const auto& pin : s->pointCollider)
      if (PointCollider* p = pin.get())
        if (eng::SpriteRenderer* r = p->pointSprite.get(); r && r->sprite.name == oldPin.name) Paint(r, pointSp[0]);
  }
}

void SpinWheel::OnThemeChanged(int themeID) { SetWheelTheme(themeID); }

const eng::Operations* SpinWheel::operations() const {
  // Built on the first call and shared by all wheels, so the returned pointer stays valid.
  static const eng::Operations ops = eng::Operations()
                                         .Add("StartSpin", &SpinWheel::StartSpin)
                                         .Add("Collectbutton", &SpinWheel::Collectbutton)
                                         .Add("SetupWheel", &SpinWheel::SetupWheel)
                                         .Add("SetWheelTheme", &SpinWheel::SetWheelTheme)
                                         .Add("OnThemeChanged", &SpinWheel::OnThemeChanged);
  return &ops;
}

}  // namespace Rondavix
