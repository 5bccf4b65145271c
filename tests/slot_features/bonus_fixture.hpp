#pragma once
// The slot scene with its chest stage and boosts, driven by taps: faces
// forced under a spin, chests tapped through the bonus camera, and an
// advertisement behaviour on the profile that counts what it is asked for.
#include <array>
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/log.hpp"
#include "slot_controls_fixture.hpp"

namespace slots::testing {

// Counts the requests the slot sends to the profile's advertisement behaviour.
class CountingAds final : public eng::Behaviour {
 public:
  int videos = 0;
  int interstitials = 0;
  const eng::Operations* operations() const override {
    static const eng::Operations ops = eng::Operations()
                                           .Add("ShowVideo", &CountingAds::ShowVideo)
                                           .Add("ShowInterstitial", &CountingAds::ShowInterstitial);
    return &ops;
  }
  void ShowVideo() { ++videos; }
  void ShowInterstitial() { ++interstitials; }
};

class BonusStage : public SlotControls {
 protected:
  static constexpr int kScatter = 7;
  static constexpr int kBonus = 8;
  using Face = std::array<int, 20>;

  void SetUp() override {
    SlotControls::SetUp();
    if (HasFatalFailure()) return;
    ads = &u->gameObject().AddComponent<CountingAds>();
    u->ads = ads;
  }

  // Neighbouring reels never share a symbol: nothing pays.
  static Face LosingFace() {
    Face f{};
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 4; ++k) f[static_cast<size_t>(r * 4 + k)] = r;
    return f;
  }
  // `n` bonus symbols along the top row, which line 3 runs along.
  static Face BonusOnTopRow(int n, Face f = LosingFace()) {
    for (int r = 0; r < n; ++r) f[static_cast<size_t>(r * 4)] = kBonus;
    return f;
  }

  // Whole reels 0 to n-1 of bonus symbols: every line holds n of them.
  static Face BonusColumns(int n, Face f = LosingFace()) {
    for (int c = 0; c < n * 4; ++c) f[static_cast<size_t>(c)] = kBonus;
    return f;
  }

  // A paid spin that shows `face`, run until its last reel stops.
  void SpinTo(const Face& face) {
    m->Spin(m->GetTotalBet());
    ASSERT_TRUE(m->spinning);
    m->faceIcons.assign(face.begin(), face.end());
    m->tempScatter = 0;
    m->CalculatePayout();
    ASSERT_TRUE(Settle());
  }

  // The next bonus the rotation starts is the chest game.
  void ChestGameNext() { u->bonusGame = 5; }

  eng::Vec2 ChestPoint(size_t i) {
    const eng::Camera* cam = m->bonusInfo.bonusCamera.get();
    const eng::Vec3 p = cam->WorldToScreenPoint(m->bonusInfo.bonusItemInfo[i].object->transform().position());
    return {p.x, p.y};
  }
  BonusObjectValue& ValueOf(size_t i) { return *m->bonusInfo.bonusItemInfo[i].object->GetComponent<BonusObjectValue>(); }
  void TapChest(size_t i) { Tap(ChestPoint(i)); }

  // From the announcement to open chests: 3.1 s, then 0.5 s until the slot
  // camera goes off.
  void WaitForChests() { run.RunSeconds(3.7); }
  // Past the last pick: 1 s, the 2 s reveal, 0.3 s, the interstitial's 0.3 s.
  void WaitForTheEnd() { run.RunSeconds(3.8); }

  // A whole chest game from its announcement: the first `n` chests picked.
  void PlayChestGame(int n) {
    WaitForChests();
    for (int i = 0; i < n; ++i) TapChest(static_cast<size_t>(i));
    WaitForTheEnd();
  }

  bool SlotCameraOn() { return m->slotCamera->GetComponent<eng::Camera>()->enabled; }

  CountingAds* ads = nullptr;
};

}  // namespace slots::testing
