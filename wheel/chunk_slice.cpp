/*
 * Ties a slice to its entry in the wheel's setup and passes the pointer's trigger contacts on to
 * the wheel. The slice's place among its siblings picks its reward, so the child order in the
 * scene decides what each slice shows. The pins are painted with the wheel's pictures, and the
 * wheel is looked up again at each use.
 */
#include "wheel/chunk_slice.hpp"

#include <string>

#include "platform/engine/engine.hpp"
#include "wheel/spin_wheel.hpp"

namespace Rondavix {

void ChunkSlice::Awake() {
  const eng::Transform* parent = transform().parent();
  if (parent) {
    const auto& siblings = parent->children();
    for (size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i] == &transform()) myIndex = static_cast<int>(i);
  }
  const SpinWheelSetup& setup = SpinWheelSetup::Instance(engine().resources(), log());
  // With 16 rewards a 17th child has index 16 and stops here, keeping the icon, text and type it
  // already had.
  if (myIndex < 0 || static_cast<size_t>(myIndex) >= setup.rewarItem.size()) return;
  const RewardItem& item = setup.rewarItem[static_cast<size_t>(myIndex)];
  rewardType = item.rewardType;
  if (item.rewardSprite.valid()) SpinWheel::Paint(iconSpRend.get(), item.rewardSprite);
  if (eng::TextLabel* t = valueText.get()) t->text = std::to_string(item.rewardQuantity);
}

SpinWheel* ChunkSlice::wheel() const {
  if (SpinWheel* w = WheelAbove(transform())) return w;
  return SpinWheel::Instance(engine());
}

void ChunkSlice::PaintPin(size_t i, bool lit) {
  SpinWheel* w = wheel();
  if (!w || i >= pointCollider.size()) return;
  if (PointCollider* p = pointCollider[i].get()) SpinWheel::Paint(p->pointSprite.get(), w->pointSp[lit ? 1 : 0]);
}

void ChunkSlice::AnimatePoints(bool animate) {
  // Stopping first keeps a second start from running two chases over the same pins.
  StopAllCoroutines();
  if (animate) {
    if (pointCollider.size() >= static_cast<size_t>(kChasePins)) StartCoroutine(PinChase(), "PinChase");
    return;
  }
  // The chase may have been stopped with a pin lit, so they are all painted unlit.
  for (size_t i = 0; i < pointCollider.size(); ++i) PaintPin(i, false);
}

// Three pins lit one after another, a tenth of a second each, round and round.
eng::Routine ChunkSlice::PinChase() {
  while (true) {
    PaintPin(0, true);
    co_await eng::Wait(0.1);
    PaintPin(0, false);
    PaintPin(1, true);
    co_await eng::Wait(0.1);
    PaintPin(1, false);
    PaintPin(2, true);
    co_await eng::Wait(0.1);
    PaintPin(2, false);
  }
}

void ChunkSlice::OnTriggerEnter2D(eng::Collider2D&) {
  if (SpinWheel* w = wheel()) w->PointerEntered(*this);
}

void ChunkSlice::OnTriggerExit2D(eng::Collider2D&) {
  if (SpinWheel* w = wheel()) w->PointerLeft(*this);
}

}  // namespace Rondavix
