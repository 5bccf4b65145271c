#pragma once
// The scenes the game starts through: the start scene (`loading`) sends the
// player to the consent screen "GDPR" until it has been answered, else on to
// the advertising start-up scene; that splash goes on to the loading bar at
// once (the advertising SDKs start later, from the profile's `Ads`, once the
// consent gate has settled); the loading bar (`LobbyX`) fills at `speed` and
// then loads "Plomvale".
#include <string>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/ui_components.hpp"

namespace slots {

inline constexpr const char* kStartSceneName = "Startup";
inline constexpr const char* kStartSceneFile = "scenes/startup.json";
inline constexpr const char* kAdsStartupSceneName = "AdsStartup";
inline constexpr const char* kAdsStartupSceneFile = "scenes/ads_startup.json";
inline constexpr const char* kLoadingSceneName = "Loading";
inline constexpr const char* kLoadingSceneFile = "scenes/loading.json";

// The start scene's behaviour.
class loading : public eng::Behaviour {
 public:
  void Start() override;
};

// The advertising start-up scene: a splash that moves on at once.
class AdsStartup : public eng::Behaviour {
 public:
  std::string nextScene = kLoadingSceneName;  // scene data
  void Start() override;
};

// The loading bar.
class LobbyX : public eng::Behaviour {
 public:
  std::string menuSkin;  // carried, never read
  float currentAmount = 0;
  eng::Ref<eng::Image> LoadingBar;
  bool loading = false;
  float speed = 50;

  void Start() override;
  void Update() override;
};

}  // namespace slots
