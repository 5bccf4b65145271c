#include "slot_engine/rules/spin_law.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "slot_engine/rules/draw_law.hpp"
#include "slot_engine/rules/draw_steps.hpp"
#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/parts.hpp"

namespace slots::rules {
namespace {

// How a prefix's run stands, one byte: 0 nothing to come (settled, or no
// prefix here), the root before the first cell, counting for a symbol, or
// wilds only so far (with the first cell's piece, which prices the run if
// no plain symbol follows).
constexpr uint8_t kRunNone = 0;
constexpr uint8_t kRunStart = 1;
constexpr uint8_t kRunCounting = 2;  // + symbol, below kRunWilds
constexpr uint8_t kRunWilds = 128;   // + symbol
constexpr size_t kLawTableLimit = kRunWilds - kRunCounting;
// Line prefixes one reel can hold, so a slot's index fits the state's byte.
constexpr size_t kPrefixLimit = 60;
constexpr size_t kSlotLimit = 2 * kPrefixLimit + 1;
// Pending wild pieces the walk of whether lines pay keeps apart.
constexpr size_t kStatesLimit = 8;

// What a run pays in units, and whether a length from here on can still pay.
struct LawPrices {
  std::vector<std::array<int64_t, kNumReels + 1>> pay;  // [symbol][run length]
  std::vector<std::array<bool, kNumReels + 1>> future;  // [symbol][length]
  int64_t numerator = 1, denominator = 1;
};

LawPrices MakeLawPrices(std::span<const SymbolRule> table) {
  // The multipliers as the evaluation reads them, per run length.
  std::vector<std::array<double, kNumReels + 1>> mult(table.size());
  for (size_t s = 0; s < table.size(); ++s) {
    auto& m = mult[s];
    m.fill(0);
    const SymbolRule& r = table[s];
    if (r.iconType != IconType::Normal && r.iconType != IconType::Wild) continue;
    const float given[4] = {r.xTwo, r.xThree, r.xFour, r.xFive};
    for (int len = 2; len <= kNumReels; ++len) {
      const float x = given[len - 2];
      if (!std::isfinite(x) || x < 0)
        throw ExactRefusal(fmt::format("symbol {}'s multiplier for {} in a row is {}: the law of a win is worked out "
                                       "for finite multipliers of at least 0",
                                       s, len, x));
      if (len == 2 && !(x > 0)) continue;
      m[static_cast<size_t>(len)] = static_cast<double>(x);
    }
  }
  // The smallest denominator that makes every multiplier whole.
  constexpr int64_t kDenominators[] = {1, 2, 4, 5, 8, 10, 20, 25, 40, 50, 100, 125, 200, 250, 500, 1000};
  auto whole = [](double v) { return std::abs(v - std::nearbyint(v)) <= 1e-6 * std::max(1.0, std::abs(v)); };
  int64_t den = 0;
  for (int64_t d : kDenominators) {
    bool ok = true;
    for (const auto& m : mult)
      for (double x : m) ok = ok && whole(x * static_cast<double>(d)) && x * static_cast<double>(d) < 1e12;
    if (ok) {
      den = d;
      break;
    }
  }
  if (den == 0)
    throw ExactRefusal("a multiplier is not a whole multiple of 1/1000 line bet (or above 10^9 line bets), so wins "
                       "cannot be added up exactly");
  LawPrices p;
  int64_t g = 0;
  p.pay.resize(table.size());
  for (size_t s = 0; s < table.size(); ++s)
    for (size_t len = 0; len <= kNumReels; ++len) {
      p.pay[s][len] = std::llround(mult[s][len] * static_cast<double>(den));
      g = std::gcd(g, p.pay[s][len]);
    }
  if (g == 0) g = 1;
  p.future.resize(table.size());
  for (size_t s = 0; s < table.size(); ++s) {
    bool any = false;
    for (int len = kNumReels; len >= 0; --len) {
      auto& v = p.pay[s][static_cast<size_t>(len)];
      v /= g;
      any = any || v != 0;
      p.future[s][static_cast<size_t>(len)] = any;
    }
  }
  const int64_t h = std::gcd(g, den);
  p.numerator = g / h;
  p.denominator = den / h;
  return p;
}


// One state of the walk, unpacked.
struct LawState {
  uint8_t pending = 0, scatters = 0;
  int64_t settled = 0;
  std::array<uint8_t, kSlotLimit> run{};
};

// Packed as a short string (usually short enough to need no allocation):
// pending, scatters, the settled units as a varint, then (slot, run) for
// every slot whose run is not kRunNone.
void Pack(const LawState& s, size_t slots, std::string& out) {
  out.clear();
  out.push_back(static_cast<char>(s.pending));
  out.push_back(static_cast<char>(s.scatters));
  auto v = static_cast<uint64_t>(s.settled);
  do {
    const auto byte = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
    out.push_back(static_cast<char>(v ? byte | 0x80 : byte));
  } while (v);
  for (size_t i = 0; i < slots; ++i)
    if (s.run[i] != kRunNone) {
      out.push_back(static_cast<char>(i));
      out.push_back(static_cast<char>(s.run[i]));
    }
}

void Unpack(const std::string& in, LawState& s) {
  s.run.fill(kRunNone);
  s.pending = static_cast<uint8_t>(in[0]);
  s.scatters = static_cast<uint8_t>(in[1]);
  uint64_t v = 0;
  size_t i = 2;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<uint8_t>(in[i++]);
    v |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  s.settled = static_cast<int64_t>(v);
  for (; i + 1 < in.size(); i += 2) s.run[static_cast<uint8_t>(in[i])] = static_cast<uint8_t>(in[i + 1]);
}

// A line prefix in counting order: its parent one reel shorter, the row it
// adds and how many active lines begin with it.
struct Prefix {
  int parent = -1;
  int row = 0;
  int64_t lines = 0;
};

// What both walks share: the lines as a tree of row prefixes, the prices of
// runs and the symbols that may be swapped, and how a run reads one cell.
class LineWalk {
 protected:
  LineWalk(const SpinLawQuery& q, const DrawLaw& d)
      : q_(q), d_(d), prices_(MakeLawPrices(q.table)), symmetry_(MakeSymbolClasses(q.table, d, prices_.pay)) {
    const bool fromLeft = q.order == PayoutOrder::fromLeft;
    auto reelAt = [&](int pos) { return fromLeft ? pos : kNumReels - 1 - pos; };
    prefixes_[0].push_back({});
    for (const LineRows& rows : q.lines) {
      int node = 0;
      for (int depth = 1; depth <= kNumReels; ++depth) {
        const int row = std::clamp(static_cast<int>(rows[static_cast<size_t>(reelAt(depth - 1))]), 0, kNumSlots - 1);
        auto& level = prefixes_[static_cast<size_t>(depth)];
        int found = -1;
        for (size_t i = 0; i < level.size(); ++i)
          if (level[i].parent == node && level[i].row == row) found = static_cast<int>(i);
        if (found < 0) {
          found = static_cast<int>(level.size());
          level.push_back({node, row, 0});
        }
        ++level[static_cast<size_t>(found)].lines;
        node = found;
      }
    }
    for (const auto& level : prefixes_)
      if (level.size() > kPrefixLimit)
        throw ExactRefusal(fmt::format("the active lines have {} different row prefixes on one reel; the law of a "
                                       "win is worked out for at most {}",
                                       level.size(), kPrefixLimit));
  }

