#pragma once
// The race controller of the scene "HorseRaceGame". The player backs one of
// six horses with a colour button, which also starts the race; places are
// handed out as noses cross the finish line, the list of places fills in,
// and once the backed horse has its place (and all but the last have
// finished) the collect control takes the player back to the slot with the
// winnings in BetScore.coins: the stake x10 for 1st, x5 for 2nd, x2 for 3rd
// and x1 for any other place.
#include <cstdint>
#include <vector>

#include "horse_race/race_rules.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/handoff.hpp"

namespace slots {

class Horse;
class CameraFollowHorse;

struct HorseInfo {
  eng::Ref<slots::Horse> HorseScripts;
};

class Game : public eng::Behaviour {
 public:
  // The stake: 1000, or BetScore.coins in bet mode.
  static inline float PlayerCredits = kRaceStake;
  float PlayerWins = 0;
  // Index 0 to 5: the horses of the Blue, Cyan, Green, Pink, Red and Yellow buttons.
  std::vector<HorseInfo> HorsesInfo;
  eng::Ref<slots::Horse> playerHorse;
  bool IsStarted = false;
  bool IsEnded = false;  // at least one horse has finished
  int32_t tmp = 1;       // the next place to hand out
  float native_width = 480;
  float native_height = 800;
  BetScore betScore;

  // Labels 0 to 5: places 1 to 6; label 6: the player's winnings.
  std::vector<eng::Ref<eng::UiText>> FinishText;
  eng::Ref<eng::GameObject> TextOn;  // the results panel
  eng::Ref<eng::GameObject> youWinText;
  eng::Ref<eng::GameObject> buttoncollect;
  eng::Ref<eng::GameObject> ButtonHorseOff;  // the panel of six buttons
  eng::Ref<eng::GameObject> Horse;           // the object that holds the runners
  eng::Ref<eng::AudioSource> StartRaceAudio;
  eng::Ref<eng::AudioSource> HorsesNoiseAudio;
  eng::Ref<eng::AudioSource> EndRaceAudio;
  eng::GuiStyle MinimapBox;
  eng::GuiStyle MinimapItem;
  eng::Ref<slots::CameraFollowHorse> CameraFollowerScript;

  void Awake() override;
  void Update() override;
  void OnGUI() override;

  void ButtonHorseBlue() { StartRace(0); }
  void ButtonHorseCyan() { StartRace(1); }
  void ButtonHorseGreen() { StartRace(2); }
  void ButtonHorsePink() { StartRace(3); }
  void ButtonHorseRed() { StartRace(4); }
  void ButtonHorseYellow() { StartRace(5); }
  void StartRace(int index);
  int32_t CheckMiltiplier(int32_t place) const { return slots::CheckMiltiplier(place, BetScore::isBetGame); }
  static std::string getOrdinalSuffix(int32_t number) { return slots::getOrdinalSuffix(number); }
  eng::Routine endtext();
  void Back();

  // The collect control is up: the race's result is in and may be taken home.
  bool collectOffered() const { return collectOffered_; }

  const eng::Operations* operations() const override;

 private:
  void CheckFinishers();
  bool collectWaiting_ = false;
  bool collectOffered_ = false;
};

}  // namespace slots
