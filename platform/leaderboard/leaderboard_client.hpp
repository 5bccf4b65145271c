#pragma once
// The online leaderboard's client: a component a scene puts on an object,
// talking to slots-server's REST API through the engine's HTTP service.
//   AddScore(name, score)   sends the score; once the service has answered,
//                           reloads the list and then that player's entry
//   GetScores()             loads the list, highest score first
//   GetSingleScore(name)    loads one player's entry; when the answer is in,
//                           singleScoreLoaded() is set and singleScore()
//                           holds it (empty name: the service knows none)
// Every lookup and every add clears the single-entry flag when it starts, and
// only the answer for the name asked last is delivered: a late answer for an
// earlier name (or a refused one) never stands in for the current one.
//
// The access codes are deployment settings (LeaderboardAccess, put among the
// engine's services by the game); they travel in a header only and are
// never logged. The game's own player token, made once and kept in the
// stored settings, tells the service which player owns a name.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/routine.hpp"

namespace eng {

// Where the leaderboard is and its two codes.
struct LeaderboardAccess {
  std::string serverBase;  // "http://127.0.0.1:8787"
  std::string publicCode;  // reads
  std::string privateCode; // writes
};

struct LeaderboardEntry {
  std::string playerName;  // empty: no such player
  int64_t score = 0;
  int64_t position = 0;    // rank, 1 = best
  bool error = false;      // the request failed
};

inline constexpr const char* kLeaderboardPlayerKey = "LeaderboardPlayer";

class LeaderboardClient : public Behaviour {
 public:
  // Scene data: how many entries the list asks for (1..100).
  int listSize = 100;
  // From LeaderboardAccess when the client wakes; tests may set them.
  std::string serverBase, publicCode, privateCode;

  void Awake() override;

  void AddScore(const std::string& playerName, int64_t score);
  void GetScores();
  void GetSingleScore(const std::string& playerName);

  bool singleScoreLoaded() const { return singleLoaded_; }
  const LeaderboardEntry& singleScore() const { return single_; }
  // The list, highest score first; scoresLoaded() once a list has come in.
  const std::vector<LeaderboardEntry>& ToListHighToLow() const { return list_; }
  bool scoresLoaded() const { return listLoaded_; }
  bool scoresError() const { return listError_; }
  // Lookups and adds started so far (one name lookup per "Save Score").
  int lookupsStarted() const { return lookups_; }
  int addsStarted() const { return adds_; }

 private:
  Routine AddRoutine(std::string name, int64_t score, uint64_t ticket);
  Routine ScoresRoutine();
  Routine SingleRoutine(std::string name, uint64_t ticket);
  std::string PlayerToken();
  bool Usable(const std::string& code) const;

  std::vector<LeaderboardEntry> list_;
  bool listLoaded_ = false, listError_ = false;
  LeaderboardEntry single_;
  bool singleLoaded_ = false;
  uint64_t ticket_ = 0;  // the current lookup or add; older answers are dropped
  int lookups_ = 0, adds_ = 0;
};

}  // namespace eng