  // The run of an extension: the prefix's run `from` (over `pos` cells) read
  // one cell further. A run that ends settles its pay for each line through
  // the extension into `settled`.
  uint8_t Extend(uint8_t from, int symbol, IconType type, int pos, int64_t lines, int64_t& settled) const {
    const auto sym = static_cast<size_t>(symbol);
    const int len = pos + 1;  // the extension's run length if the cell counts
    auto settle = [&](size_t id, int length) {
      settled += prices_.pay[id][static_cast<size_t>(length)] * lines;
      return kRunNone;
    };
    if (from == kRunNone) return kRunNone;
    if (from == kRunStart) {
      if (type == IconType::Wild) return static_cast<uint8_t>(kRunWilds + symmetry_.piece[sym]);
      if (type == IconType::Normal && prices_.future[sym][1]) return static_cast<uint8_t>(kRunCounting + symbol);
      return kRunNone;  // a bonus, scatter or a symbol that never pays first
    }
    if (from >= kRunWilds) {
      const size_t d0 = from - kRunWilds;
      if (type == IconType::Wild) return len == kNumReels ? settle(d0, kNumReels) : from;
      if (type == IconType::Normal) {
        if (len == kNumReels) return settle(sym, kNumReels);
        return prices_.future[sym][static_cast<size_t>(len)] ? static_cast<uint8_t>(kRunCounting + symbol) : kRunNone;
      }
      return settle(d0, pos);  // a bonus or scatter after the wilds: the wild is judged for itself
    }
    const size_t id = from - kRunCounting;
    if (symbol == static_cast<int>(id) || type == IconType::Wild) {
      if (len == kNumReels) return settle(id, kNumReels);
      return prices_.future[id][static_cast<size_t>(len)] ? from : kRunNone;
    }
    return settle(id, pos);
  }

  // Relabels the counting runs to their classes' first members, in order of
  // first use, so that states differing only by such a swap merge.
  void Canonical(uint8_t* runs, size_t width) const {
    std::array<std::pair<int, int>, kSlotLimit> seen{};
    size_t nSeen = 0;
    std::array<uint8_t, kLawTableLimit> used{};
    for (size_t i = 0; i < width; ++i) {
      const uint8_t r = runs[i];
      if (r < kRunCounting || r >= kRunWilds) continue;
      const int sym = r - kRunCounting;
      const int c = symmetry_.classOf[static_cast<size_t>(sym)];
      if (c < 0) continue;
      int to = -1;
      for (size_t k = 0; k < nSeen; ++k)
        if (seen[k].first == sym) to = seen[k].second;
      if (to < 0) {
        to = symmetry_.members[static_cast<size_t>(c)][used[static_cast<size_t>(c)]++];
        seen[nSeen++] = {sym, to};
      }
      runs[i] = static_cast<uint8_t>(kRunCounting + to);
    }
  }

  // Per pending count: one cell's draws folded to what they do off the
  // lines, (pending after, scatter or not) with their chance.
  std::vector<std::vector<std::pair<std::pair<int, int>, double>>> FoldOffLines(const DrawStep& cell) const {
    std::vector<std::vector<std::pair<std::pair<int, int>, double>>> out(cell.branches.size());
    for (size_t p = 0; p < cell.branches.size(); ++p) {
      std::map<std::pair<int, int>, double> f;
      for (const DrawBranch& br : cell.branches[p])
        f[{br.pendingAfter, q_.table[static_cast<size_t>(br.symbol)].iconType == IconType::Scatter ? 1 : 0}] +=
            br.chance;
      out[p].assign(f.begin(), f.end());
    }
    return out;
  }

  const SpinLawQuery& q_;
  const DrawLaw& d_;
  LawPrices prices_;
  SymbolClasses symmetry_;
  std::array<std::vector<Prefix>, kNumReels + 1> prefixes_;
};

// The law of the scatters a part of the face shows, as the coefficients of
// a polynomial: c[k] is the chance of k scatters (times the part's chance).
struct Scatters {
  int deg = 0;
  std::array<double, kFaceCells + 1> c{};

