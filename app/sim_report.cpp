/*
 * Turns the running totals of a slot simulation into figures, a text or JSON report and a JSON
 * Lines spin log. A SimReport is fed spin by spin, with bonus coins added to the round still open.
 * Finish closes the last round, Merge may then add other finished reports, and the estimators work
 * from the stored sums alone. Both report functions read the same SimReport and a ReportHeader
 * with the run's settings. The log writer runs beside this: each record is built in one reused
 * buffer and written as a line, and Close tells whether the writing worked.
 */
#include "app/sim_report.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/json_content.hpp"
#include "platform/engine/numeric.hpp"

namespace slots {

const char* WinBucketName(int bucket) {
  // The order must match the numbers WinBucket returns and the slots SimReport::Add fills in
  // winSizes.
  static constexpr const char* kNames[kWinBuckets] = {"0",        "(0,1)",     "[1,5)",  "[5,20)",
                                                      "[20,100)", "[100,500)", ">=500"};
  // An index outside the table gives the nearest end name instead of reading past the array.
  return kNames[std::clamp(bucket, 0, kWinBuckets - 1)];
}

// Each bucket includes its lower edge: a win of exactly 5 line bets fails x < 5, passes x < 20 and
// lands in bucket 3. SimReport::Add computes the same number without branches, so a changed edge
// has to change in both places and in the names.
int WinBucket(double x) {
  // Written as a negation so that NaN goes to bucket 0 along with zero and negative values.
  if (!(x > 0)) return 0;
  if (x < 1) return 1;
  if (x < 5) return 2;
  if (x < 20) return 3;
  if (x < 100) return 4;
  if (x < 500) return 5;
  return 6;
}

// These bands include their upper edge, unlike the win buckets: a round that returns exactly its
// stake is in band 1, "(0,1x]". The order follows RoundBand.
const char* RoundBandName(int band) {
  static constexpr const char* kNames[kRoundBands] = {"0", "(0,1x]", "(1x,5x]", "(5x,20x]", "(20x,100x]", ">100x"};
  return kNames[std::clamp(band, 0, kRoundBands - 1)];
}

// Counts the start only and adds no coins; those come through AddChestGame or AddTrip. A kind
// outside 0..5 is counted in the nearest end slot.
void SimReport::AddBonusGame(int kind) { ++rotationTriggers[static_cast<size_t>(std::clamp(kind, 0, 5))]; }

// Call while the round of the triggering spin is still open, so before the next paid spin is added
// and before Finish. Coins added after Finish would stay in roundWin_ and be counted in the
// following round.
void SimReport::AddChestGame(int picks, double won) {
  ++chestGames;
  chestPicks += static_cast<uint64_t>(std::max(picks, 0));
  chestWon += won;
  // The coins go into the total and the round but not into baseWon or freeWon, so the four feature
  // shares of the report add up to the RTP.
  totalWon += won;
  roundWin_ += won;
}

// Has the same timing rule as AddChestGame. The trip's start is counted separately by
// AddBonusGame, so a kind without a payout figure has triggers but no paid trips.
void SimReport::AddTrip(int kind, double coins) {
  const auto k = static_cast<size_t>(std::clamp(kind, 0, 5));
  ++tripsPaid[k];
  tripWon[k] += coins;
  totalWon += coins;
  roundWin_ += coins;
}

double SimReport::TripsWon() const {
  double sum = 0;
  for (double w : tripWon) sum += w;
  return sum;
}

// Only closed rounds carry over: the other report's open flag and its current round's win and
// stake are not read. Since plain sums are added and ratios are taken later, merged reports give
// the figures of one long run, up to floating-point rounding. A new total in the class needs a
// line here too.
void SimReport::Merge(const SimReport& o) {
  spins += o.spins;
  paidSpins += o.paidSpins;
  freeSpins += o.freeSpins;
  winningSpins += o.winningSpins;
  totalStaked += o.totalStaked;
  totalWon += o.totalWon;
  rounds += o.rounds;
  sumW2 += o.sumW2;
  sumS2 += o.sumS2;
  sumWS += o.sumWS;
  roundHits += o.roundHits;
  sumW3 += o.sumW3;
  sumW4 += o.sumW4;
  for (size_t i = 0; i < roundBands.size(); ++i) roundBands[i] += o.roundBands[i];
  freeSpinAwards += o.freeSpinAwards;
  freeSpinAwardsInSeries += o.freeSpinAwardsInSeries;
  freeSpinsAwarded += o.freeSpinsAwarded;
  for (size_t i = 0; i < bonusTriggers.size(); ++i) bonusTriggers[i] += o.bonusTriggers[i];
  fiveOfKind += o.fiveOfKind;
  // The one figure that is not a sum: the larger of the two maxima is kept.
  largestWinLineBets = std::max(largestWinLineBets, o.largestWinLineBets);
  for (size_t i = 0; i < winSizes.size(); ++i) winSizes[i] += o.winSizes[i];
  topUps += o.topUps;
  baseWon += o.baseWon;
  freeWon += o.freeWon;
  for (size_t i = 0; i < rotationTriggers.size(); ++i) rotationTriggers[i] += o.rotationTriggers[i];
  chestGames += o.chestGames;
  chestPicks += o.chestPicks;
  chestWon += o.chestWon;
  for (size_t i = 0; i < tripsPaid.size(); ++i) {
    tripsPaid[i] += o.tripsPaid[i];
    tripWon[i] += o.tripWon[i];
  }
}

double SimReport::Rtp() const { return totalStaked > 0 ? 100.0 * totalWon / totalStaked : 0.0; }

// Example: two rounds staking 1 each and winning 0 and 2 give r = 1 and ss = 4 - 4 + 2 = 2, so se
// = sqrt(2 / 2) / 1 = 1 and the half width is about 196 points.
double SimReport::RtpHalfWidth() const {
  // One round has no spread to estimate, and n - 1 would be a zero divisor. The second test guards
  // the divisions by the stake.
  if (rounds < 2 || !(totalStaked > 0)) return 0;
  const double n = static_cast<double>(rounds);
  const double r = totalWon / totalStaked;
  // sum (W - r S)^2 expanded over the accumulated sums.
  const double ss = std::max(0.0, sumW2 - 2 * r * sumWS + r * r * sumS2);
  const double meanStake = totalStaked / n;
  const double se = std::sqrt(ss / (n * (n - 1))) / meanStake;
  return 100.0 * 1.959963984540054 * se;
}

double SimReport::RoundHitFrequency() const {
  return rounds > 0 ? static_cast<double>(roundHits) / static_cast<double>(rounds) : 0.0;
}

// Sample deviation in coins, with divisor n - 1. Wins of 0 and 2 have mean 1 and sumW2 = 4, which
// gives sqrt((4 - 2) / 1), about 1.41.
double SimReport::RoundSd() const {
  if (rounds < 2) return 0;
  const double n = static_cast<double>(rounds), mean = totalWon / n;
  // Rounding can push the difference of two nearly equal sums slightly below zero, and the square
  // root would then be NaN.
  return std::sqrt(std::max(0.0, (sumW2 - n * mean * mean) / (n - 1)));
}

// Example: wins of 0, 0, 0 and 4 give m = 1, var = 3 and m4 = 64 - 64 + 24 - 3 = 21. Then seVar =
// sqrt((21 - 9) / 4), about 1.73, and the half width is about 0.98 coins.
double SimReport::RoundSdHalfWidth() const {
  if (rounds < 2) return 0;
  const double n = static_cast<double>(rounds), m = totalWon / n;
  // The divisor is n here, to match the fourth moment below, while RoundSd uses n - 1.
  const double var = std::max(0.0, sumW2 / n - m * m);
  // With equal wins in all rounds the variance is 0, and the last line would divide by its root.
  if (!(var > 0)) return 0;
  // The fourth central moment from the power sums; the spread of the
  // variance estimate is sqrt((m4 - var^2) / n), of the deviation half that
  // over its size (delta method).
  const double m4 = sumW4 / n - 4 * m * sumW3 / n + 6 * m * m * sumW2 / n - 3 * m * m * m * m;
  const double seVar = std::sqrt(std::max(0.0, m4 - var * var) / n);
  return 1.959963984540054 * seVar / (2 * std::sqrt(var));
}

namespace {

// Gives a fraction, not a percentage, and 0 for an empty total; callers that want percent multiply
// by 100.
double Per(uint64_t count, uint64_t of) {
  return of > 0 ? static_cast<double>(count) / static_cast<double>(of) : 0.0;
}
// A feature's coins as a percentage of everything staked.
double Share(double won, const SimReport& r) { return r.totalStaked > 0 ? 100.0 * won / r.totalStaked : 0.0; }
// The inverse of Per as text: 4 of 1000 reads "1 in 250.0". A zero count becomes "never", which
// also avoids the division.
std::string OneIn(uint64_t count, uint64_t of) {
  return count > 0 ? fmt::format("1 in {:.1f}", static_cast<double>(of) / static_cast<double>(count))
                   : std::string("never");
}

// What each trip of the rotation paid, from the games' own figures.
void PrintTripsText(std::FILE* out, const ReportHeader& h, const SimReport& r) {
  fmt::print(out, "  bonus trips        per trip at this bet; coins added to the round that started it\n");
  std::string missing;
  for (const BonusPayoutSource& s : BonusPayoutSources()) {
    const auto k = static_cast<size_t>(s.kind);
    // The source's kind indexes the header's figures and the report's counters alike, so all these
    // arrays share one numbering.
    const auto& p = h.trips.byKind[k];
    const std::string name = fmt::format("{} \"{}\"", s.title, s.scene);
    if (!p) {
      // AddTrip is not called for a kind without a figure, so the count shown is that of the
      // starts.
      fmt::print(out, "    {:<28} {} trips, no figure yet (counted as 0)\n", name, r.rotationTriggers[k]);
      missing += missing.empty() ? name : ", " + name;
      continue;
    }
    fmt::print(out, "    {:<28} {} trips, mean {} coins (sd {}; {}), won {:.2f} = {:.3f} % of the stake\n", name,
               r.tripsPaid[k], eng::FormatNumber(p->meanCoins), eng::FormatNumber(p->sdCoins), p->method,
               r.tripWon[k], Share(r.tripWon[k], r));
  }
  if (!missing.empty()) fmt::print(out, "    not counted yet: {}\n", missing);
}

// Holds one object per payout source, in the same order as the text report. "trips" is the number
// of starts, whether or not the kind has a figure.
nlohmann::json TripsJson(const ReportHeader& h, const SimReport& r) {
  nlohmann::json a = nlohmann::json::array();
  for (const BonusPayoutSource& s : BonusPayoutSources()) {
    const auto k = static_cast<size_t>(s.kind);
    const auto& p = h.trips.byKind[k];
    nlohmann::json j = {{"kind", static_cast<int>(s.kind)}, {"game", s.title}, {"scene", s.scene},
                        {"trips", r.rotationTriggers[k]}};
    if (p) {
      j["meanCoins"] = p->meanCoins;
      j["sdCoins"] = p->sdCoins;
      j["method"] = p->method;
      j["exact"] = p->exact();
      j["won"] = r.tripWon[k];
      j["share"] = Share(r.tripWon[k], r);
    } else {
      // The null marks a missing figure; the keys for deviation, method, exactness, coins and
      // share are then left out, so a reader has to test for this first.
      j["meanCoins"] = nullptr;  // no figure yet
    }
    a.push_back(std::move(j));
  }
  return a;
}

}  // namespace

// Expects a finished report, because an open round would be in the totals but not in the round
// figures.
void PrintReportText(std::FILE* out, const ReportHeader& h, const SimReport& r) {
  fmt::print(out, "Dravolk Slots simulation ({} mode)\n", h.mode);
  fmt::print(out, "  content            {}\n", h.content);
  if (h.processes > 1)
    fmt::print(out, "  seed / threads     {} / {} per process, {} processes\n", h.seed, h.threads, h.processes);
  else
    fmt::print(out, "  seed / threads     {} / {}\n", h.seed, h.threads);
  fmt::print(out, "  bet                index {}, line bet {}, {} lines, total bet {}\n", h.betIndex,
             eng::FormatNumber(h.lineBet), h.lineCount, eng::FormatNumber(h.lineBet * h.lineCount));
  fmt::print(out, "  boost              {}\n", h.boost);
  fmt::print(out, "  spins              {} ({} paid, {} free)\n", r.spins, r.paidSpins, r.freeSpins);
  fmt::print(out, "  total staked       {:.2f}\n", r.totalStaked);
  fmt::print(out, "  total won          {:.2f}\n", r.totalWon);
  fmt::print(out, "  RTP                {:.3f} % (95 % CI {:.3f} .. {:.3f} %)\n", r.Rtp(),
             r.Rtp() - r.RtpHalfWidth(), r.Rtp() + r.RtpHalfWidth());
  fmt::print(out, "  return by feature  base game {:.3f} %, free spins {:.3f} %, chest game {:.3f} %, bonus trips {:.3f} %\n",
             Share(r.baseWon, r), Share(r.freeWon, r), Share(r.chestWon, r), Share(r.TripsWon(), r));
  // The two percentages have different bases. The first counts spins, free ones included, by their
  // own win; the second counts paid rounds, where a free spin or bonus game can make a losing paid
  // spin a hit.
  fmt::print(out, "  hit frequency      {:.2f} % of spins; {:.3f} % of paid rounds won anything\n",
             100 * Per(r.winningSpins, r.spins), 100 * r.RoundHitFrequency());
  // The stake comes from the header's bet, not from the totals, and is tested because a default
  // header has a line bet of 0.
  const double stake = h.lineBet * h.lineCount;
  fmt::print(out, "  round spread       sd {:.2f} coins = {:.3f} x the stake (95 % CI {:.3f} .. {:.3f})\n", r.RoundSd(),
             stake > 0 ? r.RoundSd() / stake : 0.0, stake > 0 ? (r.RoundSd() - r.RoundSdHalfWidth()) / stake : 0.0,
             stake > 0 ? (r.RoundSd() + r.RoundSdHalfWidth()) / stake : 0.0);
  fmt::print(out, "  round win bands    ");
  for (int b = 0; b < kRoundBands; ++b)
    fmt::print(out, "{}{} {:.4f} %", b ? ", " : "", RoundBandName(b), 100 * Per(r.roundBands[static_cast<size_t>(b)], r.rounds));
  fmt::print(out, " of the stake\n");
  // Retriggers are taken out of the rate but stay in the mean. With 12 awards, 2 of them in a
  // series, 120 spins awarded and 1000 paid spins, it prints "1 in 100.0" and a mean of 10.00.
  fmt::print(out, "  free-spin awards   {} ({} per paid spin, {} during series), mean {:.2f} spins\n",
             r.freeSpinAwards, OneIn(r.freeSpinAwards - r.freeSpinAwardsInSeries, r.paidSpins),
             r.freeSpinAwardsInSeries, Per(r.freeSpinsAwarded, r.freeSpinAwards));
  // Add also counts spins with one or two bonus symbols; those slots are not printed.
  fmt::print(out, "  bonus triggers     3 symbols: {}, 4: {}, 5: {} ({} per spin)\n",
             r.bonusTriggers[3], r.bonusTriggers[4], r.bonusTriggers[5],
             OneIn(r.bonusTriggers[3] + r.bonusTriggers[4] + r.bonusTriggers[5], r.spins));
  fmt::print(out, "  bonus rotation     chest game {}, wheel {}, memory {}, dice {}, horse race {}\n",
             r.rotationTriggers[1], r.rotationTriggers[2], r.rotationTriggers[3], r.rotationTriggers[4],
             r.rotationTriggers[5]);
  // Coins per game divided by the line bet: 5 games that won 100 coins at a line bet of 2 give
  // 10.00.
  fmt::print(out, "  chest games        {} ({} picks, mean {:.2f} line bets won)\n", r.chestGames, r.chestPicks,
             r.chestGames > 0 && h.lineBet > 0 ? r.chestWon / static_cast<double>(r.chestGames) / h.lineBet : 0.0);
  PrintTripsText(out, h, r);
  fmt::print(out, "  five of a kind     {} ({} per spin)\n", r.fiveOfKind, OneIn(r.fiveOfKind, r.spins));
  fmt::print(out, "  largest win        {} line bets\n", eng::FormatNumber(r.largestWinLineBets));
  if (h.mode == "game") fmt::print(out, "  balance top-ups    {}\n", r.topUps);
  fmt::print(out, "  win sizes (line bets)\n");
  // Each spin falls in exactly one bucket by its own win, so the shares add up to 100 % of all
  // spins; chest and trip coins do not appear here.
  for (int b = 0; b < kWinBuckets; ++b)
    fmt::print(out, "    {:<10} {:>12}  {:7.3f} %\n", WinBucketName(b), r.winSizes[static_cast<size_t>(b)],
               100 * Per(r.winSizes[static_cast<size_t>(b)], r.spins));
  // A header whose time was not set keeps 0 and prints no rate, which also avoids dividing by
  // zero.
  if (h.seconds > 0)
    fmt::print(out, "  time               {:.2f} s ({:.0f} spins/s)\n", h.seconds,
               static_cast<double>(r.spins) / h.seconds);
}

// Units differ between keys: the RTP, its interval, the feature shares and both hit frequencies
// are percentages, while the band shares, "perPaidSpin" and "fiveOfKindFrequency" are fractions of
// 1. The result is a single line without a newline.
std::string ReportJson(const ReportHeader& h, const SimReport& r) {
  nlohmann::json j;
  j["mode"] = h.mode;
  j["content"] = h.content;
  j["seed"] = h.seed;
  j["threads"] = h.threads;
  j["processes"] = h.processes;
  j["betIndex"] = h.betIndex;
  j["lineBet"] = h.lineBet;
  j["lineCount"] = h.lineCount;
  j["boost"] = h.boost;
  j["spins"] = r.spins;
  j["paidSpins"] = r.paidSpins;
  j["freeSpins"] = r.freeSpins;
  j["totalStaked"] = r.totalStaked;
  j["totalWon"] = r.totalWon;
  j["rtp"] = r.Rtp();
  // Two bare numbers in braces become a JSON array; the nested pairs below, each starting with a
  // string, become objects.
  j["rtpCi95"] = {r.Rtp() - r.RtpHalfWidth(), r.Rtp() + r.RtpHalfWidth()};
  j["returnByFeature"] = {{"baseGame", Share(r.baseWon, r)}, {"freeSpins", Share(r.freeWon, r)},
                          {"chestGame", Share(r.chestWon, r)}, {"bonusTrips", Share(r.TripsWon(), r)}};
  j["bonusTrips"] = TripsJson(h, r);
  j["bonusRotation"] = {{"chestGame", r.rotationTriggers[1]}, {"wheel", r.rotationTriggers[2]},
                        {"memory", r.rotationTriggers[3]},   {"dice", r.rotationTriggers[4]},
                        {"horseRace", r.rotationTriggers[5]}};
  j["chestGames"] = {{"count", r.chestGames}, {"picks", r.chestPicks}, {"won", r.chestWon}};
  j["hitFrequency"] = 100 * Per(r.winningSpins, r.spins);
  j["roundHitFrequency"] = 100 * r.RoundHitFrequency();
  j["roundSd"] = r.RoundSd();
  j["roundSdCi95"] = {r.RoundSd() - r.RoundSdHalfWidth(), r.RoundSd() + r.RoundSdHalfWidth()};
  {
    nlohmann::json bands = nlohmann::json::array();
    for (int b = 0; b < kRoundBands; ++b)
      bands.push_back({{"band", RoundBandName(b)}, {"share", Per(r.roundBands[static_cast<size_t>(b)], r.rounds)}});
    j["roundBands"] = bands;
  }
  j["freeSpinAwards"] = {{"count", r.freeSpinAwards},
                         {"duringSeries", r.freeSpinAwardsInSeries},
                         {"perPaidSpin", Per(r.freeSpinAwards - r.freeSpinAwardsInSeries, r.paidSpins)},
                         {"meanSpins", Per(r.freeSpinsAwarded, r.freeSpinAwards)}};
  j["bonusTriggers"] = {{"3", r.bonusTriggers[3]}, {"4", r.bonusTriggers[4]}, {"5", r.bonusTriggers[5]}};
  j["fiveOfKind"] = r.fiveOfKind;
  j["fiveOfKindFrequency"] = Per(r.fiveOfKind, r.spins);
  j["largestWinLineBets"] = r.largestWinLineBets;
  j["topUps"] = r.topUps;
  nlohmann::json sizes = nlohmann::json::array();
  for (int b = 0; b < kWinBuckets; ++b)
    sizes.push_back({{"bucket", WinBucketName(b)}, {"count", r.winSizes[static_cast<size_t>(b)]}});
  j["winSizes"] = sizes;
  j["seconds"] = h.seconds;
  return j.dump();
}

// Clears the old lines first, so one record can be reused from spin to spin.
void SpinLogRecord::SetLinesFrom(const rules::EvalResult& eval, int activeLines) {
  lines.clear();
  // Limits the count to the lines evaluated: 30 active lines against 20 results reads 20, and a
  // negative count reads none.
  const int n = std::clamp(activeLines, 0, static_cast<int>(eval.lines.size()));
  for (int i = 0; i < n; ++i) {
    const auto& l = eval.lines[static_cast<size_t>(i)];
    // Either sign is enough to keep a line, so a winner with value 0 is logged too. The stored
    // index is the line's place in the evaluation, not in the shortened list.
    if (!l.winner && !(l.winningValue > 0)) continue;
    SpinLogLine out{i, l.winner, l.winningValue, {}};
    // Copies only the leading IDs that belong to the run; the clamp keeps the end of the range
    // from falling before its start or beyond five entries.
    out.winningIconIDs.assign(l.winningIconIDs.begin(), l.winningIconIDs.begin() + std::clamp(l.winningCount, 0, 5));
    lines.push_back(std::move(out));
  }
}

namespace {

// JSON has no NaN or infinity; such a value is written as null.
void Num(std::string& b, double v) {
  if (!std::isfinite(v)) { b += "null"; return; }
  b += eng::FormatNumber(v);
}
// A separate overload, so that a float is handed to FormatNumber without being widened to double
// here.
void Num(std::string& b, float v) {
  if (!std::isfinite(v)) { b += "null"; return; }
  b += eng::FormatNumber(v);
}
void Bool(std::string& b, bool v) { b += v ? "true" : "false"; }

}  // namespace

SpinLogWriter::SpinLogWriter(const std::string& path) : path_(path) {
  // Mode "wb" empties an existing file and keeps "\n" as a single byte on Windows too.
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_)
    throw eng::ContentError(fmt::format("{}: cannot create the spin log: {}", path, std::strerror(errno)));
}

