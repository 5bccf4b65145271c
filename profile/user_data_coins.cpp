// The balance and its counting-up display, experience and levels, and the
// three labels.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/math.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/settings.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/rules/levels.hpp"

namespace slots {
namespace {

constexpr float kExpBarWidth = 42;

std::string Whole(double v) { return eng::FormatNumber(std::round(v)); }

}  // namespace

void UserData::AddCoins(double amount, bool increment, int speed, CoinKind kind, int64_t play) {
  const bool counting = increment && fluxCoins < coins;
  MoveCoins(amount, kind, play);
  // Coins per second of the count-up; saturates rather than overflowing. A
  // count-up already running keeps its pace when a smaller amount joins it.
  const int rate = eng::TruncSat<int>(static_cast<double>(speed) * 10.0);
  const double gain = amount / 500.0 + 4.0;
  incrementMuliplier = counting ? std::max(incrementMuliplier, rate) : rate;
  fluxInc = counting ? std::max(fluxInc, gain) : gain;
  if (amount >= 0 && !increment) {
    fluxCoins = coins;
    if (eng::AudioSource* sound = Sound(); sound && HasSounds()) {
      sound->loop = false;
      sound->clip = audioInfo[1].audioClip;
      sound->volume = audioInfo[1].audioVolume;
      sound->Play();
    }
  }
  UpdateUserInfo();
}

void UserData::StepCoinDisplay(double dt) {
  eng::AudioSource* sound = Sound();
  if (fluxCoins < coins) {
    const double step = std::max(0.0, static_cast<double>(incrementMuliplier) * dt);
    fluxCoins = eng::MoveTowards(fluxCoins, coins, step);
    // The count-up speeds up by fluxInc coins per second every frame.
    incrementMuliplier = eng::TruncSat<int>(static_cast<double>(incrementMuliplier) + fluxInc);
    if (coinText) coinText->text = Whole(fluxCoins);
    if (sound && HasSounds() && !sound->isPlaying()) {
      if (sound->clip != audioInfo[0].audioClip) sound->clip = audioInfo[0].audioClip;
      sound->volume = audioInfo[0].audioVolume;
      sound->Play();
    }
  }
  if (fluxCoins > coins) {
    fluxCoins = coins;
    if (coinText) coinText->text = Whole(fluxCoins);
  }
  // The loop's current play runs out by itself.
  if (fluxCoins == coins && sound && sound->loop) sound->loop = false;
}

void UserData::AddExperience(double amount) {
  rules::LevelState state{level, experience, lastLevelExperience, experienceToLevel};
  const bool levelUp = rules::AddExperience(state, amount);
  experience = state.experience;
  settings().SetFloat("Experience", experience);
  if (levelUp) {
    lastLevelExperience = state.lastLevelExperience;
    experienceToLevel = state.experienceToLevel;
    level = state.level;
    settings().SetInt("Level", level);
    settings().SetFloat("LastLevelExperience", lastLevelExperience);
    settings().SetFloat("ExperienceToLevel", experienceToLevel);
    isNextLevel = true;
    // Paid by the level show; kept so a kill before it still pays.
    settings().SetInt("LevelRewardDue", level);
  }
  UpdateUserInfo();
  SetExperienceBar();
}

void UserData::SetExperienceBar() {
  if (!expBar) return;
  const rules::LevelState state{level, experience, lastLevelExperience, experienceToLevel};
  eng::Transform& t = expBar->transform();
  eng::Vec3 scale = t.localScale();
  scale.x = kExpBarWidth * static_cast<float>(rules::LevelProgress(state));
  t.SetLocalScale(scale);
}

void UserData::UpdateUserInfo() {
  if (coinText) coinText->text = Whole(fluxCoins);
  if (levelText) levelText->text = std::to_string(level);
  if (expText) expText->text = Whole(experience) + " / " + Whole(experienceToLevel);
}

}  // namespace slots