  static Scatters One(double w) {
    Scatters s;
    s.c[0] = w;
    return s;
  }
  double Sum() const {
    double t = 0;
    for (int k = 0; k <= deg; ++k) t += c[static_cast<size_t>(k)];
    return t;
  }
  // Times (a + b y): a the chance of no scatter, b of one.
  Scatters Times(double a, double b) const {
    Scatters t;
    t.deg = b > 0 ? std::min(deg + 1, kFaceCells) : deg;
    for (int k = 0; k <= t.deg; ++k) {
      const auto i = static_cast<size_t>(k);
      t.c[i] = a * c[i] + (k > 0 ? b * c[i - 1] : 0.0);
    }
    return t;
  }
  Scatters Times(const Scatters& o) const {
    Scatters t;
    t.deg = std::min(deg + o.deg, kFaceCells);
    for (int i = 0; i <= deg; ++i)
      for (int k = 0; k <= o.deg && i + k <= kFaceCells; ++k)
        t.c[static_cast<size_t>(i + k)] += c[static_cast<size_t>(i)] * o.c[static_cast<size_t>(k)];
    return t;
  }
  void Add(const Scatters& o) {
    deg = std::max(deg, o.deg);
    for (int k = 0; k <= o.deg; ++k) c[static_cast<size_t>(k)] += o.c[static_cast<size_t>(k)];
  }
};

// A walk's states, held in shards by their key's hash, so that the states a
// step leads to can be put together shard by shard on all cores.
inline constexpr size_t kShards = 32;

inline void AddValue(double& to, double w) { to += w; }
inline void AddValue(Scatters& to, const Scatters& w) { to.Add(w); }

template <class V>
struct Sharded {
  std::array<std::unordered_map<std::string, V>, kShards> shards;
  size_t count = 0;  // keys held

  static size_t ShardOf(const std::string& key) { return (std::hash<std::string>{}(key) >> 40) % kShards; }
  void Add(const std::string& key, const V& w) {
    const auto [it, fresh] = shards[ShardOf(key)].try_emplace(key);
    AddValue(it->second, w);
    count += fresh ? 1 : 0;
  }
  size_t size() const { return count; }
};

// Walks every state of `now` with walk(key, value, out, scratch) and returns
// the states `out` received. The states, shard after shard, are cut into
// parts walked on their own (scratch[i] serves part i) and put together in
// part order. The parts depend on the number of states alone, so the sums
// are the same on any number of threads. With many states they are walked
// in up to kRounds slices, each put together before the next, and
// check(states so far) sees the count after each: a walk bound to be
// refused stops early.
inline constexpr size_t kParts = 64;
inline constexpr size_t kRounds = 8;

template <class V, class Scratch, class Walk, class Check>
Sharded<V> StepShards(const Sharded<V>& now, int threads, std::vector<Scratch>& scratch, Walk&& walk,
                      Check&& check) {
  std::vector<const std::pair<const std::string, V>*> states;
  states.reserve(now.size());
  for (const auto& shard : now.shards)
    for (const auto& entry : shard) states.push_back(&entry);
  const size_t rounds = std::clamp<size_t>(states.size() / (8 * kParts), 1, kRounds);
  const size_t parts = std::min(kParts, std::max<size_t>(1, states.size() / rounds));
  scratch.resize(parts);
  std::vector<Sharded<V>> out(parts);
  Sharded<V> next;
  for (size_t r = 0; r < rounds; ++r) {
    const size_t from = states.size() * r / rounds, to = states.size() * (r + 1) / rounds;
    RunParts(parts, threads, [&](size_t part) {
      for (size_t i = from + (to - from) * part / parts; i < from + (to - from) * (part + 1) / parts; ++i)
        walk(states[i]->first, states[i]->second, out[part], scratch[part]);
    });
    std::array<size_t, kShards> held{};
    RunParts(kShards, threads, [&](size_t b) {
      auto& into = next.shards[b];
      for (Sharded<V>& part : out) {
        auto& got = part.shards[b];
        if (into.empty()) into.swap(got);
        else
          for (const auto& entry : got) AddValue(into[entry.first], entry.second);
        got.clear();
      }
      held[b] = into.size();
    });
    for (Sharded<V>& part : out) part.count = 0;
    next.count = 0;
    for (size_t n : held) next.count += n;
    check(next.size());
  }
  return next;
}

class LawWalker : LineWalk {
 public:
  LawWalker(const SpinLawQuery& q, const DrawLaw& d) : LineWalk(q, d) {}

