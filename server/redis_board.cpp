// The leaderboard in Redis, so several server processes share one board:
// a sorted set of names (scored by the negated score, so Redis's ascending
// order with ties by name is the board's order) and a hash of name owners.
// Adds and single reads are Lua scripts, which Redis runs atomically: two
// adds of one new name at once cannot both win.
#include <hiredis/hiredis.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "server/leaderboard_store.hpp"

namespace slots::server {
namespace {

// KEYS: owners hash, scores set. ARGV: name, owner, score, negated score (as text:
// a Lua number would lose digits on its way back to Redis).
constexpr const char* kAddScript = R"lua(
local owner = redis.call('HGET', KEYS[1], ARGV[1])
if owner and owner ~= ARGV[2] then return -1 end
if not owner then redis.call('HSET', KEYS[1], ARGV[1], ARGV[2]) end
local cur = redis.call('ZSCORE', KEYS[2], ARGV[1])
if not cur then redis.call('ZADD', KEYS[2], ARGV[4], ARGV[1]) return 0 end
if tonumber(ARGV[4]) < tonumber(cur) then redis.call('ZADD', KEYS[2], ARGV[4], ARGV[1]) return 1 end
return 2
)lua";

// KEYS: scores set. ARGV: name. Score and rank read together.
constexpr const char* kFindScript = R"lua(
local s = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not s then return false end
return {s, redis.call('ZRANK', KEYS[1], ARGV[1])}
)lua";

// freeReplyObject frees nested elements too, so nothing taken from r->element may outlive the
// outer Reply; Text and ScoreOf therefore return copies.
struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct ContextDeleter {
  void operator()(redisContext* c) const { redisFree(c); }
};
using Context = std::unique_ptr<redisContext, ContextDeleter>;

// A stored (negated) score back to the board's whole number.
int64_t ScoreOf(const redisReply* r) {
  // Scores arrive as text from ZSCORE and WITHSCORES; an integer reply is accepted as well, and a
  // null or other type throws.
  if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_INTEGER))
    throw StoreError("leaderboard store: Redis sent an unexpected score");
  // A board score of 1500 is stored as -1500, read here as -1500.0 and negated back. Zero may come
  // out as negative zero, which still passes the v < 0 test.
  double v = r->type == REDIS_REPLY_INTEGER ? static_cast<double>(r->integer) : std::strtod(r->str, nullptr);
  v = -v;
  // The range is checked before the cast, because converting a NaN or an oversized double to
  // int64_t is undefined.
  if (!std::isfinite(v) || v < 0 || v > static_cast<double>(kMaxBoardScore))
    throw StoreError("leaderboard store: Redis holds a score out of range");
  return static_cast<int64_t>(v);
}

std::string Text(const redisReply* r) {
  if (!r || r->type != REDIS_REPLY_STRING) throw StoreError("leaderboard store: Redis sent an unexpected name");
  // Copies by length, so a name holding a zero byte is not cut short.
  return std::string(r->str, r->len);
}

// Several threads may use one board: a hiredis context must not be shared between threads, so
// Command lends a connection to one call at a time and mutex_ guards the pool alone.
class RedisBoard final : public LeaderboardStore {
 public:
  RedisBoard(std::string host, int port, std::string prefix)
      : host_(std::move(host)), port_(port), owners_(prefix + "owners"), scores_(prefix + "scores") {
    // Connecting and pinging here makes a wrong address fail when the board is opened, not at the
    // first request. The tested connection becomes the first one in the pool.
    Context c = Connect();
    Reply r(static_cast<redisReply*>(redisCommand(c.get(), "PING")));
    // A server that accepts the connection but demands a password answers PING with an error
    // reply, so that case also ends here.
    if (!r || r->type == REDIS_REPLY_ERROR) throw StoreError("leaderboard store: Redis at " + Where() + " does not answer PING");
    pool_.push_back(std::move(c));
  }

  AddResult Add(const std::string& name, const std::string& owner, int64_t score) override {
    // The sign is pasted on as text, so score must not be negative: 1500 gives "-1500", but -5
    // would give "--5", which is no number.
    const std::string s = std::to_string(score), neg = "-" + s;
    Reply r = Command([&](redisContext* c) {
      // hiredis splits arguments at the spaces of the format, not of the values, so the script
      // stays one argument. Each %b takes a pointer and a size_t length, which lets names and
      // owners hold spaces or zero bytes. The 2 tells EVAL how many keys come before the
      // arguments.
      return redisCommand(c, "EVAL %s 2 %s %s %b %b %b %b", kAddScript, owners_.c_str(), scores_.c_str(), name.data(),
                          name.size(), owner.data(), owner.size(), s.data(), s.size(), neg.data(), neg.size());
    });
    if (r->type != REDIS_REPLY_INTEGER) throw StoreError("leaderboard store: Redis refused the add");
    // These numbers are the return values of kAddScript and must change together with it; 2, an
    // existing score at least as good, falls to default.
    switch (r->integer) {
      case -1: return AddResult::NameTaken;
      case 0: return AddResult::Added;
      case 1: return AddResult::Raised;
      default: return AddResult::Kept;
    }
  }

