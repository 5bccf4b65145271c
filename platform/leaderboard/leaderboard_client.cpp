/*
 * Sends scores and looks up entries as coroutines over the HTTP service, leaving the results in
 * members that the game polls. An add posts the score, then awaits the list load and after it the
 * single lookup. Each add and each single lookup takes a new ticket, and a routine writes the
 * single entry only while its ticket is still the current one. The list carries no ticket, so the
 * last good list reply to arrive is the one kept.
 */
#include "platform/leaderboard/leaderboard_client.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>

#include "platform/engine/engine.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/http_service.hpp"
#include "platform/leaderboard/player_name.hpp"

namespace eng {
namespace {

using nlohmann::json;

constexpr const char* kCodeHeader = "X-Leaderboard-Code";

// One entry of a reply, checked: a name that breaks the naming rule, or a
// score or rank that is not a sane whole number, makes the entry unusable.
std::optional<LeaderboardEntry> EntryFrom(const json& e) {
  if (!e.is_object()) return std::nullopt;
  const auto n = e.find("name"), s = e.find("score"), r = e.find("rank");
  // The types are checked first because get() throws on a mismatch.
  if (n == e.end() || !n->is_string() || s == e.end() || !s->is_number_integer() || r == e.end() ||
      !r->is_number_integer())
    return std::nullopt;
  auto name = CleanPlayerName(n->get<std::string>());
  // The name must arrive already trimmed: " Ann" cleans to "Ann", differs, and is refused. An
  // unsigned number above the int64 range turns negative in get() and fails here too.
  if (!name || *name != n->get<std::string>() || s->get<int64_t>() < 0 || r->get<int64_t>() < 1) return std::nullopt;
  return LeaderboardEntry{*name, s->get<int64_t>(), r->get<int64_t>(), false};
}

}  // namespace

void LeaderboardClient::Awake() {
  if (const LeaderboardAccess* a = engine().services().Find<LeaderboardAccess>()) {
    // Only empty members are filled, so values set before waking stay.
    if (serverBase.empty()) serverBase = a->serverBase;
    if (publicCode.empty()) publicCode = a->publicCode;
    if (privateCode.empty()) privateCode = a->privateCode;
  }
  while (!serverBase.empty() && serverBase.back() == '/') serverBase.pop_back();
  listSize = std::clamp(listSize, 1, 100);
}

bool LeaderboardClient::Usable(const std::string& code) const {
  // Finding the service here is what lets the routines use their own Find() result without a null
  // test.
  return !code.empty() && !serverBase.empty() && engine().services().Find<HttpService>() != nullptr;
}

std::string LeaderboardClient::PlayerToken() {
  std::string token = settings().GetString(kLeaderboardPlayerKey);
  // A stored token is kept if it has 16 to 64 letters, digits, '-' or '_'; anything else, a
  // missing one included, is replaced.
  const bool ok = token.size() >= 16 && token.size() <= 64 &&
                  std::all_of(token.begin(), token.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
  if (ok) return token;
  // Made once per player, from the system's entropy (not the game's seeded generator).
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  token.clear();
  // Each draw gives four bits, so the 32 digits carry 128.
  for (int i = 0; i < 32; ++i) token += kHex[rd() & 0xF];
  settings().SetString(kLeaderboardPlayerKey, token);
  // Saved before the token is first sent, so the next run presents the same one.
  settings().Save();
  return token;
}

void LeaderboardClient::AddScore(const std::string& playerName, int64_t score) {
  ++adds_;
  singleLoaded_ = false;
  StartCoroutine(AddRoutine(playerName, score, ++ticket_), "AddScore");
}

void LeaderboardClient::GetScores() { StartCoroutine(ScoresRoutine(), "GetScores"); }

void LeaderboardClient::GetSingleScore(const std::string& playerName) {
  ++lookups_;
  singleLoaded_ = false;
  StartCoroutine(SingleRoutine(playerName, ++ticket_), "GetSingleScore");
}

// The name is taken by value: the routine outlives the caller's string once it suspends.
Routine LeaderboardClient::AddRoutine(std::string name, int64_t score, uint64_t ticket) {
  const auto clean = CleanPlayerName(name);
  HttpReply reply;
  if (!clean || score < 0) {
    reply.error = "not a leaderboard name or score";
  } else if (!Usable(privateCode)) {
    reply.error = "no leaderboard service";
  } else {
    HttpCall call;
    call.method = "POST";
    call.url = serverBase + "/slots/leaderboard/scores";
    call.headers = {{kCodeHeader, privateCode}};
    call.body = json{{"name", *clean}, {"score", score}, {"player", PlayerToken()}}.dump();
    reply = co_await AwaitReply(engine().services().Find<HttpService>()->Send(std::move(call)));
  }
  if (!reply.ok()) {
    log().Warning("Leaderboard: the score was not added (" + (reply.status == 409 ? std::string("the name belongs to another player") : reply.error) + ")");
    if (ticket == ticket_) {
      // A failed add still sets the loaded flag, with an error entry, so a screen waiting on the
      // flag does not wait for ever.
      single_ = LeaderboardEntry{clean ? *clean : std::string(), 0, 0, true};
      singleLoaded_ = true;
    }
    co_return;
  }
  // Awaited before the lookup, so the list load has ended, well or badly, when the single entry
  // arrives.
  co_await ScoresRoutine();
  if (ticket != ticket_) co_return;  // a newer lookup or add has taken over
  co_await SingleRoutine(clean ? *clean : name, ticket);
}

Routine LeaderboardClient::ScoresRoutine() {
  HttpReply reply;
  if (!Usable(publicCode)) {
    reply.error = "no leaderboard service";
  } else {
    HttpCall call;
    call.url = serverBase + "/slots/leaderboard/top?count=" + std::to_string(listSize);
    call.headers = {{kCodeHeader, publicCode}};
    reply = co_await AwaitReply(engine().services().Find<HttpService>()->Send(std::move(call)));
  }
  // With exceptions off, bad JSON gives a discarded value, which fails the is_object() test below.
  const json doc = reply.ok() ? json::parse(reply.text, nullptr, false) : json();
  if (!reply.ok() || !doc.is_object() || !doc.contains("entries") || !doc["entries"].is_array()) {
    // list_ and listLoaded_ stay as they were, so an earlier list remains readable beside the
    // error flag.
    listError_ = true;
    log().Warning("Leaderboard: the list could not be read (" + (reply.ok() ? std::string("unreadable reply") : reply.error) + ")");
    co_return;
  }
  std::vector<LeaderboardEntry> list;
  for (const json& e : doc["entries"])
    if (auto entry = EntryFrom(e)) list.push_back(std::move(*entry));
  // Stable, so equal scores keep the order in which the service sent them.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  list_ = std::move(list);
  listLoaded_ = true;
  listError_ = false;
}

Routine LeaderboardClient::SingleRoutine(std::string name, uint64_t ticket) {
  const auto clean = CleanPlayerName(name);
  HttpReply reply;
  if (!clean) {
    reply.error = "not a leaderboard name";
  } else if (!Usable(publicCode)) {
    reply.error = "no leaderboard service";
  } else {
    HttpCall call;
    call.url = WithQuery(serverBase + "/slots/leaderboard/player", {{"name", *clean}});
    call.headers = {{kCodeHeader, publicCode}};
    reply = co_await AwaitReply(engine().services().Find<HttpService>()->Send(std::move(call)));
  }
  if (ticket != ticket_) co_return;  // asked for another name since: this answer is not wanted
  LeaderboardEntry out;
  // Starts as failed; only a null entry or a valid one for the very name asked clears it.
  out.error = true;
  if (reply.ok()) {
    const json doc = json::parse(reply.text, nullptr, false);
    if (doc.is_object() && doc.contains("entry")) {
      if (doc["entry"].is_null()) {
        out = LeaderboardEntry{};  // nobody holds the name
      } else if (auto e = EntryFrom(doc["entry"]); e && clean && e->playerName == *clean) {
        out = *e;
      }
    }
  }
  if (out.error)
    log().Warning("Leaderboard: the player's entry could not be read (" + (reply.ok() ? std::string("unreadable reply") : reply.error) + ")");
  single_ = out;
  singleLoaded_ = true;
}

}  // namespace eng
