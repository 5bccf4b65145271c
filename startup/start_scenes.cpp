/*
 * Each behaviour here ends by naming the scene that follows and asking the engine to load it: two
 * do so once from Start, the loading bar from Update when its amount is full.
 */
#include "startup/start_scenes.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/settings.hpp"
#include "profile/handoff.hpp"
#include "services/gdpr.hpp"

namespace slots {

void loading::Start() {
  const int answered = settings().GetInt("result_gdpr", 0);
  engine().LoadScene(answered != 0 ? kAdsStartupSceneName : kGdprSceneName);
}

void AdsStartup::Start() {
  if (nextScene.empty() || !engine().HasScene(nextScene)) {
    log().Warning("AdsStartup: no scene \"" + nextScene + "\"; going on to " + DefData::mainScene);
    engine().LoadScene(DefData::mainScene);
    return;
  }
  engine().LoadScene(nextScene);
}

void LobbyX::Start() {
  log().Write("awake");
  loading = true;
}

void LobbyX::Update() {
  if (!loading) return;
  // At the default speed of 50 the amount reaches 100 after about two seconds.
  if (currentAmount < 100)
    currentAmount += speed * deltaTime();
  else
    engine().LoadScene(DefData::mainScene);  // asked again each frame until the scene changes
  if (eng::Image* bar = LoadingBar.get()) bar->fillAmount = currentAmount / 100;
}

}  // namespace slots
