#pragma once
// The template the profile is created from: the object "UserData" tagged
// "Player" with its sound player and the displays the slot screen shows.
// Its children "CoinInfo", "ExpInfo" and "LevelInfo" travel with the
// profile, so the bonus scenes hide them by name.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "profile/user_data.hpp"

namespace slots {

struct UserDataTemplateConfig {
  // Index 0: the count-up loop; index 1: coins added at once.
  std::vector<UserData::AudioInfo> audioInfo = {
      {"coin_countup_loop", 0.6f, eng::AudioClip{"coin_countup_loop", 1.0f}},
      {"coin_added", 0.9f, eng::AudioClip{"coin_added", 0.8f}},
  };
  // Where the displays sit, relative to the profile object.
  eng::Vec3 coinInfoPosition{-1.1f, 2.05f, 0};
  eng::Vec3 levelInfoPosition{1.15f, 2.05f, 0};
  eng::Vec3 expInfoPosition{0.25f, 2.05f, 0};
  // The labels' look: world units per point is characterSize × 0.1.
  float labelCharacterSize = 0.1f;
  int labelSortingOrder = 0;
  bool boldLabels = true;
  // The experience bar: the fill grows over the empty bar behind it.
  std::string expBarSprite = "bar_exp_fill";
  std::string expBarBackSprite = "bar_exp_empty";
  // Null: the service registered in profileServices().
  eng::Notifications* notifications = nullptr;
};

inline constexpr const char* kUserDataTemplateName = "UserData";
inline constexpr const char* kPlayerTag = "Player";

eng::Template UserDataTemplate(UserDataTemplateConfig config = {});

}  // namespace slots
