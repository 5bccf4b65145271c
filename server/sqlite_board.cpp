// The leaderboard in one SQLite file, written through in WAL mode so readers
// never wait for a writer. Each request thread borrows a connection of its
// own from a small pool; uniqueness and add-or-raise are one statement, so
// two adds of one new name at once cannot both win.
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "server/leaderboard_store.hpp"

namespace slots::server {
namespace {

// Runs at each start and leaves an existing table alone. The primary key on name is what ON
// CONFLICT(name) in kAdd depends on. The index has the same order as kTop, so the best rows can be
// read straight from it without sorting the table.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS board ("
    "  name TEXT PRIMARY KEY,"
    "  owner TEXT NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  updated INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS board_order ON board(score DESC, name ASC);";

// Owner equal: the score only rises. Owner different: the WHERE refuses the
// update and nothing changes.
constexpr const char* kAdd =
    "INSERT INTO board(name, owner, score, updated) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(name) DO UPDATE SET score = max(score, excluded.score), updated = excluded.updated "
    "WHERE owner = excluded.owner";
constexpr const char* kGet = "SELECT owner, score FROM board WHERE name = ?1";
// Ties are ordered by name here, and kRank counts equal scores with a smaller name. The two must
// agree, or Top and Find would give one player different ranks.
constexpr const char* kTop = "SELECT name, score FROM board ORDER BY score DESC, name ASC LIMIT ?1";
// Two counts, each a range of the (score, name) index.
constexpr const char* kRank =
    "SELECT (SELECT count(*) FROM board WHERE score > ?1) + (SELECT count(*) FROM board WHERE score = ?1 AND name < ?2)";

// Owns one database handle and its prepared statements. The statements are finalised before the
// close, because sqlite3_close refuses while any are left. Both calls accept null, so a connection
// whose setup failed halfway is cleaned up as well.
struct Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* add = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* top = nullptr;
  sqlite3_stmt* rank = nullptr;
  ~Connection() {
    for (sqlite3_stmt* s : {add, get, top, rank}) sqlite3_finalize(s);
    sqlite3_close(db);
  }
};

// The message belongs to the latest call on db, so this must be called before the connection is
// used for anything else.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StoreError("leaderboard store: " + what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string()));
}

