#pragma once
// Coin amounts that travel between scenes. Scenes share no objects except
// the profile, so each bonus game reads and writes one process-wide value;
// the instances exist only to hold a last-read copy.
#include <string>

namespace slots {

// The balance the slot hands to the card gamble and the leaderboard.
class Score {
 public:
  static inline double coins = 0;
  int tempCoins = 0;
  int getCoins();  // whole coins, also kept in tempCoins
};

// Coins won on the wheel.
class WheelScore {
 public:
  static inline double coins = 0;
  double tempCoins = 0;
  double getCoins();
  void setCoins(double coin) { coins = coin; }
};

// Coins won in the memory game or the dice game.
class MemoryScore {
 public:
  static inline double coins = 0;
  double tempCoins = 0;
  double getCoins();
  void setCoins(double coin) { coins = coin; }
};

// The card gamble's stake and result, or the horse race's winnings.
class BetScore {
 public:
  static inline double coins = 0;
  // Horse race: take the stake from `coins` (set) or use its own (clear).
  static inline bool isBetGame = false;
  double tempCoins = 0;
  double getCoins();
  void setCoins(double coin) { coins = coin; }
};

struct DefData {
  // The slot scene every game returns to.
  static inline std::string mainScene = "Plomvale";
};

}  // namespace slots
