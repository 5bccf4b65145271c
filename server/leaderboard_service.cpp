/*
 * Answers the leaderboard's three requests with a status and a JSON body. Each request first
 * passes Admit, which checks that the board is on, the address's budget and the access code, and
 * only then are the arguments checked and the store called. Bad input becomes a 4xx reply, and a
 * StoreError from the store becomes 503 instead of leaving the service.
 */
#include "server/leaderboard_service.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/leaderboard/player_name.hpp"

namespace slots::server {
namespace {

using nlohmann::json;

ServiceReply Error(int status, const std::string& why) { return {status, json{{"error", why}}.dump()}; }

json EntryJson(const BoardEntry& e) { return json{{"rank", e.rank}, {"name", e.name}, {"score", e.score}}; }

// Equal texts in a time that does not depend on where they first differ.
bool SameCode(const std::string& a, const std::string& b) {
  // The length flag is needed because the shorter text is padded with zeros below: "ab" and "ab"
  // plus a zero byte would otherwise compare equal.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

// Both bounds are inclusive. The ranges are spelled out so that the process locale cannot let
// other letters in.
bool IsTokenText(const std::string& s, size_t min, size_t max) {
  if (s.size() < min || s.size() > max) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

const char* ResultName(AddResult r) {
  switch (r) {
    case AddResult::Added: return "added";
    case AddResult::Raised: return "raised";
    case AddResult::Kept: return "kept";
    case AddResult::NameTaken: return "taken";
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // when a new result is not handled.
  return "kept";
}

}  // namespace

bool IsPlayerToken(const std::string& token) { return IsTokenText(token, 16, 64); }
bool IsAccessCode(const std::string& code) { return IsTokenText(code, 8, 128); }

// The budget reads config_, not the parameter, which has been moved from by then. This relies on
// config_ being declared before budget_ in the class.
LeaderboardService::LeaderboardService(LeaderboardConfig config, std::unique_ptr<LeaderboardStore> store)
    : config_(std::move(config)), store_(std::move(store)), budget_(config_.requestsPerSecond, config_.burst) {}

// The order matters: the budget is charged before the code is looked at, so missing and wrong
// codes cost as much as good ones.
std::optional<ServiceReply> LeaderboardService::Admit(const std::string& address, const std::string& code,
                                                      Access access) {
  if (!config_.enabled() || !store_) return Error(503, "the leaderboard is not set up on this server");
  if (const Admission a = budget_.Take(address); !a.allowed) {
    ServiceReply refused = Error(429, "too many requests; try again in a moment");
    refused.retryAfterSeconds = a.retryAfterSeconds;
    return refused;
  }
  if (code.empty()) return Error(401, std::string("missing ") + kLeaderboardCodeHeader + " header");
  // The private code may read too; the public one never writes.
  const bool ok = SameCode(code, config_.privateCode) || (access == Access::Read && SameCode(code, config_.publicCode));
  if (!ok) return Error(403, "wrong access code");
  return std::nullopt;
}

ServiceReply LeaderboardService::Top(const std::string& address, const std::string& code, bool hasCount,
                                     const std::string& countText) {
  if (auto refused = Admit(address, code, Access::Read)) return *refused;
  int count = 10;
  if (hasCount) {
    // The three-digit limit keeps std::stoi from overflowing. "007" reads as 7, while "", "-5" and
    // "1000" become 0 and fail the range check that follows.
    const bool digits = !countText.empty() && countText.size() <= 3 &&
                        countText.find_first_not_of("0123456789") == std::string::npos;
    count = digits ? std::stoi(countText) : 0;
    if (count < 1 || count > kMaxBoardRows)
      return Error(400, "count must be a whole number from 1 to " + std::to_string(kMaxBoardRows));
  }
  try {
    json list = json::array();
    for (const BoardEntry& e : store_->Top(count)) list.push_back(EntryJson(e));
    return {200, json{{"entries", std::move(list)}}.dump()};
  } catch (const StoreError&) {
    return Error(503, "the leaderboard store is not available");
  }
}

ServiceReply LeaderboardService::Player(const std::string& address, const std::string& code, bool hasName,
                                        const std::string& rawName) {
  if (auto refused = Admit(address, code, Access::Read)) return *refused;
  if (!hasName) return Error(400, "missing name");
  // Add cleans names with the same function, so a lookup uses the form under which the name was
  // stored.
  const auto name = eng::CleanPlayerName(rawName);
  if (!name) return Error(400, "a name is 3 to 16 letters, digits, spaces, '_' or '-'");
  try {
    const auto e = store_->Find(*name);
    // An unknown name is a normal answer, 200 with a null entry, not a 404.
    return {200, json{{"entry", e ? EntryJson(*e) : json(nullptr)}}.dump()};
  } catch (const StoreError&) {
    return Error(503, "the leaderboard store is not available");
  }
}

ServiceReply LeaderboardService::Add(const std::string& address, const std::string& code, const std::string& body) {
  if (auto refused = Admit(address, code, Access::Write)) return *refused;
  if (body.size() > kMaxLeaderboardBody) return Error(413, "body larger than " + std::to_string(kMaxLeaderboardBody) + " bytes");
  // With exceptions turned off, malformed JSON comes back as a discarded value, which is tested
  // next.
  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error(400, "the body is not a JSON object");
  // A missing field gives end(), so each iterator is compared with it before being read.
  const auto n = doc.find("name"), s = doc.find("score"), p = doc.find("player");
  if (n == doc.end() || !n->is_string()) return Error(400, "name: expected a text");
  const auto name = eng::CleanPlayerName(n->get<std::string>());
  if (!name) return Error(400, "name: 3 to 16 letters, digits, spaces, '_' or '-'");
  if (s == doc.end() || !(s->is_number_integer() || s->is_number_unsigned()))
    return Error(400, "score: expected a whole number");
  // The parser keeps non-negative whole numbers as unsigned and negative ones as signed, so each
  // is compared in its own type. -5 fails the signed test; a huge unsigned value is refused before
  // a cast could turn it negative. 5.0, or a number too big for 64 bits, is a float and was
  // already refused above.
  if (s->is_number_unsigned() ? s->get<uint64_t>() > static_cast<uint64_t>(kMaxBoardScore)
                              : (s->get<int64_t>() < 0 || s->get<int64_t>() > kMaxBoardScore))
    return Error(400, "score: expected a whole number from 0 to " + std::to_string(kMaxBoardScore));
  const int64_t score = s->is_number_unsigned() ? static_cast<int64_t>(s->get<uint64_t>()) : s->get<int64_t>();
  if (p == doc.end() || !p->is_string() || !IsPlayerToken(p->get<std::string>()))
    return Error(400, "player: expected the game's player token");
  try {
    const AddResult r = store_->Add(*name, p->get<std::string>(), score);
    if (r == AddResult::NameTaken) return Error(409, "that name belongs to another player");
    // Read back for the rank, which Add does not return. After "kept" the entry shows the stored
    // score, not the one sent, and another request may have changed it in between.
    const auto e = store_->Find(*name);
    json out{{"result", ResultName(r)}};
    out["entry"] = e ? EntryJson(*e) : json(nullptr);
    return {200, out.dump()};
  } catch (const StoreError&) {
    return Error(503, "the leaderboard store is not available");
  }
}

}  // namespace slots::server