class SqliteBoard final : public LeaderboardStore {
 public:
  explicit SqliteBoard(std::string path) : path_(std::move(path)) {
    // The first connection makes the schema and switches the file to WAL.
    auto c = Open();
    char* err = nullptr;
    if (sqlite3_exec(c->db, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string why = err ? err : "unknown";
      sqlite3_free(err);
      throw StoreError("leaderboard store: cannot set up " + path_ + ": " + why);
    }
    Prepare(*c);
    pool_.push_back(std::move(c));
  }

  // A new name gives Added and another owner's name gives NameTaken. For an owner who holds 50,
  // adding 70 gives Raised, while 30 or 50 gives Kept; the score then stays at 50 but the time is
  // still updated.
  AddResult Add(const std::string& name, const std::string& owner, int64_t score) override {
    Lease c(*this);
    sqlite3_stmt* s = c->add;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Before and after in one write transaction, so the result names what this add did.
    Exec(*c, "BEGIN IMMEDIATE");
    // BEGIN stands outside the try because there is nothing to roll back if it fails. IMMEDIATE
    // takes the write lock at once, so no other writer can change the row between the read and the
    // write below.
    try {
      std::optional<int64_t> before;
      {
        sqlite3_stmt* g = c->get;
        sqlite3_reset(g);
        sqlite3_bind_text(g, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(g);
        if (rc == SQLITE_ROW) {
          // The text is copied because SQLite's pointer is valid only until the statement is
          // stepped or reset.
          const std::string held(reinterpret_cast<const char*>(sqlite3_column_text(g, 0)),
                                 static_cast<size_t>(sqlite3_column_bytes(g, 0)));
          if (held != owner) {
            sqlite3_reset(g);
            Exec(*c, "ROLLBACK");
            return AddResult::NameTaken;
          }
          before = sqlite3_column_int64(g, 1);
        } else if (rc != SQLITE_DONE) {
          Fail(c->db, "read failed");
        }
        sqlite3_reset(g);
      }
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, owner.c_str(), static_cast<int>(owner.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(s, 3, score);
      sqlite3_bind_int64(s, 4, now);
      if (sqlite3_step(s) != SQLITE_DONE) Fail(c->db, "write failed");
      // No changed row means that the WHERE in kAdd refused the update because the owner differs.
      const bool changed = sqlite3_changes(c->db) > 0;
      sqlite3_reset(s);
      Exec(*c, "COMMIT");
      if (!changed) return AddResult::NameTaken;
      if (!before) return AddResult::Added;
      return score > *before ? AddResult::Raised : AddResult::Kept;
    } catch (...) {
      // Calls SQLite directly, since Exec would throw if the rollback failed too and so hide the
      // first error.
      sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // The rank is the position in the result, starting at 1, so equal scores still get different
  // ranks. With ann and bob both at 90, ann is 1 and bob is 2.
  std::vector<BoardEntry> Top(int count) override {
    Lease c(*this);
    sqlite3_stmt* s = c->top;
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, count);
    std::vector<BoardEntry> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      BoardEntry e;
      e.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      e.score = sqlite3_column_int64(s, 1);
      e.rank = static_cast<int64_t>(out.size()) + 1;
      out.push_back(std::move(e));
    }
    sqlite3_reset(s);
    // rc still holds the code that ended the loop, so a failed read raises an error and does not
    // pass for a short list.
    if (rc != SQLITE_DONE) Fail(c->db, "read failed");
    return out;
  }

  std::optional<BoardEntry> Find(const std::string& name) override {
    Lease c(*this);
    sqlite3_stmt* g = c->get;
    sqlite3_reset(g);
    sqlite3_bind_text(g, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(g);
    if (rc == SQLITE_DONE) {
      sqlite3_reset(g);
      return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
      sqlite3_reset(g);
      Fail(c->db, "read failed");
    }
    BoardEntry e;
    e.name = name;
    e.score = sqlite3_column_int64(g, 1);
    sqlite3_reset(g);
    sqlite3_stmt* r = c->rank;
    sqlite3_reset(r);
    sqlite3_bind_int64(r, 1, e.score);
    sqlite3_bind_text(r, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(r);
    if (rc != SQLITE_ROW) {
      sqlite3_reset(r);
      Fail(c->db, "read failed");
    }
    // The query counts the players ahead, so one is added. With ann 90, bob 90 and cat 70, bob has
    // none above him and one equal score with a smaller name, which makes him 2, as in Top.
    e.rank = sqlite3_column_int64(r, 0) + 1;
    sqlite3_reset(r);
    return e;
  }

  std::string Describe() const override { return "SQLite " + path_; }

 private:
  // A connection borrowed for one operation, back in the pool after it.
  class Lease {
   public:
    explicit Lease(SqliteBoard& b) : board_(b) {
      {
        std::lock_guard lock(b.mutex_);
        if (!b.pool_.empty()) {
          c_ = std::move(b.pool_.back());
          b.pool_.pop_back();
        }
      }
      // A new connection is opened outside the lock, so a slow open does not hold up threads that
      // find one in the pool. If this throws, the destructor does not run and no empty pointer
      // reaches the pool.
      if (!c_) {
        c_ = b.Open();
        b.Prepare(*c_);
      }
    }
    // Runs on exceptions too, so a failed operation also gives its connection back. The pool
    // therefore grows to the largest number of operations that ran at once, and its connections
    // close with the board.
    ~Lease() {
      std::lock_guard lock(board_.mutex_);
      board_.pool_.push_back(std::move(c_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() { return c_.get(); }
    Connection& operator*() { return *c_; }

   private:
    SqliteBoard& board_;
    std::unique_ptr<Connection> c_;
  };

  std::unique_ptr<Connection> Open() {
    auto c = std::make_unique<Connection>();
    // NOMUTEX turns off SQLite's own locking of the connection. That relies on Lease, which gives
    // a connection to one operation at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK)
      Fail(c->db, "cannot open " + path_);
    sqlite3_busy_timeout(c->db, 5000);
    Exec(*c, "PRAGMA journal_mode=WAL");
    Exec(*c, "PRAGMA synchronous=NORMAL");
    return c;
  }

  // Preparing checks the SQL against the tables, so the board table must exist by now; that is why
  // the constructor runs kSchema first.
  void Prepare(Connection& c) {
    auto prep = [&](const char* sql, sqlite3_stmt** out) {
      if (sqlite3_prepare_v2(c.db, sql, -1, out, nullptr) != SQLITE_OK) Fail(c.db, "cannot prepare");
    };
    prep(kAdd, &c.add);
    prep(kGet, &c.get);
    prep(kTop, &c.top);
    prep(kRank, &c.rank);
  }

  static void Exec(Connection& c, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(c.db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // SQLite allocates the message, so it is copied and freed before the throw.
      const std::string why = err ? err : "unknown";
      sqlite3_free(err);
      throw StoreError(std::string("leaderboard store: ") + why);
    }
  }

  std::string path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> pool_;
};

}  // namespace

std::unique_ptr<LeaderboardStore> OpenSqliteBoard(const std::string& path) { return std::make_unique<SqliteBoard>(path); }

}  // namespace slots::server
