// Free spins: scatters award a series that the machine plays by itself, one
// spin after another, collecting the winnings into one sum credited when the
// series ends (see the last reel's stop).
#include <string>

#include "platform/engine/audio.hpp"
#include "platform/engine/render_components.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

void OrventSlots::UpdateFreeSpins() {
  UserData* u = profile();
  if (!u || u->scattersLeft <= 0) return;
  if (auto* label = scatterCountObject.get()) {
    std::string shown = std::to_string(u->scattersLeft);
    if (label->text != shown) label->text = std::move(shown);
  }
  if (!u->inBonusGame && tempBonusState == 0) EngageScatters();
}

void OrventSlots::EngageScatters() {
  UserData* u = profile();
  if (!u) return;
  if (eng::GameObject* counter = scatterObject.get(); counter && !counter->activeSelf()) {
    counter->SetActive(true);
    if (auto* info = infoWord.get()) info->SetActive(false);
  }
  if (spinning) {
    scatterTimer = 1.5f;
    return;
  }
  if (!u->inBonusGame) scatterTimer -= deltaTime();
  if (scatterTimer >= 0) return;

  // A free spin is used up only by a spin that really started (a refused
  // one leaves it pending).
  const uint64_t started = spinsStarted_;
  Spin(0);
  scatterTimer = 1.5f;
  u = profile();
  if (!u || spinsStarted_ == started) return;
  u->scattersLeft -= 1;
  ++freeSpinsInSeries_;
  if (u->scattersLeft == 0) {
    if (auto* counter = scatterObject.get()) counter->SetActive(false);
    if (auto* info = infoWord.get()) info->SetActive(true);
  }
}

void OrventSlots::ScatterTimerAdd(float /*value*/) {
  const UserData* u = profile();
  if (u && u->scatterSpinning) scatterTimer += 1.6f;
}

void OrventSlots::SetFreeSpinBack() {
  if (eng::GameObject* bg = background.get())
    if (auto* image = bg->GetComponent<eng::SpriteRenderer>()) {
      tempBackgroundImage = image->sprite;
      image->sprite = freeSpinBackgroundImage;
    }
  if (auto* music = backgroundSpinAudio.get()) {
    tempBackGroundSpinAudio = music->clip;
    music->clip = freeSpinAudioClip;
    music->Play();
  }
}

void OrventSlots::ReSetFreeSpinBack() {
  if (eng::GameObject* bg = background.get())
    if (auto* image = bg->GetComponent<eng::SpriteRenderer>()) image->sprite = tempBackgroundImage;
  if (auto* music = backgroundSpinAudio.get()) music->clip = tempBackGroundSpinAudio;
}

}  // namespace slots
