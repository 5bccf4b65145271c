/*
 * Works out a slot machine's return as percentages of the total bet and reports it as text or
 * JSON. RunRtp loads the content once and calls ComputeRtp for each boost, then hands all the
 * results to PrintRtpText or RtpJson. ComputeRtp takes the slot's own figures at one chosen bet,
 * with two state walks running beside them for the win distributions, then rescales those figures
 * to every bet level and adds the bonus trips in coins. A walk that is refused leaves its optional
 * empty and a reason string beside it, and both printers choose their output by those optionals.
 */
#include "app/rtp.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/json_content.hpp"
#include "platform/engine/numeric.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/rules/spin_law.hpp"

namespace slots {
namespace {

// Coins as a percentage of the bet: 5 coins on a total bet of 20 give 25. A zero bet gives 0
// instead of dividing by it.
double Pct(double coins, double totalBet) { return totalBet > 0 ? 100.0 * coins / totalBet : 0.0; }

// One paid round's coins, mean and standard deviation. A round is the paid
// spin with the free spins it wins, each of which may win more: a tree in
// which every spin pays Y (its lines and the bonus game it starts) and has A
// children, so its total Z = Y + Z_1 + ... + Z_A with the Z_i independent
// copies of Z. Then E[Z] = E[Y] / (1 - mu) and
//   E[Z^2] = (E[Y^2] + 2 E[Z] E[Y A] + E[Z]^2 E[A (A - 1)]) / (1 - mu).
// The line win's moments are exact (rules::ComputeExact); a bonus game's
// coins are taken at the long-run law of the rotation (each kind a fifth of
// the games) and of the chest order (every order equally likely), and apart
// from the spin's own line win and scatters: those cross terms change the
// deviation in the fifth digit.
struct RoundMoments {
  double mean = 0, sd = 0;
};

// The units differ by argument: the figures in f must already be in coins at lineBet, the chest
// values are in line bets and are multiplied up here, and the trips are in coins as they stand.
// ComputeRtp rescales f for each level before calling.
RoundMoments RoundOf(const rules::ExactFigures& f, const std::vector<float>& chestValues, double lineBet,
                     const std::array<std::optional<rules::BonusPayout>, 6>& trips) {
  // mu is E[A], aa1 is E[A (A - 1)] and ewa is the lines' part of E[Y A]. spinWinByScatters
  // already carries the chance of each scatter count, so it is not multiplied by scatterCount
  // again. The formulas need mu below 1, or a round has no finite mean.
  double mu = 0, aa1 = 0, ewa = 0;
  for (int n = 0; n <= rules::kFaceCells; ++n) {
    const double a = rules::ScatterAward(n, 0);
    mu += f.scatterCount[static_cast<size_t>(n)] * a;
    aa1 += f.scatterCount[static_cast<size_t>(n)] * a * (a - 1);
    ewa += f.spinWinByScatters[static_cast<size_t>(n)] * a;
  }
  // A chest game of c picks: c values drawn without replacement.
  const double chests = static_cast<double>(chestValues.size());
  // Mean and variance of one chest, in line bets, over the whole set of chests. With no chests
  // neither loop runs, so the division by their number is not reached.
  double vMean = 0, vVar = 0;
  for (float v : chestValues) vMean += static_cast<double>(v) / chests;
  for (float v : chestValues) vVar += (static_cast<double>(v) - vMean) * (static_cast<double>(v) - vMean) / chests;
  double tripMean = 0, tripSecond = 0;
  // Kinds 2 and up are the trips; the chest game is the remaining kind. A trip without a figure
  // adds nothing here but still takes its fifth of the games, since the sums are divided by
  // kBonusKinds below.
  for (int k = 2; k <= rules::kBonusKinds; ++k)
    if (const auto& t = trips[static_cast<size_t>(k)]) {
      tripMean += t->meanCoins;
      // Second moments are summed because they average across kinds, which standard deviations do
      // not. A trip with mean 300 and sd 400 adds 160000 + 90000 = 250000.
      tripSecond += t->sdCoins * t->sdCoins + t->meanCoins * t->meanCoins;
    }
  double ey = f.spinWin, ey2 = f.spinWinSecond, eya = ewa;
  // b is the number of bonus symbols, and also how many chests the chest game opens.
  for (int b = 3; b <= 5; ++b) {
    const double pb = f.bonusState[static_cast<size_t>(b)];
    if (pb == 0) continue;
    // No more chests can be opened than there are.
    const double c = std::min(static_cast<double>(b), chests);
    const double chestMean = c * vMean * lineBet;
    // Picks without replacement vary less than independent ones, hence the factor (chests - c) /
    // (chests - 1). For chests 1, 2, 3, 4 and three picks: 3 * 1.25 * 1 / 3 = 1.25, which is the
    // variance of the possible sums 6, 7, 8, 9. A single chest is always opened, so its variance
    // is 0, and the test also keeps the divisor from being 0.
    const double chestVar = chests > 1 ? c * vVar * (chests - c) / (chests - 1) * lineBet * lineBet : 0.0;
    const double xMean = (chestMean + tripMean) / rules::kBonusKinds;
    const double xSecond = (chestVar + chestMean * chestMean + tripSecond) / rules::kBonusKinds;
    ey += pb * xMean;
    // From (W + X)^2 = W^2 + 2 W X + X^2 for line win W and bonus coins X. W^2 is in ey2 from the
    // start, so only the other two terms are added, weighted by the chance of this bonus state.
    ey2 += pb * (2 * xMean * f.spinWin + xSecond);
    // The bonus game is taken as independent of the scatters, so E[X A] is the product of the two
    // means.
    eya += pb * xMean * mu;
  }
  RoundMoments r;
  // With ey = 50 coins and mu = 0.2 free spins per spin, a round is worth 50 / 0.8 = 62.5 coins.
  r.mean = ey / (1 - mu);
  const double ez2 = (ey2 + 2 * r.mean * eya + r.mean * r.mean * aa1) / (1 - mu);
  // Rounding can leave a tiny negative variance when the results hardly vary; the clamp keeps the
  // root from becoming NaN.
  r.sd = std::sqrt(std::max(0.0, ez2 - r.mean * r.mean));
  return r;
}

// Hit frequency, win sizes and the round's bands from the laws.
void PrintLawText(std::FILE* out, const RtpResult& r) {
  // Without the full law there are two cases: nothing but a reason, or the hit chances from the
  // smaller walk. With the full law, the round's law may still be absent and then gives its own
  // reason.
  if (!r.spinLaw) {
    if (!r.hits) {
      fmt::print(out, "  not worked out     the hit frequency, win sizes and round bands: {}\n", r.spinLawNotWorkedOut);
      return;
    }
    // ComputeRtp sets hits only once its round is filled in, so h.round can be dereferenced
    // without a test.
    const RtpResult::Hits& h = *r.hits;
    fmt::print(out, "  hit frequency      {:.4f} % of spins pay something; {:.4f} % of paid rounds win anything\n",
               100 * h.spin, 100 * h.round->hitFrequency);
    fmt::print(out, "                     (from whether the lines pay, {} walk states at most; series nested up to {}\n"
                    "                     deep, rounds nesting deeper left out: {:.3g})\n",
               h.peakStates, h.round->generations, h.round->unresolved);
    for (size_t i = 0; i < h.round->approximations.size(); ++i)
      fmt::print(out, "  {:<18} {}\n", i == 0 ? "approximated" : "", h.round->approximations[i]);
    fmt::print(out, "  not worked out     the win sizes and round bands: {}; slots simulate --mode math measures them\n",
               r.spinLawNotWorkedOut);
    return;
  }
  const SpinLawFigures& s = *r.spinLaw;
  if (r.roundLaw)
    fmt::print(out, "  hit frequency      {:.4f} % of spins pay something; {:.4f} % of paid rounds win anything\n",
               100 * s.hitFrequency, 100 * r.roundLaw->hitFrequency);
  else
    fmt::print(out, "  hit frequency      {:.4f} % of spins pay something\n", 100 * s.hitFrequency);
  fmt::print(out, "  spin win sizes     ");
  for (int b = 0; b < kWinBuckets; ++b)
    fmt::print(out, "{}{} {:.4f} %", b ? ", " : "", WinBucketName(b), 100 * s.winSizes[static_cast<size_t>(b)]);
  fmt::print(out, " (line bets; {} walk states at most)\n", s.peakStates);
  if (!r.roundLaw) {
    fmt::print(out, "  not worked out     the round's win bands: {}\n", r.roundLawNotWorkedOut);
    return;
  }
  const RoundLawFigures& g = *r.roundLaw;
  fmt::print(out, "  round win bands    ");
  for (int b = 0; b < kRoundBands; ++b)
    fmt::print(out, "{}{} {:.4f} %", b ? ", " : "", RoundBandName(b), 100 * g.bands[static_cast<size_t>(b)]);
  fmt::print(out, " of the stake\n");
  fmt::print(out, "                     at bet index {}, on a grid of {} coins; series nested up to {} deep, rounds\n"
                  "                     nesting deeper left out: {:.3g}\n",
             r.betIndex, eng::FormatNumber(g.gridCoins), g.generations, g.unresolved);
  for (size_t i = 0; i < g.approximations.size(); ++i)
    fmt::print(out, "  {:<18} {}\n", i == 0 ? "approximated" : "", g.approximations[i]);
}

// "1 in 454.0 spins", or "never" when nothing starts it.
std::string OneIn(double p, std::string_view what) {
  // A chance of 0.002 per spin reads "1 in 500.0 spins".
  return p > 0 ? fmt::format("1 in {:.1f} {}", 1 / p, what) : std::string("never");
}

// The chance of 3 scatters or more, summed from its terms (1 minus the rest
// can come out a hair from 0 when no scatter can be drawn).
double SeriesChance(const rules::ExactFigures& f) {
  double p = 0;
  for (size_t n = 3; n < f.scatterCount.size(); ++n) p += f.scatterCount[n];
  return p;
}

}  // namespace

// Takes the total of the chosen level, which includes the trips. When no level matches, as in a
// result whose levels are not filled in, it falls back to the slot's own three shares without
// trips.
double RtpResult::Total() const {
  for (const Level& l : levels)
    if (l.betIndex == betIndex) return l.total;
  return baseShare + freeShare + chestShare;
}

// The boost enters in two places: in the symbol table through BoostedTable, and as a win
// multiplier through the two flags. All line shapes are copied, with lineCount kept beside them. A
// betIndex outside betAmounts throws from at().
rules::ExactMachine ExactMachineOf(const MachineContent& c, const std::vector<float>& chestValues, SimBoost boost,
                                   int betIndex, int lineCount) {
  rules::ExactMachine m;
  m.table = BoostedTable(c.SymbolRules(), boost, c.BonusIconID());
  m.wildIconID = c.WildIconID();
  m.geometry = {c.iconsPerReel, c.iconsPerReelDifference};
  m.lines = c.LineShapes();
  m.order = c.payoutOrder;
  m.lineCount = lineCount;
  m.lineBet = c.betAmounts.at(static_cast<size_t>(betIndex));
  m.doubleWinPayout = boost == SimBoost::Double;
  m.tripleWinPayout = boost == SimBoost::Triple;
  m.chestValues = chestValues;
  return m;
}

// Arguments are checked before any thread starts. Without a line count all the content's lines are
// played. A refusal from ComputeExact leaves this function, while a refusal from either walk or
// from the round figures only leaves that part empty with its reason.
RtpResult ComputeRtp(const MachineContent& c, const std::vector<float>& chestValues, SimBoost boost, int betIndex,
                     std::optional<int> lines, const std::optional<TripPayouts>& trips, size_t lawStates) {
  const int configured = static_cast<int>(c.lines.size());
  const int lineCount = lines.value_or(configured);
  if (lineCount < 1 || lineCount > configured)
    throw std::invalid_argument(fmt::format("--lines must be from 1 to {}, got {}", configured, lineCount));
  // maxBet is itself a valid index, so with maxBet 4 the bets run from 0 to 4, provided betAmounts
  // has that many entries.
  if (betIndex < 0 || betIndex > c.maxBet || static_cast<size_t>(betIndex) >= c.betAmounts.size())
    throw std::invalid_argument(fmt::format("--bet must be from 0 to {}, got {}", c.maxBet, betIndex));
  const rules::ExactMachine m = ExactMachineOf(c, chestValues, boost, betIndex, lineCount);

  RtpResult r;
  r.boost = boost;
  r.betIndex = betIndex;
  r.lineBet = m.lineBet;
  r.lineCount = lineCount;
  // The law of a spin's line win: its hit frequency, win sizes and largest
  // win, then one paid round's law compounded from it. Where it is refused,
  // whether the lines pay at all, which needs far fewer states. Both walks
  // run beside the exact figures.
  const int boostFactor = (m.doubleWinPayout ? 2 : 1) * (m.tripleWinPayout ? 3 : 1);
  std::optional<rules::SpinLaw> law;
  // The query views m.lines through a span instead of owning them, so m must stay alive and
  // unchanged while the walks run. It has no win multiplier: boostFactor is applied to the
  // finished law.
  rules::SpinLawQuery lawQuery{m.table, m.wildIconID, m.geometry,
                               std::span<const rules::LineRows>(m.lines).first(static_cast<size_t>(lineCount)), m.order};
  lawQuery.stateLimit = lawStates;
  // These are declared after m and lawQuery on purpose. A future from std::async waits for its
  // task when destroyed, and destruction runs in reverse order, so if ComputeExact throws, both
  // walks end before the data they read goes away.
  std::future<rules::SpinLaw> lawJob;
  std::future<rules::SpinHit> hitJob;
  if (lawStates > 0) {
    lawJob = std::async(std::launch::async, [&lawQuery] { return rules::ComputeSpinLaw(lawQuery); });
    // Takes its own copy of the query because it changes the state limit; the copy's span still
    // points into m.lines.
    hitJob = std::async(std::launch::async, [lawQuery] {
      rules::SpinLawQuery q = lawQuery;
      // A small lawStates does not hold back this cheaper walk, and a larger one is kept.
      q.stateLimit = std::max(q.stateLimit, rules::kSpinHitStateLimit);
      return rules::ComputeSpinHit(q);
    });
  }
  r.figures = rules::ComputeExact(m);
  r.spinSd = std::sqrt(std::max(0.0, r.figures.spinWinSecond - r.figures.spinWin * r.figures.spinWin));
  if (lawStates == 0) {
    r.spinLawNotWorkedOut = "it was not asked for";
  } else {
    // get() rethrows here what the walk threw. Only a refusal becomes a reason; other exceptions
    // go on to the caller.
    try {
      law = lawJob.get();
    } catch (const rules::ExactRefusal& e) {
      r.spinLawNotWorkedOut = e.what();
    }
    // This walk is collected even when the full law succeeded, but its figures are used only
    // without the law. RoundHitOf stands in the same try, so its refusal is recorded the same way.
    try {
      const rules::SpinHit h = hitJob.get();
      if (!law) {
        RtpResult::Hits hits;
        hits.spin = h.hitChance;
        hits.peakStates = h.peakStates;
        const TripPayouts t = trips ? *trips : TripPayouts::At({betIndex, m.lineBet, lineCount});
        hits.round = RoundHitOf(h, r.figures, chestValues, t);
        r.hits = std::move(hits);
      }
    } catch (const rules::ExactRefusal& e) {
      r.hitsNotWorkedOut = e.what();
    }
  }
  if (law) {
    r.spinLaw = SpinFiguresOf(*law, boostFactor);
    // largestLineBets already includes the boost factor, so only the line bet is left to multiply.
    // This replaces the figure from ComputeExact, which may be just an upper bound, and
    // largestExact must change with it because the text report prints "at most" by that flag.
    r.figures.largestSpinWin = r.spinLaw->largestLineBets * static_cast<double>(m.lineBet);
    r.figures.largestExact = true;
    // The round's law can be refused although the spin's law exists, for example at a line bet of
    // 0 or when its grid would be too large. The spin figures stay in place then.
    try {
      const TripPayouts t = trips ? *trips : TripPayouts::At({betIndex, m.lineBet, lineCount});
      r.roundLaw = RoundFiguresOf(*law, boostFactor, r.figures, chestValues, m.lineBet, lineCount, t);
    } catch (const rules::ExactRefusal& e) {
      r.roundLawNotWorkedOut = e.what();
    }
  } else {
    r.roundLawNotWorkedOut = "it is compounded from the law of a spin's line win, which is not worked out";
  }
  const rules::ExactFigures& f = r.figures;
  const double totalBet = static_cast<double>(m.lineBet) * lineCount;
  r.baseShare = Pct(f.spinWin, totalBet);
  // A free spin is worth the same line win as a paid one. With 4 coins per spin, 0.25 free spins
  // per round and a total bet of 20, the share is 5 %.
  r.freeShare = Pct(f.spinWin * f.freeSpinsPerRound, totalBet);
  // TripsPerRound is the number of bonus games of one kind per round, so it serves the chest game
  // as well as each trip.
  r.chestShare = Pct(f.chestGameWin * r.TripsPerRound(), totalBet);
  // Everything but the trips scales with the line bet; the trips pay what
  // their games state at each bet.
  const int levels = std::min<int>(c.maxBet + 1, static_cast<int>(c.betAmounts.size()));
  for (int b = 0; b < levels; ++b) {
    RtpResult::Level l;
    l.betIndex = b;
    l.lineBet = c.betAmounts[static_cast<size_t>(b)];
    l.totalBet = l.lineBet * lineCount;
    // Figures given by the caller are used unchanged at every level; otherwise they are asked for
    // anew at this level's bet.
    const TripPayouts t = trips ? *trips : TripPayouts::At({b, l.lineBet, lineCount});
    // Every figure of the slot itself scales with the line bet.
    rules::ExactFigures at = f;
    // Coins grow with the line bet and squared coins with its square: from line bet 1 to 5, k is 5
    // and spinWinSecond grows 25 times. The chances of scatters and bonus symbols do not depend on
    // the bet and stay as they are.
    const double k = m.lineBet > 0 ? l.lineBet / static_cast<double>(m.lineBet) : 0.0;
    at.spinWin *= k;
    at.spinWinSecond *= k * k;
    for (double& x : at.spinWinByScatters) x *= k;
    const RoundMoments round = RoundOf(at, chestValues, l.lineBet, t.byKind);
    l.roundMean = round.mean;
    l.roundSd = round.sd;
    // The slot's shares are percentages of the bet, so the ones from the chosen bet hold at every
    // level; only the trips are added per level.
    l.total = r.baseShare + r.freeShare + r.chestShare;
    // This k is the trip kind and hides the scale factor k above.
    for (int k = 2; k <= rules::kBonusKinds; ++k) {
      const auto& p = t.byKind[static_cast<size_t>(k)];
      l.trip[static_cast<size_t>(k)] = p;
      // tripShare stays empty, which the printers show as no figure, and the total counts the trip
      // as 0.
      if (!p) continue;
      // A trip of 500 coins played 0.002 times per round is worth 1 coin per round: 5 % of a total
      // bet of 20, but 1 % of 100.
      const double share = Pct(p->meanCoins * r.TripsPerRound(), l.totalBet);
      l.tripShare[static_cast<size_t>(k)] = share;
      l.total += share;
    }
    r.levels.push_back(std::move(l));
  }
  return r;
}

// One section per result. Chances are stored as fractions and multiplied by 100 where a percentage
// is printed, while the shares and totals are percentages already.
void PrintRtpText(std::FILE* out, const std::string& content, const std::vector<RtpResult>& results) {
  fmt::print(out, "Dravolk Slots exact return\n");
  fmt::print(out, "  content            {}\n", content);
  for (const RtpResult& r : results) {
    const rules::ExactFigures& f = r.figures;
    const double lb = r.lineBet;
    fmt::print(out, "\n  boost {} ({} lines; the figures below at bet index {}, line bet {})\n", SimBoostName(r.boost),
               r.lineCount, r.betIndex, eng::FormatNumber(lb));
    fmt::print(out, "  one spin           lines pay {:.6f} line bets on average, standard deviation {:.4f} line bets\n",
               lb > 0 ? f.spinWin / lb : 0.0, lb > 0 ? r.spinSd / lb : 0.0);
    fmt::print(out, "  base game          {:.4f} %\n", r.baseShare);
    fmt::print(out, "  free spins         {:.4f} % ({:.6f} free spins won per spin; a series {}; {:.5f} free spins per paid round)\n",
               r.freeShare, f.freeSpinsWon, OneIn(SeriesChance(f), "paid spins"),
               f.freeSpinsPerRound);
    fmt::print(out, "  bonus games        {} (3 symbols {:.3g}, 4: {:.3g}, 5: {:.3g}); {:.6f} per paid round, a fifth of them each kind\n",
               OneIn(f.bonusChance, "spins"), f.bonusState[3], f.bonusState[4], f.bonusState[5], f.bonusGamesPerRound);
    fmt::print(out, "  chest game         {:.4f} % ({:.4f} line bets per game)\n", r.chestShare,
               lb > 0 ? f.chestGameWin / lb : 0.0);
    if (r.spinLaw)
      fmt::print(out, "  largest spin win   {} line bets (the most any face that can be drawn pays)\n",
                 eng::FormatNumber(r.spinLaw->largestLineBets));
    else
      fmt::print(out, "  largest spin win   {}{} line bets\n", f.largestExact ? "" : "at most ",
                 eng::FormatNumber(lb > 0 ? f.largestSpinWin / lb : 0.0));
    fmt::print(out, "  return per bet level (bonus trips pay fixed coins, so their share depends on the bet)\n");
    // The header widths count the " %" that follows each number in the rows: 12 here against 10
    // and two characters there. The trip columns follow the order of BonusPayoutSources in both
    // header and rows, so a change to one loop needs the same change in the other.
    fmt::print(out, "    {:>4} {:>9} {:>10} {:>12}", "bet", "line bet", "total bet", "slot game");
    for (const BonusPayoutSource& s : BonusPayoutSources()) fmt::print(out, " {:>11}", s.title);
    fmt::print(out, " {:>10} {:>12}\n", "total", "volatility");
    std::string missing;
    for (const auto& l : r.levels) {
      fmt::print(out, "    {:>4} {:>9} {:>10} {:>10.4f} %", l.betIndex, eng::FormatNumber(l.lineBet),
                 eng::FormatNumber(l.totalBet), r.baseShare + r.freeShare + r.chestShare);
      for (const BonusPayoutSource& s : BonusPayoutSources()) {
        const auto& share = l.tripShare[static_cast<size_t>(s.kind)];
        if (share) fmt::print(out, " {:>9.4f} %", *share);
        else fmt::print(out, " {:>11}", "no figure");
      }
      fmt::print(out, " {:>8.4f} % {:>12.4f}\n", l.total, l.totalBet > 0 ? l.roundSd / l.totalBet : 0.0);
    }
    // The coins per trip shown here are those of the first level, whichever bet was chosen.
    if (!r.levels.empty()) {
      const auto& l = r.levels.front();
      for (const BonusPayoutSource& s : BonusPayoutSources()) {
        const auto& p = l.trip[static_cast<size_t>(s.kind)];
        if (p)
          fmt::print(out, "    {} (\"{}\"): {} coins per trip (sd {}; {}), {:.6f} trips per paid round\n", s.title, s.scene,
                     eng::FormatNumber(p->meanCoins), eng::FormatNumber(p->sdCoins), p->method, r.TripsPerRound());
        else missing += fmt::format("{}{} \"{}\"", missing.empty() ? "" : ", ", s.title, s.scene);
      }
    }
    if (!missing.empty()) fmt::print(out, "    no figure yet (counted as 0): {}\n", missing);
    fmt::print(out, "    volatility: the standard deviation of one paid round's coins (the paid spin, its free spins and\n"
                    "    their bonus games) over the total bet\n");
    PrintLawText(out, r);
    fmt::print(out, "  not worked out     a round's largest win: free spins can win free spins again (a series ends at\n"
                    "                     {} spins)\n",
               rules::kFreeSpinSeriesLimit);
  }
  // RunRtp gives every result the same time, that of the whole run, so any one of them would do.
  if (!results.empty()) fmt::print(out, "\n  time               {:.3f} s\n", results.back().seconds);
}

// Units are mixed: rtp, returnByFeature, hitFrequency, roundHitFrequency and a trip's share are
// percentages, while bonusChancePerSpin, bonusState and the shares inside winSizes and roundBands
// are fractions of 1.
std::string RtpJson(const std::string& content, const std::vector<RtpResult>& results) {
  nlohmann::json j;
  j["content"] = content;
  nlohmann::json all = nlohmann::json::array();
  double seconds = 0;
  for (const RtpResult& r : results) {
    const rules::ExactFigures& f = r.figures;
    nlohmann::json b;
    b["boost"] = SimBoostName(r.boost);
    b["betIndex"] = r.betIndex;
    b["lineBet"] = r.lineBet;
    b["lineCount"] = r.lineCount;
    b["returnByFeature"] = {{"baseGame", r.baseShare}, {"freeSpins", r.freeShare}, {"chestGame", r.chestShare}};
    b["rtp"] = r.Total();
    b["spinWin"] = f.spinWin;
    b["freeSpinsWonPerSpin"] = f.freeSpinsWon;
    b["freeSpinsPerRound"] = f.freeSpinsPerRound;
    b["bonusChancePerSpin"] = f.bonusChance;
    b["bonusState"] = {{"3", f.bonusState[3]}, {"4", f.bonusState[4]}, {"5", f.bonusState[5]}};
    b["bonusGamesPerRound"] = f.bonusGamesPerRound;
    b["chestGameWin"] = f.chestGameWin;
    b["largestSpinWin"] = f.largestSpinWin;
    b["largestSpinWinExact"] = f.largestExact;
    b["spinWinSd"] = r.spinSd;
    if (r.spinLaw) {
      const SpinLawFigures& s = *r.spinLaw;
      b["hitFrequency"] = 100 * s.hitFrequency;
      nlohmann::json sizes = nlohmann::json::array();
      for (int k = 0; k < kWinBuckets; ++k)
        sizes.push_back({{"bucket", WinBucketName(k)}, {"share", s.winSizes[static_cast<size_t>(k)]}});
      b["winSizes"] = sizes;
      b["spinLawStates"] = s.peakStates;
    }
    if (r.roundLaw) {
      const RoundLawFigures& g = *r.roundLaw;
      b["roundHitFrequency"] = 100 * g.hitFrequency;
      nlohmann::json bands = nlohmann::json::array();
      for (int k = 0; k < kRoundBands; ++k)
        bands.push_back({{"band", RoundBandName(k)}, {"share", g.bands[static_cast<size_t>(k)]}});
      b["roundBands"] = bands;
      b["roundLaw"] = {{"betIndex", r.betIndex},
                       {"gridCoins", g.gridCoins},
                       {"generations", g.generations},
                       {"unresolved", g.unresolved},
                       {"approximations", g.approximations}};
    }
    // ComputeRtp fills hits only without a spin law, and a round law exists only with one, so
    // these keys do not overwrite those written above.
    if (r.hits) {
      b["hitFrequency"] = 100 * r.hits->spin;
      b["hitWalkStates"] = r.hits->peakStates;
      b["roundHitFrequency"] = 100 * r.hits->round->hitFrequency;
      b["roundHit"] = {{"generations", r.hits->round->generations},
                       {"unresolved", r.hits->round->unresolved},
                       {"approximations", r.hits->round->approximations}};
    }
    // Holds a reason for each absent part. largestRoundWin is in it for every machine, so the
    // object is not empty even when all the laws were worked out.
    nlohmann::json missing = nlohmann::json::object();
    if (!r.hits && !r.hitsNotWorkedOut.empty()) missing["hitFrequency"] = r.hitsNotWorkedOut;
    if (!r.spinLawNotWorkedOut.empty()) missing["winSizes"] = r.spinLawNotWorkedOut;
    if (!r.roundLawNotWorkedOut.empty()) missing["roundBands"] = r.roundLawNotWorkedOut;
    missing["largestRoundWin"] = fmt::format(
        "free spins can win free spins again (a series ends at {} spins)", rules::kFreeSpinSeriesLimit);
    b["notWorkedOut"] = missing;
    nlohmann::json levels = nlohmann::json::array();
    for (const auto& l : r.levels) {
      nlohmann::json lj = {{"betIndex", l.betIndex}, {"lineBet", l.lineBet}, {"totalBet", l.totalBet},
                           {"rtp", l.total},       {"roundMean", l.roundMean}, {"roundSd", l.roundSd},
                           {"volatility", l.totalBet > 0 ? l.roundSd / l.totalBet : 0.0}};
      nlohmann::json trips = nlohmann::json::object();
      for (const BonusPayoutSource& s : BonusPayoutSources()) {
        const auto k = static_cast<size_t>(s.kind);
        // Each source gets a key, with null where there is no figure, so a reader can tell a
        // missing trip from one that pays 0. trip and tripShare are set together in ComputeRtp,
        // which makes the dereference of tripShare valid here.
        if (l.trip[k])
          trips[s.scene] = {{"meanCoins", l.trip[k]->meanCoins}, {"sdCoins", l.trip[k]->sdCoins},
                            {"method", l.trip[k]->method}, {"share", *l.tripShare[k]}};
        else
          trips[s.scene] = nullptr;
      }
      lj["bonusTrips"] = trips;
      levels.push_back(std::move(lj));
    }
    b["levels"] = levels;
    all.push_back(std::move(b));
    seconds = r.seconds;
  }
  j["boosts"] = all;
  j["seconds"] = seconds;
  // dump() throws on text that is not valid UTF-8, such as an odd content path; RunRtp turns that
  // into its one-line error.
  return j.dump();
}

// Nothing is printed to stdout until every boost has been computed, so a failure in a later one
// leaves no partial report, only the error on stderr.
int RunRtp(const RtpOptions& o) {
  try {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = o.contentPath.empty() ? DefaultSceneContentPath() : o.contentPath;
    const MachineContent content = LoadMachineContent(path);
    // The chest values are read from the same file as the machine, so both describe the same
    // content.
    const std::vector<float> chestValues = LoadChestValues(path);
    std::vector<RtpResult> results;
    for (SimBoost b : o.boosts) results.push_back(ComputeRtp(content, chestValues, b, o.betIndex.value_or(0), o.lines, o.trips));
    // Covers loading and all boosts together, not one boost alone.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& r : results) r.seconds = secs;
    if (o.json) fmt::print("{}\n", RtpJson(path, results));
    else PrintRtpText(stdout, path, results);
    return 0;
  } catch (const rules::ExactRefusal& e) {
    fmt::print(stderr, "slots rtp: cannot compute this machine exactly: {}\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    fmt::print(stderr, "slots rtp: {}\n", e.what());
    return 2;
  }
}

}  // namespace slots
