#include "app/game_scenes.hpp"

#include "app/not_offered_scene.hpp"
#include "cards/card_game.hpp"
#include "cards/scene_types.hpp"
#include "dice/dice_scene.hpp"
#include "horse_race/scene_types.hpp"
#include "memory_game/memory_scene.hpp"
#include "platform/engine/scene_file.hpp"
#include "services/gdpr.hpp"
#include "services/scene_types.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "startup/leaderboard_sample.hpp"
#include "startup/lobby.hpp"
#include "startup/scene_types.hpp"
#include "startup/start_scenes.hpp"
#include "wheel/wheel_scene.hpp"

// A build without one of the bonus games' libraries defines its SLOTS_WITHOUT_*;
// the desktop build has them all.
#ifdef SLOTS_WITHOUT_BOX2D
#define SLOTS_WITH_BOX2D(prepare) nullptr
#else
#define SLOTS_WITH_BOX2D(prepare) prepare
#endif
#ifdef SLOTS_WITHOUT_BULLET
#define SLOTS_WITH_BULLET(prepare) nullptr
#else
#define SLOTS_WITH_BULLET(prepare) prepare
#endif
#ifdef SLOTS_WITHOUT_FREETYPE
#define SLOTS_WITH_FREETYPE(prepare) nullptr
#else
#define SLOTS_WITH_FREETYPE(prepare) prepare
#endif

namespace slots {

namespace {

// The scenes written as scene files, besides the slot. Each row: the scene's name, its file under
// assets/, and what must be registered with the engine before the file can load (component types,
// engine services such as a physics world); nullptr when the engine's own types are enough.
// A bonus or gamble scene is reachable from the slot as soon as its row is here.
//
// A row whose `needs` names a library is a scene a build may leave out with that library (the web
// page, until the library is built for it): its name then shows a notice saying so.
struct GameSceneFileRow {
  const char* name;
  const char* file;
  void (*prepare)(eng::Engine&);
  const char* needs = nullptr;  // the library the scene cannot run without, as the player reads it
  const char* game = nullptr;   // the scene as the player knows it
};

const GameSceneFileRow kGameSceneFiles[] = {
    {kGdprSceneName, kGdprSceneFile, nullptr},
    // wheel of fortune ("demo")
    {Rondavix::kWheelSceneName, Rondavix::kWheelSceneFile, SLOTS_WITH_BOX2D(&Rondavix::RegisterWheelScene), "Box2D",
     "The wheel of fortune"},

    // memory game ("memorygame_qx")
    {kMemoryGameSceneName, kMemoryGameSceneFile, &RegisterMemoryGameTypes},

    // horse race ("HorseRaceGame")
    {kHorseRaceSceneName, kHorseRaceSceneFile, &RegisterHorseRaceScene},

    // dice ("demoDice")
    {kDiceSceneName, kDiceSceneFile, SLOTS_WITH_BULLET(&RegisterDiceScene), "Bullet", "The dice game"},

    // card gamble ("Blackjack")
    {kCardGameSceneName, kCardGameSceneFile, SLOTS_WITH_FREETYPE(&RegisterCardGameScene), "FreeType",
     "The card gamble"},

    // leaderboard ("LeaderBoardSampleScene")
    {kLeaderBoardSceneName, kLeaderBoardSceneFile, &RegisterLeaderBoardScene},
    // start-up scenes and lobby
    {kStartSceneName, kStartSceneFile, &RegisterStartupScenes},
    {kAdsStartupSceneName, kAdsStartupSceneFile, &RegisterStartupScenes},
    {kLoadingSceneName, kLoadingSceneFile, &RegisterStartupScenes},
    {kLobbySceneName, kLobbySceneFile, &RegisterStartupScenes},
};

}  // namespace

void RegisterGameScenes(eng::Engine& engine) {
  RegisterServiceComponentTypes();
  RegisterPlomvaleScene(engine);
  for (const GameSceneFileRow& row : kGameSceneFiles) {
    if (!row.prepare && row.needs) {
      RegisterSceneNotOffered(engine, row.name, row.game, row.needs);
      continue;
    }
    if (row.prepare) row.prepare(engine);
    eng::RegisterSceneFile(engine, row.name, row.file);
  }
}

void RegisterGameSceneTypes(eng::Engine& engine) {
  RegisterServiceComponentTypes();
  for (const GameSceneFileRow& row : kGameSceneFiles)
    if (row.prepare) row.prepare(engine);
}

std::string StartSceneName() { return kStartSceneName; }

std::optional<std::string> GameSceneFile(std::string_view name) {
  if (name == kPlomvaleSceneName) return std::string(kPlomvaleContentName);
  for (const GameSceneFileRow& row : kGameSceneFiles)
    if (name == row.name) return std::string(row.file);
  return std::nullopt;
}

std::string GameSceneNames() {
  std::string names = kPlomvaleSceneName;
  for (const GameSceneFileRow& row : kGameSceneFiles) names += std::string(", ") + row.name;
  return names;
}

}  // namespace slots
