// Reel strips: five new strips per spin, each starting on the reel's
// previous column and ending on the column it will show, so the result is
// fixed before anything moves. The draw itself is the rules core's.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/audio.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/render_components.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/rules/reel_strips.hpp"
#include "slot_engine/rules/symbol_draw.hpp"

namespace slots {
namespace {

// "Reel 0" … "Slot 109": built once, the names repeat every spin.
const std::string& NumberedName(const char* prefix, int n) {
  static std::vector<std::string> reels, slotsNames;
  auto& cache = prefix[0] == 'R' ? reels : slotsNames;
  while (static_cast<int>(cache.size()) <= n) cache.push_back(prefix + std::to_string(cache.size()));
  return cache[static_cast<size_t>(n)];
}

}  // namespace

void OrventSlots::GenerateNewReels() {
  StorePreviousFaceIcons();
  RemovePreviousReels();
  UpdateAmountOfReels();
  UpdateIconsPerReel();
  PopulateFaceIcons();
}

void OrventSlots::StorePreviousFaceIcons() {
  const size_t n = static_cast<size_t>(numOfSlots) * reelInfo.size();
  prevFaceIcons.resize(n);
  if (iconsSet)
    for (size_t i = 0; i < n && i < faceIcons.size(); ++i) prevFaceIcons[i] = faceIcons[i];
}

void OrventSlots::RemovePreviousReels() {
  eng::Engine& e = engine();
  for (ReelInfo& reel : reelInfo) {
    for (SlotInfo& s : reel.slotOrder)
      if (eng::GameObject* go = s.sprite.get()) e.DestroyImmediate(go);
    if (eng::GameObject* go = reel.reel.get()) e.DestroyImmediate(go);
  }
}

void OrventSlots::UpdateAmountOfReels() {
  eng::Engine& e = engine();
  const eng::AudioListenerState* listener = &e.audio();
  reelInfo.assign(rules::kNumReels, ReelInfo{});
  for (int r = 0; r < rules::kNumReels; ++r) {
    eng::GameObject& container = e.CreateGameObject(NumberedName("Reel ", r));
    container.transform().SetParent(&transform(), true);
    auto& player = container.AddComponent<eng::AudioSource>();
    player.playOnAwake = false;
    player.SetListener(listener);
    reelInfo[static_cast<size_t>(r)].reel = container;
  }
}

void OrventSlots::UpdateIconsPerReel() {
  eng::Engine& e = engine();
  nextIconWild = 0;
  // The draw reads only the rule fields; the boosts change `frequency`, so
  // the table is taken afresh for every build.
  TakeRuleTable();
  const rules::StripGeometry geometry{iconsPerReel, iconsPerReelDifference};
  const eng::Vec3 scale{iconSize, iconSize, 1};

  for (int r = 0; r < rules::kNumReels; ++r) {
    ReelInfo& reel = reelInfo[static_cast<size_t>(r)];
    eng::GameObject* container = reel.reel.get();
    const float containerY = container->transform().position().y;
    const int length = rules::StripLength(geometry, r);
    reel.slotOrder.assign(static_cast<size_t>(length), SlotInfo{});
    for (int p = 0; p < length; ++p) {
      SlotInfo& info = reel.slotOrder[static_cast<size_t>(p)];
      eng::GameObject& go = e.CreateGameObject(NumberedName("Slot ", p));
      auto& image = go.AddComponent<eng::SpriteRenderer>();
      go.transform().SetLocalScale(scale);
      info.sprite = go;

      int drawn = 0;
      if (!iconInfo.empty()) drawn = rules::DrawSymbol(ruleTable_, wildIconID, nextIconWild, e.random());
      info.ID = rules::StripPositionSymbol(r, p, iconsSet, prevFaceIcons, drawn);
      // A spin settled after a restart ends on the face it had.
      if (const int k = length - 1 - p; !forcedFace_.empty() && k >= 0 && k < numOfSlots) {
        const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(numOfSlots) + static_cast<size_t>(k);
        if (cell < forcedFace_.size() && forcedFace_[cell] >= 0 && static_cast<size_t>(forcedFace_[cell]) < iconInfo.size())
          info.ID = forcedFace_[cell];
      }

      if (info.ID >= 0 && static_cast<size_t>(info.ID) < iconInfo.size())
        image.sprite = iconInfo[static_cast<size_t>(info.ID)].sprite;
      const eng::Vec3 extent = image.bounds().size();
      info.size = {extent.x, extent.y};

      const float w = info.size.x, h = info.size.y;
      go.transform().SetPosition({reelOffsetX + static_cast<float>(r) * (w + reelSpaceX) - 2.5f * w,
                                  containerY + static_cast<float>(p) * h, 0});
      go.transform().SetParent(&container->transform(), true);
    }
    AddReelCaps(r);
    const float h0 = reel.slotOrder.empty() ? 0 : reel.slotOrder.front().size.y;
    RepositionReel(r, -h0);
    reel.targetPosition = rules::TargetPosition(length, h0, reelOffsetY);
  }
  prevIconCount = iconsPerReel;
}

// Symbols above the strip's top cell, for the landing: a reel runs on past
// its rest by `reboundAmount` and springs back, and meanwhile the window's top
// row must not show an empty cell. The caps belong to neither the strip nor
// the face (nothing reads or pays them) and go with the reel's container.
// Each shows a plain symbol of the strip below its face, so they draw no
// random numbers and never look like a scatter, bonus or wild landing.
void OrventSlots::AddReelCaps(int r) {
  ReelInfo& reel = reelInfo[static_cast<size_t>(r)];
  eng::GameObject* container = reel.reel.get();
  const auto& strip = reel.slotOrder;
  if (!container || strip.empty()) return;
  const SlotInfo& top = strip.back();
  const eng::GameObject* topObject = top.sprite.get();
  if (!topObject || !(top.size.y > 0)) return;
  const int caps = std::clamp(eng::TruncSat<int>(std::ceil(static_cast<float>(reboundAmount) / top.size.y)), 1, 4);
  int p = static_cast<int>(strip.size()) - 1 - numOfSlots;
  for (int c = 0; c < caps; ++c) {
    int id = -1;
    for (; p >= 0 && id < 0; --p) {
      const int k = strip[static_cast<size_t>(p)].ID;
      if (k >= 0 && static_cast<size_t>(k) < iconInfo.size() && iconInfo[static_cast<size_t>(k)].iconType == rules::IconType::Normal)
        id = k;
    }
    if (id < 0) return;
    eng::GameObject& go = engine().CreateGameObject("Reel Cap " + std::to_string(c));
    go.AddComponent<eng::SpriteRenderer>().sprite = iconInfo[static_cast<size_t>(id)].sprite;
    go.transform().SetLocalScale({iconSize, iconSize, 1});
    go.transform().SetPosition(topObject->transform().position() + eng::Vec3{0, static_cast<float>(c + 1) * top.size.y, 0});
    go.transform().SetParent(&container->transform(), true);
  }
}

void OrventSlots::TakeRuleTable() {
  ruleTable_.resize(iconInfo.size());
  for (size_t i = 0; i < iconInfo.size(); ++i) {
    const IconInfo& in = iconInfo[i];
    ruleTable_[i] = {in.iconType, in.frequency, in.numOfWilds, in.xTwo, in.xThree, in.xFour, in.xFive};
  }
}

void OrventSlots::PopulateFaceIcons() {
  faceIcons.assign(static_cast<size_t>(numOfSlots) * reelInfo.size(), 0);
  for (size_t r = 0; r < reelInfo.size(); ++r) {
    const auto& strip = reelInfo[r].slotOrder;
    const int length = static_cast<int>(strip.size());
    for (int k = 0; k < numOfSlots; ++k) {
      const int p = length - 1 - k;
      if (p >= 0) faceIcons[r * static_cast<size_t>(numOfSlots) + static_cast<size_t>(k)] = strip[static_cast<size_t>(p)].ID;
    }
  }
}

void OrventSlots::RepositionReel(int ID, float yPos) {
  if (ID < 0 || static_cast<size_t>(ID) >= reelInfo.size()) return;
  eng::GameObject* container = reelInfo[static_cast<size_t>(ID)].reel.get();
  if (!container) return;
  eng::Vec3 p = container->transform().position();
  p.y = yPos;
  container->transform().SetPosition(p);
}

}  // namespace slots
