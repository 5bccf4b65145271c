#pragma once
// `slots play --headless --bot`: a player that never tires. Each frame it
// looks at what a finger could press — the buttons and drop-downs of the
// scene's UI, the objects with colliders that react to a press, the buttons
// of the immediate-mode GUI pass — and now and then presses one of them
// through the same pointer path a finger uses, types a name into a focused
// text field, presses the back key or taps somewhere at random. All choices
// come from its own seed, so a failing run replays exactly.
//
// After every frame it checks what must always hold:
//   - the balance is finite and never below 0, and the profile's balance is
//     the ledger's last balance;
//   - the ledger's rows chain from one balance to the next and end on the
//     stored "Coins";
//   - no trip's result is credited twice (one trip credit per return from a
//     bonus scene at most);
//   - every visit of a scene settles on no more objects than its last
//     visit, unless a scene never seen before was visited in between (its
//     kept objects may stay) or a kept object of a new name came (a
//     service's, made when its reply comes): nothing left behind by going
//     back and forth;
//   - something can always be pressed: no screen stays without a control
//     (UI, GUI or the back key changing the scene) for long.
// A broken rule stops the run with the frame, the scene and the last actions.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

namespace slots {

struct BotFailure {
  uint64_t frame = 0;
  double time = 0;
  std::string scene;
  std::string rule;                  // what did not hold
  std::vector<std::string> actions;  // the last actions, oldest first
  std::string Describe() const;
};

class Bot {
 public:
  static constexpr size_t kActionsKept = 20;
  // A screen with nothing to press for this long (game time) is a dead end.
  static constexpr double kStuckSeconds = 150;
  // Frames a scene is given after its load before its object count is taken.
  static constexpr int kSettleFrames = 30;

  Bot(eng::Engine& engine, uint64_t seed);

  // Call once before each frame: checks the last frame, then maybe acts.
  // Returns the failure when a rule is broken (the run should stop).
  std::optional<BotFailure> Step();

  // A new game over the same data folder (the game quit and was started
  // again): the bot carries its counts and history over to the new engine.
  void Relaunched(eng::Engine& engine);

  uint64_t actions() const { return actionCount_; }
  uint64_t scenesVisited() const { return visits_; }
  const std::map<std::string, int>& sceneVisits() const { return visitsByScene_; }
  const std::deque<std::string>& lastActions() const { return last_; }
  // Test hook: runs the checks alone (no action).
  std::optional<BotFailure> CheckNow();

 private:
  struct Target {
    std::string what;  // for the action log
    eng::Vec2 point;   // screen point, origin bottom-left
  };

  std::vector<Target> Targets() const;
  void Act();
  void Record(std::string action);
  std::optional<BotFailure> Fail(std::string rule) const;
  std::optional<BotFailure> CheckMoney();
  std::optional<BotFailure> CheckScene();

  eng::Engine* e_;
  std::mt19937_64 rng_;
  std::deque<std::string> last_;
  uint64_t actionCount_ = 0;
  double nextActionAt_ = 0;
  double lastTargetSeen_ = 0;
  int lastSceneLoads_ = -1;
  std::string scene_;
  int settleFrames_ = 0;
  uint64_t visits_ = 0;
  std::map<std::string, int> visitsByScene_;
  // Per scene: its object count once settled, how many scenes the bot had
  // seen and how many kinds of kept object there were when it was taken (a
  // first visit elsewhere may leave a kept object, such as a service's,
  // behind on purpose, and a service may make its kept object whenever its
  // reply comes).
  struct Baseline {
    size_t objects = 0, scenes = 0, keptKinds = 0;
  };
  std::map<std::string, Baseline> baseline_;
  int64_t ledgerRowsSeen_ = -1;
  int64_t tripCredits_ = 0;
  std::set<int64_t> creditedTrips_;
  int64_t bonusReturns_ = 0;
  bool inBonusScene_ = false;
};

// Runs the bot for `seconds` of game time (fixed step) over the data folder,
// starting the game again whenever it quits. Prints progress and the
// outcome; returns the exit code (1 on a broken rule).
int RunBot(const std::string& dataDir, uint64_t seed, double seconds, const std::string& startScene, bool verbose,
           double gambleStake = 0);

}  // namespace slots