  SpinLaw Walk() {
    const bool fromLeft = q_.order == PayoutOrder::fromLeft;
    std::vector<double> start(static_cast<size_t>(d_.states), 0.0);
    std::vector<DrawStep> steps;
    if (fromLeft) {
      steps = ForwardSteps(d_);
      start[0] = 1;
    } else {
      steps = ReversedSteps(d_, start);
    }
    for (DrawStep& s : steps) s.position = fromLeft ? s.reel : kNumReels - 1 - s.reel;

    Sharded<double> now;
    LawState init;
    init.run[0] = kRunStart;
    std::string key;
    for (size_t p = 0; p < start.size(); ++p)
      if (start[p] > 0) {
        init.pending = static_cast<uint8_t>(p);
        Pack(init, 1, key);
        now.Add(key, start[p]);
      }
    SpinLaw law;
    law.unitNumerator = prices_.numerator;
    law.unitDenominator = prices_.denominator;
    for (size_t si = 0; si < steps.size();) {
      const DrawStep& first = steps[si];
      if (first.kind == DrawStep::Hidden) {
        ++si;
        const size_t st = static_cast<size_t>(d_.states);
        now = Step(now, first.position, [&](const std::string& k, double w, Sharded<double>& next, Scratch& sc) {
          const auto from = static_cast<size_t>(static_cast<uint8_t>(k[0]));
          for (size_t to = 0; to < st; ++to)
            if (const double c = first.hidden[from * st + to]; c > 0) {
              sc.key = k;
              sc.key[0] = static_cast<char>(to);
              next.Add(sc.key, w * c);
            }
        });
        continue;
      }
      Reel reel;
      for (int j = 0; j < kNumSlots; ++j) reel.cells[static_cast<size_t>(j)] = &steps[si + static_cast<size_t>(j)];
      si += kNumSlots;
      reel.pos = first.position;
      reel.last = si >= steps.size();
      reel.rest = si;
      for (size_t j = 0; j < kNumSlots; ++j) reel.folded[j] = FoldOffLines(*reel.cells[j]);
      now = Step(now, reel.pos, [&](const std::string& k, double w, Sharded<double>& next, Scratch& sc) {
        WalkReel(reel, k, w, next, sc);
      });
      law.peakStates = std::max(law.peakStates, now.size());
    }
    std::map<std::pair<int, int64_t>, double> out;
    LawState s;
    for (const auto& shard : now.shards)
      for (const auto& [k, w] : shard) {
        Unpack(k, s);
        out[{s.scatters, s.settled}] += w;
      }
    // The faces settled early, with the scatters of the cells still to come.
    for (const auto& [at, settledLaw] : closed_) {
      const std::vector<double> more = ScattersFrom(steps, at.first, at.second);
      for (const auto& [key2, w] : settledLaw)
        for (size_t extra = 0; extra < more.size(); ++extra)
          if (more[extra] > 0) out[{key2.first + static_cast<int>(extra), key2.second}] += w * more[extra];
    }
    for (const auto& [nk, w] : out) {
      law.byScatters[static_cast<size_t>(std::clamp(nk.first, 0, kFaceCells))].emplace_back(nk.second, w);
      if (nk.second > 0) law.hitChance += w;
      if (w > 0) law.largest = std::max(law.largest, nk.second);
    }
    return law;
  }

 private:
  [[noreturn]] void Refuse(int position) const {
    throw ExactRefusal(fmt::format(
        "the joint law of the {} active lines needs more than {} walk states by reel {} in counting order (lines are walked "
        "together only while they share their first rows, and runs of different symbols on many lines make too many "
        "states): fewer lines (--lines) can be worked out",
        q_.lines.size(), q_.stateLimit, position));
  }

  // The law of the scatter cells among the steps from `from` on, with
  // `pending` wild pieces pending there.
  std::vector<double> ScattersFrom(const std::vector<DrawStep>& steps, size_t from, int pending) const {
    const size_t st = static_cast<size_t>(d_.states);
    std::vector<double> law((kFaceCells + 1) * st, 0.0), next;
    law[static_cast<size_t>(pending)] = 1;  // [scatters * st + pending]
    for (size_t i = from; i < steps.size(); ++i) {
      const DrawStep& step = steps[i];
      next.assign(law.size(), 0.0);
      for (size_t n = 0; n <= kFaceCells; ++n)
        for (size_t p = 0; p < st; ++p) {
          const double w = law[n * st + p];
          if (w == 0) continue;
          if (step.kind == DrawStep::Hidden) {
            for (size_t to = 0; to < st; ++to) next[n * st + to] += w * step.hidden[p * st + to];
            continue;
          }
          for (const DrawBranch& br : step.branches[p]) {
            const bool scatter = q_.table[static_cast<size_t>(br.symbol)].iconType == IconType::Scatter;
            const size_t m = std::min<size_t>(n + (scatter ? 1 : 0), kFaceCells);
            next[m * st + static_cast<size_t>(br.pendingAfter)] += w * br.chance;
          }
        }
      law.swap(next);
    }
    std::vector<double> out(kFaceCells + 1, 0.0);
    for (size_t n = 0; n <= kFaceCells; ++n)
      for (size_t p = 0; p < st; ++p) out[n] += law[n * st + p];
    return out;
  }

  // Forgets the prefixes whose extensions are all set; at the reel's end the
  // extensions become the prefixes of the next reel.
  static void Finish(LawState& t, const std::vector<Prefix>& parents, const std::vector<Prefix>& children,
                     const std::array<bool, kNumSlots>& rowRead, bool reelEnds) {
    if (reelEnds) {
      for (size_t c = 0; c < children.size(); ++c) t.run[c] = t.run[parents.size() + c];
      for (size_t i = children.size(); i < parents.size() + children.size(); ++i) t.run[i] = kRunNone;
      return;
    }
    for (size_t p = 0; p < parents.size(); ++p) {
      if (t.run[p] == kRunNone) continue;
      bool done = true;
      for (const Prefix& c : children)
        if (c.parent == static_cast<int>(p) && !rowRead[static_cast<size_t>(c.row)]) done = false;
      if (done) t.run[p] = kRunNone;
    }
  }

  // Faces whose runs are all settled before the last reel, by (the step the
  // rest begins at, pending): the law of (scatters so far, settled).
  using Closed = std::map<std::pair<size_t, int>, std::map<std::pair<int, int64_t>, double>>;

  // What walking one part's states needs of its own, and the faces it settles.
  struct Scratch {
    LawState s;
    std::string key;
    std::vector<std::pair<LawState, double>> local, localNext;
    std::vector<int> counted;
    std::unordered_map<std::string, size_t> localIndex;
    Closed closed;
  };

