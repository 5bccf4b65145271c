#pragma once
// The wheel of fortune itself: 16 slices turned along a designed easing
// curve to a stop angle drawn before the turn, the pins ticking as the
// pointer flaps over them, the idle light show, the themes and the result
// screen. The screen around it (purse, buttons, timer) is the UIManager.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"
#include "wheel/spin_wheel_setup.hpp"

namespace Rondavix {

class ChunkSlice;
class UIManager;

inline constexpr int kTickPlayers = 5;

// The angle a spin stops at: `speed` × `randomTime` full turns plus slice
// `r`'s share, so slice r comes to rest where slice 0 starts.
float StopAngle(std::int32_t speed, std::int32_t randomTime, int r, float anglePerItem);

class SpinWheel;
// The wheel an object of the wheel belongs to (the nearest above it).
SpinWheel* WheelAbove(const eng::Transform& t);

class SpinWheel final : public eng::Behaviour {
 public:
  // --- set in the scene ---
  eng::Ref<eng::GameObject> chunksParent;
  std::array<eng::Sprite, 2> chunkSp;  // [0] unlit slice, [1] lit
  std::array<eng::Sprite, 2> pointSp;  // [0] unlit pin, [1] lit
  eng::Ref<eng::SpriteRenderer> circleBorderSpRend;
  eng::Ref<eng::SpriteRenderer> arrowBgSpRend;
  eng::AudioClip pointHitSound;
  eng::AnimationCurve animationCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);
  eng::Ref<eng::Dropdown> dropDown;
  eng::Ref<eng::GameObject> starttext;
  eng::Ref<eng::GameObject> ExitText;
  eng::Ref<eng::GameObject> scoreimage;
  eng::Ref<eng::GameObject> scoretext;
  eng::Ref<eng::GameObject> buttoncollect;

  // --- the wheel's state ---
  eng::Sprite circleBorderSp;
  eng::Sprite arrowBgSp;
  bool spinning = false;
  float anglePerItem = 22.5f;
  std::int32_t randomTime = 1;
  float timer = 1.0f;
  float vracanjetajmera = 0.5f;
  bool spinend = true;
  std::vector<eng::Ref<eng::AudioSource>> audSource;
  std::vector<eng::Ref<ChunkSlice>> chunkSlices;

  // The scene's wheel (found on each call: nothing is kept across scenes).
  static SpinWheel* Instance(eng::Engine& engine);

  std::int32_t SelectedReward() const { return _selectReward; }
  void SetSelectedReward(std::int32_t index);
  // The slice the current (or last) spin was drawn to stop on; -1 before any.
  int drawnReward() const { return drawn_; }
  // The stop angle of the current (or last) spin.
  float maxAngle() const { return maxAngle_; }

  void StartSpin();
  eng::Routine SpinTheWheel(float time, float maxAngle);
  void SetupWheel();
  void SetWheelTheme(int index);
  void OnThemeChanged(int themeID);
  void WheelAnimation(bool playAnim);
  eng::Routine PlayLoopRoutine(eng::Sprite sp1, eng::Sprite sp2);
  eng::Routine PlayChunkPatternRoutine(int index);
  eng::Routine PlayChunkPatternRoutineBack(int index);
  void PlayHitClip();
  void HitStart(eng::SpriteRenderer* pin);
  void HitEnd(eng::SpriteRenderer* pin);
  void RewardPlayer();
  void Collectbutton();

  // The pointer entered / left a slice's area.
  void PointerEntered(ChunkSlice& slice);
  void PointerLeft(ChunkSlice& slice);

  // Paints an image holder with a picture, keeping the holder's size and
  // pivot (a skin names only the art; the scene lays it out).
  static void Paint(eng::SpriteRenderer* holder, const eng::Sprite& picture);

  void Start() override;
  void Update() override;
  const eng::Operations* operations() const override;

 private:
  const SpinWheelSetup& setup();
  UIManager* screen();
  ChunkSlice* Slice(int index) const;
  float WheelAngle() const;
  void SetWheelAngle(float degrees);
  void ApplySkins(int theme);
  void ShowResult();

  std::int32_t _selectReward = 0;
  int drawn_ = -1;
  float maxAngle_ = 0;
  int lastEntered_ = -1;  // the last slice area the pointer entered during the turn
  eng::Ref<UIManager> screen_;
};

}  // namespace Rondavix
