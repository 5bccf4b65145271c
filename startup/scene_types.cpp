/*
 * Describes the startup, lobby and leaderboard types to the engine in two steps. Each FieldsOf
 * specialization ties field names to members, some with a range, and the two Register functions
 * add the component types to the global registry under their names. A new scene field needs an
 * entry in its type's table, and a new component also needs a Register call.
 */
#include "startup/scene_types.hpp"

#include "platform/engine/engine_fields.hpp"
#include "platform/engine/fields.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/leaderboard/leaderboard_client.hpp"
#include "startup/leaderboard_sample.hpp"
#include "startup/lobby.hpp"
#include "startup/start_scenes.hpp"

namespace eng {

using namespace slots;

template <>
const FieldTable& FieldsOf<loading>() {
  // Built on the first call and shared by later ones, as in the tables below; this type lists no
  // fields.
  static const auto t = Fields<loading>();
  return t;
}

template <>
const FieldTable& FieldsOf<AdsStartup>() {
  static const auto t = Fields<AdsStartup>().Add("nextScene", &AdsStartup::nextScene);
  return t;
}

template <>
const FieldTable& FieldsOf<LobbyX>() {
  using T = LobbyX;
  static const auto t = Fields<T>()
                            .Add("menuSkin", &T::menuSkin)
                            .Add("currentAmount", &T::currentAmount, Range(0, 100))
                            .Add("LoadingBar", &T::LoadingBar)
                            .Add("loading", &T::loading)
                            .Add("speed", &T::speed, Range(0.001, 100000));
  return t;
}

template <>
const FieldTable& FieldsOf<LevelInfo>() {
  using T = LevelInfo;
  // Stands ahead of Lobby's table, whose slotData holds these entries: an explicit specialization
  // must be declared before a use that would instantiate it.
  static const auto t = Fields<T>()
                            .Add("Icon", &T::Icon)
                            .Add("sceneName", &T::sceneName)
                            .Add("levelToUnlock", &T::levelToUnlock, Range(0, 1000000))
                            .Add("Locked", &T::Locked);
  return t;
}

template <>
const FieldTable& FieldsOf<Lobby>() {
  using T = Lobby;
  // The pageNumber range matches the arrow buttons in Lobby::OnGUI, which stop at 0 and 4.
  static const auto t = Fields<T>()
                            .Add("userData", &T::userData)
                            .Add("slotData", &T::slotData)
                            .Add("buttonSize", &T::buttonSize)
                            .Add("lockTexture", &T::lockTexture)
                            .Add("lockSize", &T::lockSize)
                            .Add("lockOffset", &T::lockOffset)
                            .Add("menuNumber", &T::menuNumber)
                            .Add("pageOffset", &T::pageOffset)
                            .Add("pageNumber", &T::pageNumber, Range(0, 4));
  return t;
}

template <>
const FieldTable& FieldsOf<LeaderboardClient>() {
  static const auto t = Fields<LeaderboardClient>().Add("listSize", &LeaderboardClient::listSize, Range(1, 100));
  return t;
}

template <>
const FieldTable& FieldsOf<LeaderBoardSample>() {
  using T = LeaderBoardSample;
  // The lower bound of 1 matters for both sizes, because OnGUI divides the screen size by them.
  static const auto t = Fields<T>()
                            .Add("native_width", &T::native_width, Range(1, 10000))
                            .Add("native_height", &T::native_height, Range(1, 10000))
                            .Add("backGroundImage", &T::backGroundImage)
                            .Add("dl", &T::dl);
  return t;
}

}  // namespace eng

namespace slots {

void RegisterStartupScenes(eng::Engine&) {
  // The lambda runs only when the static is first initialised, so calling this again registers
  // nothing twice. The engine argument is unused because the registry is global.
  static const bool once = [] {
    auto& types = eng::ComponentTypes::Global();
    types.Register<loading>("loading");
    types.Register<AdsStartup>("AdsStartup");
    types.Register<LobbyX>("LobbyX");
    types.Register<Lobby>("Lobby");
    return true;
  }();
  (void)once;
}

void RegisterLeaderBoardScene(eng::Engine&) {
  // Has its own guard, so it works before, after or without RegisterStartupScenes.
  static const bool once = [] {
    auto& types = eng::ComponentTypes::Global();
    types.Register<eng::LeaderboardClient>("LeaderboardClient");
    types.Register<LeaderBoardSample>("LeaderBoardSample");
    return true;
  }();
  (void)once;
}

}  // namespace slots