  // A reel's four cells in counting order, and per cell and pending count
  // the draws folded to what they do off the lines.
  struct Reel {
    std::array<const DrawStep*, kNumSlots> cells{};
    std::array<std::vector<std::vector<std::pair<std::pair<int, int>, double>>>, kNumSlots> folded;
    int pos = 0;
    size_t rest = 0;    // the step after the reel
    bool last = false;  // nothing is drawn after it
  };

  // One step of the walk over every state, then the faces the parts settled.
  template <class Walk>
  Sharded<double> Step(const Sharded<double>& now, int pos, Walk&& walk) {
    std::vector<Scratch> scratch;
    Sharded<double> next = StepShards(now, q_.threads, scratch, walk, [&](size_t states) {
      if (states > q_.stateLimit) Refuse(pos);
    });
    for (Scratch& sc : scratch)
      for (const auto& [at, settledLaw] : sc.closed)
        for (const auto& [key, w] : settledLaw) closed_[at][key] += w;
    return next;
  }

  // The cells of one reel from the state `k` of chance `w`: inside a reel the
  // states hold prefixes and extensions at once and are many, the ones
  // between reels only the extensions, so each state's reel is walked alone.
  void WalkReel(const Reel& reel, const std::string& k, double w, Sharded<double>& next, Scratch& sc) const {
    const int pos = reel.pos;
    const auto& parents = prefixes_[static_cast<size_t>(pos)];
    const auto& children = prefixes_[static_cast<size_t>(pos + 1)];
    const size_t slots = parents.size() + children.size();
    Unpack(k, sc.s);
    sc.local.assign(1, {sc.s, 1.0});
    std::array<bool, kNumSlots> rowRead{};
    for (size_t j = 0; j < kNumSlots; ++j) {
      const DrawStep& step = *reel.cells[j];
      rowRead[static_cast<size_t>(step.row)] = true;
      const bool reelEnds = j + 1 == kNumSlots;
      sc.localNext.clear();
      sc.localIndex.clear();
      auto add = [&](LawState& t, double c) {
        if (reelEnds) Canonical(t.run.data(), children.size());
        Pack(t, reelEnds ? children.size() : slots, sc.key);
        const auto [it, fresh] = sc.localIndex.try_emplace(sc.key, sc.localNext.size());
        if (fresh) sc.localNext.emplace_back(t, c);
        else sc.localNext[it->second].second += c;
      };
      for (const auto& entry : sc.local) {
        // Named, not bound: the lambdas below capture them.
        const LawState& ls = entry.first;
        const double lw = entry.second;
        bool reads = false;
        for (size_t c = 0; c < children.size(); ++c)
          reads = reads || (children[c].row == step.row && ls.run[static_cast<size_t>(children[c].parent)] != kRunNone);
        if (!reads) {
          for (const auto& [effect, c] : reel.folded[j][ls.pending]) {
            LawState t = ls;
            t.pending = static_cast<uint8_t>(effect.first);
            t.scatters = static_cast<uint8_t>(t.scatters + effect.second);
            Finish(t, parents, children, rowRead, reelEnds);
            add(t, lw * c);
          }
          continue;
        }
        auto read = [&](int symbol, int pendingAfter, double chance) {
          LawState t = ls;
          t.pending = static_cast<uint8_t>(pendingAfter);
          const IconType type = q_.table[static_cast<size_t>(symbol)].iconType;
          if (type == IconType::Scatter) ++t.scatters;
          for (size_t c = 0; c < children.size(); ++c) {
            if (children[c].row != step.row) continue;
            const uint8_t from = ls.run[static_cast<size_t>(children[c].parent)];
            t.run[parents.size() + c] = Extend(from, symbol, type, pos, children[c].lines, t.settled);
          }
          Finish(t, parents, children, rowRead, reelEnds);
          add(t, lw * chance);
        };
        // When every run reaching this cell counts a symbol, the plain
        // and bonus symbols none of them counts all end those runs
        // alike: they are read once, with their chances summed.
        bool alike = true;
        sc.counted.clear();
        for (size_t c = 0; c < children.size(); ++c) {
          if (children[c].row != step.row) continue;
          const uint8_t from = ls.run[static_cast<size_t>(children[c].parent)];
          if (from == kRunNone) continue;
          if (from == kRunStart || from >= kRunWilds) alike = false;
          else sc.counted.push_back(from - kRunCounting);
        }
        double otherChance = 0;
        int other = -1;
        for (const DrawBranch& br : step.branches[ls.pending]) {
          const IconType type = q_.table[static_cast<size_t>(br.symbol)].iconType;
          if (alike && br.pendingAfter == 0 && (type == IconType::Normal || type == IconType::Bonus) &&
              std::find(sc.counted.begin(), sc.counted.end(), br.symbol) == sc.counted.end()) {
            otherChance += br.chance;
            other = br.symbol;
            continue;
          }
          read(br.symbol, br.pendingAfter, br.chance);
        }
        if (other >= 0) read(other, 0, otherChance);
      }
      sc.local.swap(sc.localNext);
    }
    if (next.size() > q_.stateLimit) Refuse(pos);
    for (auto& [ls, lw] : sc.local) {
      bool open = false;
      for (size_t c = 0; c < children.size(); ++c) open = open || ls.run[c] != kRunNone;
      if (!open && !reel.last) {
        // Every run is settled: the rest of the face only adds scatters.
        sc.closed[{reel.rest, ls.pending}][{ls.scatters, ls.settled}] += w * lw;
        continue;
      }
      Pack(ls, children.size(), sc.key);
      next.Add(sc.key, w * lw);
    }
  }

