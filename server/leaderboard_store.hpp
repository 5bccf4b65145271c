#pragma once
// Where the leaderboard keeps its entries. Two stores behind one interface:
// SQLite in the server's data folder (one server process), or Redis sorted
// sets (several server processes behind a load balancer share one board).
//
// Order: higher score first; equal scores by name (byte order), so both
// stores give the same ranks. A name belongs to the player who added it
// first (its owner token); an add under a name another player holds is
// refused, and one player's adds only ever raise its score.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace slots::server {

inline constexpr int64_t kMaxBoardScore = 1'000'000'000'000'000;  // 10^15: exact in a double (Redis)
inline constexpr int kMaxBoardRows = 100;                          // the most a top-N read returns

struct BoardEntry {
  std::string name;
  int64_t score = 0;
  int64_t rank = 0;  // 1 = best
  bool operator==(const BoardEntry&) const = default;
};

enum class AddResult { Added, Raised, Kept, NameTaken };

// A store that cannot be reached or read: the service answers 503.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class LeaderboardStore {
 public:
  virtual ~LeaderboardStore() = default;
  // Names are already checked (CleanPlayerName), scores in 0..kMaxBoardScore,
  // owners non-empty. Every operation may be called from many threads at once.
  virtual AddResult Add(const std::string& name, const std::string& owner, int64_t score) = 0;
  virtual std::vector<BoardEntry> Top(int count) = 0;
  virtual std::optional<BoardEntry> Find(const std::string& name) = 0;
  virtual std::string Describe() const = 0;  // for the start-up log line (no secrets)
};

// Opens (creates) the board's SQLite file in WAL mode. Throws StoreError.
std::unique_ptr<LeaderboardStore> OpenSqliteBoard(const std::string& path);

// Connects to Redis at host:port; keys start with `prefix`. Throws StoreError.
std::unique_ptr<LeaderboardStore> OpenRedisBoard(const std::string& host, int port, const std::string& prefix = "dravolk:lb:");

// "--store" values: "sqlite" (the default file in dataDir), "sqlite:PATH",
// "redis://HOST:PORT". Throws StoreError with a one-line reason.
std::unique_ptr<LeaderboardStore> OpenBoard(const std::string& spec, const std::string& dataDir);

}  // namespace slots::server
