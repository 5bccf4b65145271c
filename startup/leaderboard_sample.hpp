#pragma once
// The leaderboard screen of the scene "LeaderBoardSampleScene": the first
// visit asks for a name, checks with the service that nobody holds it,
// submits the balance under it and keeps it ("playerName"); later visits
// submit at once. Shows the player's position and the best entries, and
// returns to "Plomvale" with "X" or the back key.
#include <string>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/object.hpp"
#include "platform/leaderboard/leaderboard_client.hpp"
#include "profile/handoff.hpp"

namespace slots {

inline constexpr const char* kLeaderBoardSceneName = "LeaderBoardSampleScene";
inline constexpr const char* kLeaderBoardSceneFile = "scenes/leaderboard.json";
inline constexpr const char* kPlayerNameKey = "playerName";
inline constexpr int kLeaderBoardRows = 18;

class LeaderBoardSample : public eng::Behaviour {
 public:
  enum class gameState { waiting = 0, running = 1, enterscore = 2, leaderboard = 3 };

  std::string playerName;
  int totalScore = 0;
  bool exist = false;
  bool isButtonSave = false;
  Score score;
  gameState gs = gameState::enterscore;
  float native_width = 350;
  float native_height = 584;
  std::string backGroundImage;              // scene data: the background texture
  eng::Ref<eng::LeaderboardClient> dl;      // scene data: the client
  eng::LeaderboardEntry currentScore;
  std::vector<eng::LeaderboardEntry> scoreList;
  // Set when a typed name breaks the naming rule (no lookup is made for it).
  bool badName = false;

  void Start() override;
  void Update() override;
  void OnGUI() override;

 private:
  void SaveScorePressed();
};

}  // namespace slots
