// The bonus games played in scenes of their own (wheel, memory, dice, horse
// race), the card gamble and the leaderboard trips. A trip resets the coin
// value its scene writes, marks the profile with the trip under way and
// loads the scene; the start routine credits the value on the way back.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/resources.hpp"
#include "platform/engine/scene_file.hpp"
#include "slot_features/bonus_trips.hpp"
#include "profile/find_profile.hpp"
#include "profile/handoff.hpp"
#include "profile/user_data_template.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace slots {

enum class TripValue { Wheel, Memory, Bet };

struct BonusTripInfo {
  const char* name;
  const char* scene;
  TripValue value;
  bool UserData::*flag;
};

namespace {

constexpr BonusTripInfo kWheelTrip{"Wheel", "demo", TripValue::Wheel, &UserData::isWheelScene};
constexpr BonusTripInfo kMemoryTrip{"Memory", "memorygame_qx", TripValue::Memory, &UserData::isMemoryScene};
constexpr BonusTripInfo kDiceTrip{"Dice", "demoDice", TripValue::Memory, &UserData::isMemoryScene};
constexpr BonusTripInfo kHorseRaceTrip{"HorceRace", "HorseRaceGame", TripValue::Bet, &UserData::isHorceRace};

// A trip's hand-off value goes to 0 before the scene loads (the horse race
// also takes its own stake).
void ClearValue(TripValue v) {
  switch (v) {
    case TripValue::Wheel: WheelScore::coins = 0; break;
    case TripValue::Memory: MemoryScore::coins = 0; break;
    case TripValue::Bet:
      BetScore::coins = 0;
      BetScore::isBetGame = false;
      break;
  }
}

}  // namespace

void KeepPlayInTheSlot(eng::Engine& engine) {
  if (!engine.services().Find<SlotPlaysAlone>()) engine.services().Add<SlotPlaysAlone>();
}

bool OrventSlots::RefuseTrip(const char* trip, const char* scene) {
  const char* why = nullptr;
  if (!engine().HasScene(scene)) why = "the scene is not in this game";
  else if (engine().services().Find<SlotPlaysAlone>()) why = "this run plays the slot alone";
  if (!why) return false;
  log().Write(std::string(trip) + ": the trip to \"" + scene + "\" is refused: " + why + "; play goes on in the slot");
  return true;
}

// The rotation has moved on when a trip is called; a trip that does not go
// leaves nothing pending, so free spins waiting on it go on.
eng::Routine OrventSlots::BonusTrip(const BonusTripInfo& trip) {
  {
    UserData* u = profile();
    if (!u || spinning || u->inBonusGame) {
      tempBonusState = 0;
      co_return;
    }
    if (RefuseTrip(trip.name, trip.scene)) {
      tempBonusState = 0;
      u->inBonusGame = false;
      co_return;
    }
  }
  StartCoroutine(ExternalBonusFade(), "ExternalBonusFade");
  co_await eng::Wait(4);

  UserData* u = profile();  // looked up again after the wait
  if (!u) co_return;
  ClearValue(trip.value);
  SaveData();
  // Stored before the scene opens, so its result is kept from the moment it is decided.
  u->BeginTrip(trip.scene, 0);
  u->*trip.flag = true;
  HideUserData();
  engine().ExitScene(trip.scene);
}

// Back to the bonus scene the last run left before its result, under the
// trip it began then.
void OrventSlots::ResumeTrip() {
  UserData* u = profile();
  if (!u || u->tripToResume.empty()) return;
  const std::string scene = std::exchange(u->tripToResume, std::string());
  for (const BonusTripInfo& t : {kWheelTrip, kMemoryTrip, kDiceTrip, kHorseRaceTrip}) {
    if (scene != t.scene) continue;
    if (RefuseTrip(t.name, t.scene)) return;  // it stays open for a run that plays it
    log().Write(std::string(t.name) + ": back to \"" + t.scene + "\" for the bonus game the last run left");
    u->inBonusGame = u->inExternalBonusGame = true;
    ClearValue(t.value);
    SaveData();
    u->*t.flag = true;
    HideUserData();
    engine().ExitScene(t.scene);
    return;
  }
}