  std::vector<BoardEntry> Top(int count) override {
    Reply r = Command([&](redisContext* c) {
      // ZRANGE includes its end, so count 10 asks for 0 to 9. The count must be at least 1,
      // because an end of -1 means the last member to Redis.
      return redisCommand(c, "ZRANGE %s 0 %d WITHSCORES", scores_.c_str(), count - 1);
    });
    if (r->type != REDIS_REPLY_ARRAY || r->elements % 2 != 0) throw StoreError("leaderboard store: Redis sent an unexpected list");
    std::vector<BoardEntry> out;
    // The reply alternates name and score: elements 0 and 1 make rank 1, elements 2 and 3 rank 2.
    // The rank is computed before push_back grows the list, hence the + 1.
    for (size_t i = 0; i + 1 < r->elements; i += 2)
      out.push_back({Text(r->element[i]), ScoreOf(r->element[i + 1]), static_cast<int64_t>(out.size()) + 1});
    return out;
  }

  std::optional<BoardEntry> Find(const std::string& name) override {
    Reply r = Command([&](redisContext* c) {
      return redisCommand(c, "EVAL %s 1 %s %b", kFindScript, scores_.c_str(), name.data(), name.size());
    });
    // The script's false for an unknown name reaches the client as a nil reply.
    if (r->type == REDIS_REPLY_NIL) return std::nullopt;
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 2 || r->element[1]->type != REDIS_REPLY_INTEGER)
      throw StoreError("leaderboard store: Redis sent an unexpected entry");
    // ZRANK counts from 0 and the board from 1, so the best name's 0 becomes 1.
    return BoardEntry{name, ScoreOf(r->element[0]), r->element[1]->integer + 1};
  }

  std::string Describe() const override { return "Redis " + Where(); }

 private:
  std::string Where() const { return host_ + ":" + std::to_string(port_); }

  Context Connect() {
    // Two seconds, applied to connecting and then separately to reads and writes on the socket, so
    // a hung Redis cannot hold a request thread forever.
    const timeval tv{2, 0};
    Context c(redisConnectWithTimeout(host_.c_str(), port_, tv));
    // hiredis returns null when it cannot allocate a context, and otherwise a context with err
    // set, so errstr is read only when there is one.
    if (!c || c->err)
      throw StoreError("leaderboard store: cannot reach Redis at " + Where() + (c ? std::string(": ") + c->errstr : std::string()));
    redisSetTimeout(c.get(), tv);
    return c;
  }

  // Runs one command on a pooled connection; a broken connection is dropped
  // (the next command connects anew) and the command fails.
  template <typename F>
  Reply Command(F&& send) {
    Context c;
    {
      // The lock covers just the pool access, never the network calls, so a slow command does not
      // hold up the others. With the pool empty a new connection is opened, and the pool grows to
      // the largest number of commands that ran at once.
      std::lock_guard lock(mutex_);
      if (!pool_.empty()) {
        c = std::move(pool_.back());
        pool_.pop_back();
      }
    }
    if (!c) c = Connect();
    Reply r(static_cast<redisReply*>(send(c.get())));
    // Throwing here destroys c, which closes the connection instead of returning it to the pool.
    // The command is not repeated: after a timeout Redis may still have carried it out.
    if (!r || c->err) throw StoreError("leaderboard store: Redis at " + Where() + " failed: " + (c->err ? c->errstr : "no reply"));
    {
      std::lock_guard lock(mutex_);
      pool_.push_back(std::move(c));
    }
    // An error reply was read in full, so the connection is still in step and goes back to the
    // pool before this throws.
    if (r->type == REDIS_REPLY_ERROR) throw StoreError("leaderboard store: Redis: " + std::string(r->str, r->len));
    return r;
  }

  std::string host_;
  int port_;
  std::string owners_, scores_;
  std::mutex mutex_;
  std::vector<Context> pool_;
};

}  // namespace

std::unique_ptr<LeaderboardStore> OpenRedisBoard(const std::string& host, int port, const std::string& prefix) {
  return std::make_unique<RedisBoard>(host, port, prefix);
}

std::unique_ptr<LeaderboardStore> OpenBoard(const std::string& spec, const std::string& dataDir) {
  if (spec.empty() || spec == "sqlite") return OpenSqliteBoard(dataDir + "/leaderboard.db");
  if (spec.rfind("sqlite:", 0) == 0) {
    // Skips the 7 characters of "sqlite:", so "sqlite:/tmp/b.db" opens /tmp/b.db.
    const std::string path = spec.substr(7);
    if (path.empty()) throw StoreError("--store sqlite:PATH needs a file path");
    return OpenSqliteBoard(path);
  }
  if (spec.rfind("redis://", 0) == 0) {
    std::string rest = spec.substr(8);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    const auto colon = rest.rfind(':');
    std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    std::string port = colon == std::string::npos ? "6379" : rest.substr(colon + 1);
    const bool portOk = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos &&
                        std::stoi(port) > 0 && std::stoi(port) <= 65535;
    // A user and password before '@' or a database number after '/' is refused rather than
    // silently ignored.
    if (host.empty() || !portOk || host.find_first_of("/@ ") != std::string::npos)
      throw StoreError("--store wants redis://HOST:PORT, got \"" + spec + "\"");
    return OpenRedisBoard(host, std::stoi(port));
  }
  throw StoreError("--store wants sqlite, sqlite:PATH or redis://HOST:PORT, got \"" + spec + "\"");
}

}  // namespace slots::server