  Closed closed_;
};

// Whether the lines pay at all, with the scatters of the faces where they
// do not. A face is followed only while nothing has paid and a run is
// open, and a run that pays however it ends decides the face at once, so
// for the shipped table the walk is over after three reels. States hold
// no coins, and the scatters are a polynomial in each state, not part of
// it. Inside a reel the cells are walked depth first: draws that do the
// same to the runs are walked once, and stretches of cells no run reads
// are walked as one step of the pending count.
class HitWalker : LineWalk {
 public:
  HitWalker(const SpinLawQuery& q, const DrawLaw& d) : LineWalk(q, d) {
    for (size_t pos = 0; pos < kNumReels; ++pos) {
      const auto& children = prefixes_[pos + 1];
      for (size_t c = 0; c < children.size(); ++c)
        byRow_[pos][static_cast<size_t>(children[c].row)].push_back(
            {static_cast<uint8_t>(c), static_cast<uint8_t>(children[c].parent), children[c].lines});
    }
    start_.assign(static_cast<size_t>(d_.states), 0.0);
    if (q.order == PayoutOrder::fromLeft) {
      steps_ = ForwardSteps(d_);
      start_[0] = 1;
    } else {
      steps_ = ReversedSteps(d_, start_);
    }
    MakeReels();
    MakeRestScatters();
    MakeSure();
  }

  SpinHit Walk() {
    SpinHit out;
    Sharded<Scatters> now;
    for (size_t p = 0; p < start_.size(); ++p)
      if (start_[p] > 0) {
        std::string key(2, '\0');
        key[0] = static_cast<char>(p);
        key[1] = static_cast<char>(kRunStart);
        now.Add(key, Scatters::One(start_[p]));
      }
    Tally hit;
    ZeroLaw zeroFrom{};
    for (size_t pos = 0; pos < kNumReels && now.size() > 0; ++pos) {
      std::vector<Scratch> scratch;
      now = StepShards(
          now, q_.threads, scratch,
          [&](const std::string& k, const Scatters& w, Sharded<Scatters>& next, Scratch& sc) {
            WalkState(pos, k, w, next, sc);
          },
          [&](size_t states) {
            if (states > q_.stateLimit) Refuse(static_cast<int>(pos));
          });
      for (const Scratch& sc : scratch) {
        hit.Add(sc.hit.sum);
        hit.Add(sc.hit.compensation);
        for (size_t at = 0; at <= kNumReels; ++at)
          for (size_t p = 0; p < kStatesLimit; ++p) zeroFrom[at][p].Add(sc.zeroFrom[at][p]);
      }
      out.peakStates = std::max(out.peakStates, now.size());
    }
    Scatters zero;
    for (size_t at = 0; at <= kNumReels; ++at)
      for (size_t p = 0; p < kStatesLimit; ++p)
        if (zeroFrom[at][p].Sum() > 0) zero.Add(zeroFrom[at][p].Times(restScatters_[at][p]));
    for (size_t n = 0; n <= kFaceCells; ++n) out.zeroByScatters[n] = zero.c[n];
    out.hitChance = hit.sum + hit.compensation;
    return out;
  }

 private:
  // Hits are many small additions to one sum: compensated (Neumaier).
  struct Tally {
    double sum = 0, compensation = 0;
    void Add(double x) {
      const double t = sum + x;
      compensation += std::abs(sum) >= std::abs(x) ? (sum - t) + x : (x - t) + sum;
      sum = t;
    }
  };
  // zeroFrom[pos][pending]: the faces that pay nothing, settled with the
  // reels from pos on still to come (their scatters are multiplied in once,
  // at the end).
  using ZeroLaw = std::array<std::array<Scatters, kStatesLimit>, kNumReels + 1>;
  // The run of every prefix of one reel, by prefix index.
  using Runs = std::array<uint8_t, kPrefixLimit>;
  // What walking one part's states needs of its own, and what it settles.
  struct Scratch {
    Runs parents{}, children{};
    std::string key;
    Tally hit;
    ZeroLaw zeroFrom{};
  };

  // The reel at `pos` from the state `k` (its scatters' law `w`).
  void WalkState(size_t pos, const std::string& k, const Scatters& w, Sharded<Scatters>& next, Scratch& sc) const {
    const size_t width = prefixes_[pos + 1].size();
    sc.parents.fill(kRunNone);
    for (size_t i = 1; i < k.size(); ++i) sc.parents[i - 1] = static_cast<uint8_t>(k[i]);
    WalkReel(pos, sc.parents, static_cast<uint8_t>(k[0]), sc.children, w, sc.hit,
             [&](int after, int64_t, const Scatters& face) {
               // Faces that paid were counted as the draw that paid was read.
               bool open = false;
               for (size_t i = 0; i < width; ++i) open = open || sc.children[i] != kRunNone;
               if (!open || pos + 1 == kNumReels) {
                 // Nothing can pay any more: the rest of the face only shows scatters.
                 sc.zeroFrom[pos + 1][static_cast<size_t>(after)].Add(face);
                 return;
               }
               Runs runs = sc.children;  // the walk goes on from `children`
               Canonical(runs.data(), width);
               sc.key.resize(width + 1);
               sc.key[0] = static_cast<char>(after);
               for (size_t i = 0; i < width; ++i) sc.key[i + 1] = static_cast<char>(runs[i]);
               next.Add(sc.key, face);
             });
    if (next.size() > q_.stateLimit) Refuse(static_cast<int>(pos));
  }

  // A prefix of one reel further, as a cell of that reel reads it.
  struct Extension {
    uint8_t child = 0, parent = 0;
    int64_t lines = 0;
  };