// A trip's coins on the way back: credited with the trip's id and the trip
// closed in one transaction, once only.
void OrventSlots::CreditTrip(double amount, CoinKind kind) {
  UserData* u = profile();
  if (!u) return;
  const int64_t play = u->OpenTripPlay();
  if (play != 0 && u->TripCredited(play)) {
    log().Write("The trip " + std::to_string(play) + " is already credited; its coins are not paid again");
    u->CloseTrip();
    return;
  }
  UserData::StoreBatch batch(*u);
  u->AddCoins(amount, true, eng::TruncSat<int>(static_cast<double>(u->currentBet)), kind, play);
  totalPayout += amount;
  u->CloseTrip();
}

eng::Routine OrventSlots::Wheel() { return BonusTrip(kWheelTrip); }
eng::Routine OrventSlots::Memory() { return BonusTrip(kMemoryTrip); }
eng::Routine OrventSlots::Dice() { return BonusTrip(kDiceTrip); }
eng::Routine OrventSlots::HorceRace() { return BonusTrip(kHorseRaceTrip); }

// The announcement before a trip; the scene changes 0.9 s after it ends.
eng::Routine OrventSlots::ExternalBonusFade() {
  {
    UserData* u = profile();
    if (!u) co_return;
    u->inBonusGame = true;
    u->inExternalBonusGame = true;
    if (eng::GameObject* s = scatterObject.get(); s && s->activeSelf()) s->SetActive(false);
    if (auto* own = gameObject().GetComponent<eng::AudioSource>(); own && own->isPlaying()) own->Stop();
    if (const AudioInfo* s = Sound(3))
      if (eng::AudioSource* fx = specialAudio.get()) fx->PlayOneShot(s->audioClip, s->audioVolume);
    if (eng::GameObject* word = bonusInfo.bonusText.get())
      if (auto* anim = word->GetComponent<eng::Animation>()) anim->Play("ShowBonusWord");
  }
  co_await eng::Wait(3.1);
  tempBonusState = 0;
  if (const AudioInfo* s = Sound(4))
    if (eng::AudioSource* fx = specialAudio.get()) fx->PlayOneShot(s->audioClip, s->audioVolume);
}

// The card gamble on the last win: the stake leaves the balance as the
// gamble scene opens.
void OrventSlots::Double() {
  UserData* u = profile();
  if (!u || spinning || u->inBonusGame || u->scatterSpinning) return;
  if (u->winDoubleBet && RefuseTrip("Double", "Blackjack")) return;
  Score::coins = u->coins;
  BetScore::coins = totalPayout;
  SaveData();
  if (!u->winDoubleBet) return;
  u->winDoubleBet = false;
  u->isDoubleWinScene = true;
  {
    // The stake and the open trip land together: a kill cannot part them.
    UserData::StoreBatch batch(*u);
    const int64_t play = u->BeginTrip("Blackjack", totalPayout);
    u->MoveCoins(-totalPayout, CoinKind::GambleStake, play);
    log().Write("Double: the gamble on " + eng::FormatNumber(totalPayout) + " coins opens (trip " + std::to_string(play) + ")");
  }
  u->fluxCoins = u->coins;
  engine().ExitScene("Blackjack");
}

void OrventSlots::LeaderBoard() {
  UserData* u = profile();
  if (!u || spinning || u->inBonusGame || u->scatterSpinning) return;
  if (RefuseTrip("LeaderBoard", "LeaderBoardSampleScene")) return;
  Score::coins = u->coins;
  BetScore::coins = totalPayout;
  SaveData();
  engine().ExitScene("LeaderBoardSampleScene");
}

void OrventSlots::SaveData() {
  if (UserData* u = profile()) u->dataSaved = true;
}