// Closes the file when Close was not reached, for example after an exception. A failure here goes
// unreported, so a normal run ends with Close.
SpinLogWriter::~SpinLogWriter() {
  if (file_) std::fclose(file_);
}

// The JSON is put together by hand, with "{{" standing for one brace in the format strings. Needs
// the file still open, so it must come before Close, as must the other writers.
void SpinLogWriter::WriteMachine(rules::PayoutOrder payoutOrder, std::span<const float> betAmounts,
                                 int maxBet, std::span<const rules::SymbolRule> iconInfo,
                                 std::span<const rules::LineRows> lines) {
  // The buffer is a member so that its memory is reused from record to record; each writer clears
  // it first.
  std::string& b = buf_;
  b.clear();
  fmt::format_to(std::back_inserter(b), "{{\"type\":\"machine\",\"payoutOrder\":{},\"betAmounts\":[",
                 static_cast<int>(payoutOrder));
  for (size_t i = 0; i < betAmounts.size(); ++i) {
    if (i) b += ',';
    Num(b, betAmounts[i]);
  }
  fmt::format_to(std::back_inserter(b), "],\"maxBet\":{},\"iconInfo\":[", maxBet);
  for (size_t i = 0; i < iconInfo.size(); ++i) {
    const auto& s = iconInfo[i];
    if (i) b += ',';
    fmt::format_to(std::back_inserter(b), "{{\"iconType\":{},\"frequency\":{},\"numOfWilds\":{},\"xTwo\":",
                   static_cast<int>(s.iconType), static_cast<int>(s.frequency), s.numOfWilds);
    Num(b, s.xTwo);
    b += ",\"xThree\":";
    Num(b, s.xThree);
    b += ",\"xFour\":";
    Num(b, s.xFour);
    b += ",\"xFive\":";
    Num(b, s.xFive);
    b += '}';
  }
  b += "],\"lines\":[";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) b += ',';
    // Writes the five entries of a line shape; the casts make them print as numbers whatever small
    // type holds them.
    fmt::format_to(std::back_inserter(b), "[{},{},{},{},{}]", static_cast<int>(lines[i][0]),
                   static_cast<int>(lines[i][1]), static_cast<int>(lines[i][2]),
                   static_cast<int>(lines[i][3]), static_cast<int>(lines[i][4]));
  }
  b += "]}\n";
  // The result is not tested here: a failed write sets the stream's error flag, which Close reads.
  std::fwrite(b.data(), 1, b.size(), file_);
}