  // The draws of one reel in counting order: the hidden positions walked
  // before its face, its four cells, per cell and pending count the draws
  // folded to what they do off the lines, and stretches of such cells.
  struct ReelSteps {
    std::vector<const DrawStep*> hidden;
    std::array<const DrawStep*, kNumSlots> cells{};
    std::array<std::vector<std::vector<std::pair<std::pair<int, int>, double>>>, kNumSlots> folded;
    // stretch[j][len - 1][pending]: the cells j .. j + len - 1 walked as
    // one: per pending count after them, their scatters' law.
    std::array<std::array<std::vector<std::vector<std::pair<int, Scatters>>>, kNumSlots>, kNumSlots> stretch;
  };

  // sure_[length][run]: a counting run of that length pays however long it
  // ends up.
  void MakeSure() {
    for (size_t length = 1; length <= kNumReels; ++length)
      for (size_t id = 0; id < prices_.pay.size() && id + kRunCounting < kRunWilds; ++id) {
        bool sure = true;
        for (size_t len = length; len <= kNumReels; ++len) sure = sure && prices_.pay[id][len] > 0;
        sure_[length][id + kRunCounting] = sure;
      }
  }

  // The cells of the reel at `pos`, depth first: `parents` the runs before
  // it, `children` written as the cells are read. At the reel's end
  // `atEnd(pending, coins settled, scatters)` sees the face so far.
  template <class AtEnd>
  void WalkReel(size_t pos, const Runs& parents, int pending, Runs& children, const Scatters& w, Tally& hit,
                AtEnd&& atEnd) const {
    const ReelSteps& reel = reels_[pos];
    const size_t st = static_cast<size_t>(d_.states);
    // The hidden positions before the face move the pending count.
    std::array<double, kStatesLimit> law{}, moved{};
    law[static_cast<size_t>(pending)] = 1;
    for (const DrawStep* h : reel.hidden) {
      moved.fill(0);
      for (size_t p = 0; p < st; ++p)
        if (law[p] > 0)
          for (size_t q = 0; q < st; ++q) moved[q] += law[p] * h->hidden[p * st + q];
      law = moved;
    }
    std::array<bool, kNumSlots> reads{};
    for (size_t j = 0; j < kNumSlots; ++j)
      for (const Extension& e : byRow_[pos][static_cast<size_t>(reel.cells[j]->row)])
        reads[j] = reads[j] || parents[e.parent] != kRunNone;
    for (size_t p = 0; p < st; ++p)
      if (law[p] > 0) Cell(pos, 0, reads, parents, static_cast<int>(p), children, 0, w.Times(law[p], 0), hit, atEnd);
  }

  // What one draw does to the runs a cell's row extends, with a
  // fingerprint of it that tells most different ones apart at once.
  struct Effect {
    int pendingAfter;
    int64_t settled;
    uint64_t print;
    std::array<uint8_t, kPrefixLimit> runs;
    double plain, scatter;
  };

  template <class AtEnd>
  void Cell(size_t pos, size_t j, const std::array<bool, kNumSlots>& reads, const Runs& parents, int pending,
            Runs& children, int64_t win, const Scatters& w, Tally& hit, AtEnd& atEnd) const {
    if (j == kNumSlots) {
      atEnd(pending, win, w);
      return;
    }
    const ReelSteps& reel = reels_[pos];
    if (!reads[j]) {
      size_t end = j;
      for (; end < kNumSlots && !reads[end]; ++end)
        for (const Extension& e : byRow_[pos][static_cast<size_t>(reel.cells[end]->row)]) children[e.child] = kRunNone;
      for (const auto& [after, law] : reel.stretch[j][end - j - 1][static_cast<size_t>(pending)])
        Cell(pos, end, reads, parents, after, children, win, w.Times(law), hit, atEnd);
      return;
    }
    const DrawStep& step = *reel.cells[j];
    const auto& reading = byRow_[pos][static_cast<size_t>(step.row)];
    const size_t n = reading.size();
    // The draws grouped by what they do: the runs they leave, the coins
    // they settle and the pending count after; scatters go to the law.
    std::array<Effect, kLawTableLimit> effects;
    size_t nEffects = 0;
    for (const DrawBranch& br : step.branches[static_cast<size_t>(pending)]) {
      Effect& e = effects[nEffects];
      const IconType type = q_.table[static_cast<size_t>(br.symbol)].iconType;
      e.pendingAfter = br.pendingAfter;
      e.settled = 0;
      uint64_t print = 0xcbf29ce484222325u ^ static_cast<uint64_t>(br.pendingAfter);
      for (size_t k = 0; k < n; ++k) {
        e.runs[k] = Extend(parents[reading[k].parent], br.symbol, type, static_cast<int>(pos), reading[k].lines, e.settled);
        print = (print ^ e.runs[k]) * 0x100000001b3u;
      }
      e.print = print ^ static_cast<uint64_t>(e.settled) * 0x9e3779b97f4a7c15u;
      e.plain = type == IconType::Scatter ? 0 : br.chance;
      e.scatter = type == IconType::Scatter ? br.chance : 0;
      size_t same = 0;
      while (same < nEffects &&
             !(effects[same].print == e.print && effects[same].pendingAfter == e.pendingAfter &&
               effects[same].settled == e.settled &&
               std::equal(e.runs.begin(), e.runs.begin() + static_cast<std::ptrdiff_t>(n), effects[same].runs.begin())))
        ++same;
      if (same < nEffects) {
        effects[same].plain += e.plain;
        effects[same].scatter += e.scatter;
      } else {
        ++nEffects;
      }
    }
    for (size_t i = 0; i < nEffects; ++i) {
      const Effect& e = effects[i];
      // A draw that settles a paying run, or starts a run that pays however
      // it ends, decides the face: the rest of it is not walked.
      bool pays = win + e.settled > 0;
      for (size_t k = 0; k < n && !pays; ++k) pays = sure_[pos + 1][e.runs[k]];
      if (pays) {
        hit.Add(w.Sum() * (e.plain + e.scatter));
        continue;
      }
      for (size_t k = 0; k < n; ++k) children[reading[k].child] = e.runs[k];
      Cell(pos, j + 1, reads, parents, e.pendingAfter, children, win + e.settled, w.Times(e.plain, e.scatter), hit,
           atEnd);
    }
  }