namespace {

// How the slot makes the profile when it finds none: its machine's object in
// the slot scene's file names the profile's template and stands where the
// profile goes (the lobby stands there too), so the profile's displays show
// where the slot has room for them.
struct ProfileAsTheSlotMakesIt {
  std::string templateName = kUserDataTemplateName;
  eng::Vec3 position;
  eng::Quat rotation;
};

ProfileAsTheSlotMakesIt ReadSlotsProfileRecipe(eng::Engine& engine) {
  ProfileAsTheSlotMakesIt r;
  const auto file = engine.resources().Resolve(kPlomvaleContentName);
  if (!file) return r;
  try {
    const nlohmann::json doc = eng::LoadJsonFile(file->string());
    const auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return r;
    for (const nlohmann::json& o : *objects) {
      const auto comps = o.find("components");
      if (comps == o.end() || !comps->is_array()) continue;
      for (const nlohmann::json& c : *comps) {
        if (!c.is_object() || c.value("component", std::string()) != "OrventSlots") continue;
        if (auto t = c.find("prefabUserData"); t != c.end() && t->is_string()) r.templateName = *t;
        auto vec = [&](const char* key, eng::Vec3& out) {
          const auto tr = o.find("transform");
          if (tr == o.end() || !tr->is_object()) return false;
          const auto v = tr->find(key);
          if (v == tr->end() || !v->is_array() || v->size() != 3) return false;
          for (const nlohmann::json& n : *v)
            if (!n.is_number() || !(std::abs(n.get<double>()) <= 1e6)) return false;
          out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
          return true;
        };
        vec("position", r.position);
        if (eng::Vec3 e; vec("rotation", e)) r.rotation = eng::Quat::Euler(e);
        return r;
      }
    }
  } catch (const std::exception& ex) {
    engine.log().Warning(std::string("trip start: the slot scene cannot be read (") + ex.what() +
                         "); the profile is made at the origin");
  }
  return r;
}

// The template by the name the slot scene gives it: registered already, or
// read from the assets' templates/ and registered, as the slot scene's load does.
const eng::Template* SlotsProfileTemplate(eng::Engine& engine, const std::string& name) {
  if (const eng::Template* t = engine.FindTemplate(name)) return t;
  if (name.find_first_of("/\\.") != std::string::npos) return nullptr;
  const auto file = engine.resources().Resolve("templates/" + name + ".json");
  if (!file) return nullptr;
  try {
    eng::SceneFileOptions options;
    options.engine = &engine;
    auto plan = eng::ParseTemplate(eng::LoadJsonFile(file->string()), file->filename().string(), name, options);
    engine.RegisterTemplate(eng::TemplateFromPlan(name, std::move(plan)));
  } catch (const std::exception& ex) {
    engine.log().Warning("trip start: template \"" + name + "\" cannot be read (" + ex.what() + ")");
    return nullptr;
  }
  return engine.FindTemplate(name);
}

}  // namespace

void LeaveProfileAsATripTo(eng::Engine& engine, std::string_view scene, double gambleStake) {
  UserData* u = FindProfile(engine);
  if (!u) {
    const ProfileAsTheSlotMakesIt how = ReadSlotsProfileRecipe(engine);
    const eng::Template* made = SlotsProfileTemplate(engine, how.templateName);
    u = FindOrCreateProfile(engine, made ? *made : UserDataTemplate(), how.position, how.rotation);
  }
  if (!u) return;
  auto leave = [&] {
    u->dataSaved = true;
    // The slot's start-up would have noted the displays before the trip hid
    // them: once hidden they cannot be found by name, and the way back shows
    // the ones noted.
    if (!u->objCoinInfo) u->objCoinInfo = engine.Find("CoinInfo");
    if (!u->objExpInfo) u->objExpInfo = engine.Find("ExpInfo");
    if (!u->objLevelInfo) u->objLevelInfo = engine.Find("LevelInfo");
    for (const char* name : {"CoinInfo", "ExpInfo", "LevelInfo"})
      if (eng::GameObject* go = engine.Find(name)) go->SetActive(false);
  };
  for (const BonusTripInfo& t : {kWheelTrip, kMemoryTrip, kDiceTrip, kHorseRaceTrip}) {
    if (scene != t.scene) continue;
    u->inBonusGame = u->inExternalBonusGame = true;
    ClearValue(t.value);
    u->BeginTrip(t.scene, 0);
    u->*t.flag = true;
    leave();
    return;
  }
  if (scene == "Blackjack" || scene == "LeaderBoardSampleScene") {
    Score::coins = u->coins;
    BetScore::coins = 0;
    if (scene == "Blackjack") {
      u->isDoubleWinScene = true;
      const double stake = std::isfinite(gambleStake) ? std::clamp(gambleStake, 0.0, std::max(0.0, u->coins)) : 0.0;
      UserData::StoreBatch batch(*u);
      const int64_t play = u->BeginTrip(scene, stake);
      u->MoveCoins(-stake, CoinKind::GambleStake, play);
      u->fluxCoins = u->coins;
      BetScore::coins = stake;
    }
    leave();
  }
}

}  // namespace slots
