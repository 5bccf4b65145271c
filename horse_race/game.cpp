/*
 * Runs the race from the stake to the trip home. StartRace fixes the backed horse and sets
 * IsStarted, which the runners wait for before they move. Update then polls each runner's
 * completion, hands out places from tmp and starts endtext for every finisher, which sorts the
 * runners, rewrites the result labels and in the end offers the way out. OnGUI draws the progress
 * bar from the same HorsesInfo list, so its row order follows that sorting.
 */
#include "horse_race/game.hpp"

#include <algorithm>

#include "horse_race/camera_follow_horse.hpp"
#include "horse_race/horse.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/operations.hpp"
#include "platform/engine/time.hpp"
#include "profile/handoff_trip.hpp"

namespace slots {

void Game::Awake() {
  // PlayerCredits is static and outlives the scene, so each visit sets it afresh before the bet
  // mode may replace it.
  PlayerCredits = kRaceStake;
  if (BetScore::isBetGame) {
    PlayerCredits = static_cast<float>(BetScore::coins);
    betScore.tempCoins = BetScore::coins;
  }
}

void Game::StartRace(int index) {
  // One race per visit: the buttons are gone once it runs.
  if (IsStarted) return;
  // The index counts in the list's scene order. endtext reorders the list later, but by then
  // IsStarted has already turned further calls away.
  if (index < 0 || static_cast<size_t>(index) >= HorsesInfo.size() || !HorsesInfo[static_cast<size_t>(index)].HorseScripts) {
    log().Warning("Game: no horse " + std::to_string(index) + " to back");
    return;
  }
  slots::Horse& backed = *HorsesInfo[static_cast<size_t>(index)].HorseScripts;
  if (eng::AudioSource* a = StartRaceAudio.get()) a->Play();
  if (eng::GameObject* h = Horse.get()) h->SetActive(true);
  if (eng::AudioSource* a = HorsesNoiseAudio.get()) a->Play();
  IsStarted = true;
  if (CameraFollowHorse* c = CameraFollowerScript.get()) c->Follow(backed);
  if (eng::GameObject* p = ButtonHorseOff.get()) p->SetActive(false);
  // CheckFinishers and endtext recognise the player's runner by comparing with this reference.
  playerHorse = &backed;
}

void Game::Update() {
  CheckFinishers();
  // The back key leaves only once the result is in, as the collect control does.
  if (collectOffered_ && input().GetKeyDown(eng::Key::Escape)) Back();
}

// Horses crossing in the same frame take places in the order the list had
// when the frame's check began.
void Game::CheckFinishers() {
  // endtext reorders HorsesInfo, so the check walks its own copy of the references, which a sort
  // started from inside the loop cannot disturb.
  std::vector<eng::Ref<slots::Horse>> order;
  order.reserve(HorsesInfo.size());
  for (const HorseInfo& info : HorsesInfo) order.push_back(info.HorseScripts);
  for (const eng::Ref<slots::Horse>& ref : order) {
    slots::Horse* h = ref.get();
    // A given place marks the horse as counted, so it is skipped in later frames and gets one
    // place per race.
    if (!h || h->TrackCompletionPercentage() < 1 || h->Place != kNoPlace) continue;
    h->Place = tmp;
    tmp += 1;
    // The backed horse's winnings are set before the list is written, so its
    // line shows what it won.
    if (ref == playerHorse) {
      // A stake of 1000 with the horse 2nd gives 5000; in bet mode 4th place or lower gives 0.
      PlayerWins = PlayerCredits * static_cast<float>(CheckMiltiplier(h->Place));
      if (eng::AudioSource* a = EndRaceAudio.get()) a->Play();
      if (eng::AudioSource* a = HorsesNoiseAudio.get()) a->Stop();
      BetScore::coins = PlayerWins;
      KeepTripResult(engine());  // stored before the result is shown
      log().Write("Horse race: " + h->Name + " came " + std::to_string(h->Place) + getOrdinalSuffix(h->Place) +
                  ", winnings " + eng::FormatNumber(PlayerWins));
    }
    if (eng::GameObject* panel = TextOn.get()) panel->SetActive(true);
    // One run per finisher: each fills in the list as it stands at that moment.
    StartCoroutine(endtext(), "endtext");
    IsEnded = true;
  }
}

eng::Routine Game::endtext() {
  std::stable_sort(HorsesInfo.begin(), HorsesInfo.end(), [](const HorseInfo& a, const HorseInfo& b) {
    const slots::Horse* ha = a.HorseScripts.get();
    const slots::Horse* hb = b.HorseScripts.get();
    // kNoPlace is the largest int32_t, so one more needs 64 bits. It sorts an empty entry behind
    // the runners that are still on the track.
    const int64_t pa = ha ? ha->Place : int64_t{kNoPlace} + 1;
    const int64_t pb = hb ? hb->Place : int64_t{kNoPlace} + 1;
    return pa < pb;
  });
  // Capped at six so that the label after the places stays free for the winnings, even if the
  // scene lists more labels.
  const size_t placeLabels = std::min<size_t>(FinishText.size(), kRaceHorses);
  for (const HorseInfo& info : HorsesInfo) {
    const slots::Horse* h = info.HorseScripts.get();
    if (!h || h->TrackCompletionPercentage() < 1 || h->Place == kNoPlace) continue;
    const bool backed = info.HorseScripts == playerHorse;
    if (h->Place >= 1 && static_cast<size_t>(h->Place) <= placeLabels)
      if (eng::UiText* label = FinishText[static_cast<size_t>(h->Place - 1)].get())
        label->text = RaceResultLine(h->Place, h->Name, backed);
    if (backed && FinishText.size() > kRaceHorses)
      if (eng::UiText* label = FinishText[kRaceHorses].get()) label->text = eng::FormatNumber(PlayerWins) + " COINS ";
  }

  // The way home opens once, 3 s after the backed horse has its place and
  // all but the last runner are in.
  const slots::Horse* backed = playerHorse.get();
  // tmp starts at 1 and grows by one per finisher, so tmp - 1 counts those who are in. With six
  // horses five are enough; with a single horse the lower bound of 1 still asks for it.
  const int32_t finished = tmp - 1;
  const int32_t enough = std::max<int32_t>(1, static_cast<int32_t>(HorsesInfo.size()) - 1);
  if (collectWaiting_ || !backed || backed->Place == kNoPlace || finished < enough) co_return;
  // Set before the wait, so a run started by the last horse during these 3 s returns above and
  // does not open the way home twice.
  collectWaiting_ = true;
  co_await eng::Wait(3);
  if (eng::GameObject* panel = TextOn.get()) panel->SetActive(false);
  if (eng::GameObject* win = youWinText.get()) win->SetActive(true);
  if (eng::GameObject* collect = buttoncollect.get()) collect->SetActive(true);
  collectOffered_ = true;
}

void Game::OnGUI() {
  if (!IsStarted) return;
  eng::Gui& gui = engine().gui();
  const eng::Screen& screen = engine().screen();
  // The layout below is in native units, 480 x 800 by default, stretched to the screen. The
  // previous matrix is put back at the end so that later drawing is not scaled too.
  const eng::GuiMatrix kept = gui.matrix;
  gui.SetScaleMatrix({static_cast<float>(screen.width) / native_width, static_cast<float>(screen.height) / native_height});
  const float barHeight = native_height * 0.075f;
  gui.BeginGroup({2, 2, native_width - 4, barHeight}, {}, &MinimapBox);
  if (!HorsesInfo.empty()) {
    const float n = static_cast<float>(HorsesInfo.size());
    // The 20 is the five gaps of 4 between six rows. At the default height the bar is 60 high, a
    // marker (60 - 26) / 6 = 5.67, and the last row ends at 58.
    const float size = (barHeight - 6 - 20) / n;
    for (size_t i = 0; i < HorsesInfo.size(); ++i) {
      const slots::Horse* h = HorsesInfo[i].HorseScripts.get();
      if (!h) continue;
      // The three colours are shared GUI state, so they are kept here and restored after each
      // marker.
      const eng::Color color = gui.color, background = gui.backgroundColor, content = gui.contentColor;
      gui.color = gui.backgroundColor = gui.contentColor = h->MinimapColor;
      const float x = 2.4f + (native_width - 4.8f - size - 6) * h->TrackCompletionPercentage();
      const float y = 4 + static_cast<float>(i) * (size + 4);
      gui.Box({x, y, size, size}, {}, &MinimapItem);
      gui.color = color;
      gui.backgroundColor = background;
      gui.contentColor = content;
    }
  }
  gui.EndGroup();
  gui.matrix = kept;
}

// Stores nothing itself: the winnings were kept when the backed horse got its place.
void Game::Back() { engine().ExitScene(DefData::mainScene); }

const eng::Operations* Game::operations() const {
  static const eng::Operations ops = eng::Operations()
                                         .Add("ButtonHorseBlue", &Game::ButtonHorseBlue)
                                         .Add("ButtonHorseCyan", &Game::ButtonHorseCyan)
                                         .Add("ButtonHorseGreen", &Game::ButtonHorseGreen)
                                         .Add("ButtonHorsePink", &Game::ButtonHorsePink)
                                         .Add("ButtonHorseRed", &Game::ButtonHorseRed)
                                         .Add("ButtonHorseYellow", &Game::ButtonHorseYellow)
                                         .Add("StartRace", &Game::StartRace)
                                         .Add("endtext", &Game::endtext)
                                         .Add("Back", &Game::Back);
  return &ops;
}

}  // namespace slots