  void MakeReels() {
    std::vector<const DrawStep*> hidden;
    const size_t st = static_cast<size_t>(d_.states);
    size_t pos = 0;
    for (size_t si = 0; si < steps_.size();) {
      const DrawStep& first = steps_[si];
      if (first.kind != DrawStep::Cell) {
        if (first.kind == DrawStep::Hidden) hidden.push_back(&first);
        ++si;
        continue;
      }
      ReelSteps& r = reels_.at(pos++);
      r.hidden.swap(hidden);
      hidden.clear();
      for (size_t j = 0; j < kNumSlots; ++j) {
        const DrawStep* cell = &steps_.at(si + j);
        r.cells[j] = cell;
        r.folded[j] = FoldOffLines(*cell);
      }
      si += kNumSlots;
      for (size_t j = 0; j < kNumSlots; ++j)
        for (size_t len = 1; j + len <= kNumSlots; ++len) {
          auto& out = r.stretch[j][len - 1];
          out.resize(st);
          for (size_t p0 = 0; p0 < st; ++p0) {
            std::vector<Scatters> law(st), next(st);
            std::vector<bool> reached(st, false), nextReached(st, false);
            law[p0] = Scatters::One(1.0);
            reached[p0] = true;
            for (size_t i = j; i < j + len; ++i) {
              next.assign(st, Scatters{});
              nextReached.assign(st, false);
              for (size_t p = 0; p < st; ++p) {
                if (!reached[p]) continue;
                for (const auto& [effect, c] : r.folded[i][p]) {
                  const auto to = static_cast<size_t>(effect.first);
                  next[to].Add(effect.second ? law[p].Times(0, c) : law[p].Times(c, 0));
                  nextReached[to] = true;
                }
              }
              law.swap(next);
              reached.swap(nextReached);
            }
            for (size_t p = 0; p < st; ++p)
              if (reached[p]) out[p0].emplace_back(static_cast<int>(p), law[p]);
          }
        }
    }
    // Hidden positions after the last reel only move the pending count,
    // which nothing reads after the face.
  }

  // restScatters_[pos][pending]: the law of the scatters the reels from
  // `pos` on show, from `pending` before them.
  void MakeRestScatters() {
    const size_t st = static_cast<size_t>(d_.states);
    for (size_t pos = 0; pos <= kNumReels; ++pos)
      for (size_t p0 = 0; p0 < st; ++p0) {
        std::vector<Scatters> law(st);
        law[p0] = Scatters::One(1.0);
        for (size_t r = pos; r < kNumReels; ++r) {
          const ReelSteps& reel = reels_[r];
          for (const DrawStep* h : reel.hidden) {
            std::vector<Scatters> next(st);
            for (size_t p = 0; p < st; ++p)
              for (size_t q = 0; q < st; ++q)
                if (const double c = h->hidden[p * st + q]; c > 0) next[q].Add(law[p].Times(c, 0));
            law.swap(next);
          }
          std::vector<Scatters> next(st);
          for (size_t p = 0; p < st; ++p)
            for (const auto& [after, l] : reel.stretch[0][kNumSlots - 1][p])
              next[static_cast<size_t>(after)].Add(law[p].Times(l));
          law.swap(next);
        }
        Scatters& out = restScatters_[pos][p0];
        for (const Scatters& l : law) out.Add(l);
      }
  }

  [[noreturn]] void Refuse(int position) const {
    throw ExactRefusal(fmt::format(
        "whether the {} active lines pay needs more than {} walk states by reel {} in counting order", q_.lines.size(),
        q_.stateLimit, position));
  }

  // byRow_[pos][row]: the extensions of reel pos + 1 that read that row of reel pos.
  std::array<std::array<std::vector<Extension>, kNumSlots>, kNumReels> byRow_;
  std::vector<DrawStep> steps_;
  std::vector<double> start_;
  std::array<ReelSteps, kNumReels> reels_;
  std::array<std::array<Scatters, kStatesLimit>, kNumReels + 1> restScatters_;
  std::array<std::array<bool, 256>, kNumReels + 1> sure_{};
};

}  // namespace

SpinLaw ComputeSpinLaw(const SpinLawQuery& q) {
  if (q.table.size() > kLawTableLimit)
    throw ExactRefusal(fmt::format("the law of a win is worked out for tables of at most {} entries, got {}",
                                   kLawTableLimit, q.table.size()));
  const DrawLaw d = MakeDrawLaw(q.table, q.wildIconID, q.geometry);
  LawWalker walker(q, d);
  return walker.Walk();
}

SpinHit ComputeSpinHit(const SpinLawQuery& q) {
  if (q.table.size() > kLawTableLimit)
    throw ExactRefusal(fmt::format("whether lines pay is worked out for tables of at most {} entries, got {}",
                                   kLawTableLimit, q.table.size()));
  const DrawLaw d = MakeDrawLaw(q.table, q.wildIconID, q.geometry);
  if (d.states > static_cast<int>(kStatesLimit))
    throw ExactRefusal(fmt::format("whether lines pay is worked out for wilds of at most {} pieces, got {}",
                                   kStatesLimit, d.states));
  HitWalker walker(q, d);
  return walker.Walk();
}

}  // namespace slots::rules