// The face is written as a flat list in index order. Numbers that may be non-finite go through
// Num, since fmt would print text that is not JSON.
void SpinLogWriter::WriteSpin(const SpinLogRecord& s) {
  std::string& b = buf_;
  b.clear();
  fmt::format_to(std::back_inserter(b), "{{\"type\":\"spin\",\"n\":{},\"face\":[", s.n);
  for (size_t i = 0; i < s.face.size(); ++i) {
    if (i) b += ',';
    fmt::format_to(std::back_inserter(b), "{}", s.face[i]);
  }
  fmt::format_to(std::back_inserter(b), "],\"lineCount\":{},\"currentBet\":{},\"lineBet\":", s.lineCount,
                 s.currentBet);
  Num(b, s.lineBet);
  b += ",\"deduction\":";
  Num(b, s.deduction);
  b += ",\"freeSpin\":";
  Bool(b, s.freeSpin);
  b += ",\"doubleWinPayout\":";
  Bool(b, s.doubleWinPayout);
  b += ",\"tripleWinPayout\":";
  Bool(b, s.tripleWinPayout);
  b += ",\"lines\":[";
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const auto& l = s.lines[i];
    if (i) b += ',';
    fmt::format_to(std::back_inserter(b), "{{\"line\":{},\"winner\":", l.line);
    Bool(b, l.winner);
    b += ",\"winningValue\":";
    Num(b, l.winningValue);
    b += ",\"winningIconIDs\":[";
    for (size_t k = 0; k < l.winningIconIDs.size(); ++k) {
      if (k) b += ',';
      fmt::format_to(std::back_inserter(b), "{}", l.winningIconIDs[k]);
    }
    b += "]}";
  }
  fmt::format_to(std::back_inserter(b), "],\"tempScatter\":{},\"tempBonusState\":{},\"ifFiveOfKind\":",
                 s.tempScatter, s.tempBonusState);
  Bool(b, s.ifFiveOfKind);
  b += ",\"win\":";
  Num(b, s.win);
  b += ",\"coinsBefore\":";
  Num(b, s.coinsBefore);
  b += ",\"coinsAfter\":";
  Num(b, s.coinsAfter);
  b += "}\n";
  std::fwrite(b.data(), 1, b.size(), file_);
}

// In game mode `n` is the number of the last settled spin, which ties this record to the "spin"
// line with the same number.
void SpinLogWriter::WriteChestGame(uint64_t n, int picks, std::span<const double> opened, double credited) {
  std::string& b = buf_;
  b.clear();
  fmt::format_to(std::back_inserter(b), "{{\"type\":\"chest\",\"n\":{},\"picks\":{},\"opened\":[", n, picks);
  for (size_t i = 0; i < opened.size(); ++i) {
    if (i) b += ',';
    Num(b, opened[i]);
  }
  b += "],\"credited\":";
  Num(b, credited);
  b += "}\n";
  std::fwrite(b.data(), 1, b.size(), file_);
}

void SpinLogWriter::Close() {
  // Makes a second call harmless.
  if (!file_) return;
  // The error flag has to be read before fclose, after which the stream no longer exists. fclose
  // writes out what is still buffered, so a full disk may show only in its result.
  const bool bad = std::ferror(file_) != 0;
  const bool closeFailed = std::fclose(file_) != 0;
  // Cleared before the throw, so the destructor does not close the same stream again.
  file_ = nullptr;
  if (bad || closeFailed) throw eng::ContentError(fmt::format("{}: writing the spin log failed", path_));
}

}  // namespace slots
