#include "slot_engine/rules/spin_moments.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "slot_engine/rules/draw_law.hpp"
#include "slot_engine/rules/draw_steps.hpp"
#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/parts.hpp"

namespace slots::rules {
namespace {

// A run as the walks keep it, 16 bits: what it is in the top bits, a symbol
// or the index of the coins it paid below.
constexpr uint16_t kStart = 0x0000;
constexpr uint16_t kAlive = 0x1000;  // | id: counting for the symbol id
constexpr uint16_t kWilds = 0x2000;  // | d0: wilds only so far
constexpr uint16_t kPaid = 0x3000;   // | index into the distinct line values
constexpr uint16_t kKind = 0xF000;
constexpr uint16_t kLow = 0x0FFF;

// What a run pays, as the evaluation prices it.
struct Prices {
  std::vector<std::array<double, kNumReels + 1>> pay;  // [symbol][run length]
  std::vector<std::array<bool, kNumReels + 1>> future;  // [symbol][length]: some length from here on pays
  std::vector<double> values;                           // distinct line values; values[0] = 0
  std::vector<std::array<uint16_t, kNumReels + 1>> index;  // [symbol][length] into values
};

Prices MakePrices(std::span<const SymbolRule> table) {
  Prices p;
  p.values.push_back(0);
  p.pay.resize(table.size());
  p.future.resize(table.size());
  p.index.resize(table.size());
  for (size_t s = 0; s < table.size(); ++s) {
    const SymbolRule& r = table[s];
    auto& pay = p.pay[s];
    pay.fill(0);
    if (r.iconType == IconType::Normal || r.iconType == IconType::Wild) {
      pay[2] = r.xTwo > 0 ? static_cast<double>(r.xTwo) : 0.0;
      pay[3] = static_cast<double>(r.xThree);
      pay[4] = static_cast<double>(r.xFour);
      pay[5] = static_cast<double>(r.xFive);
    }
    bool any = false;
    for (int len = kNumReels; len >= 0; --len) {
      const auto l = static_cast<size_t>(len);
      any = any || pay[l] != 0;
      p.future[s][l] = any;
      const auto at = std::find(p.values.begin(), p.values.end(), pay[l]);
      p.index[s][l] = static_cast<uint16_t>(at - p.values.begin());
      if (at == p.values.end()) p.values.push_back(pay[l]);
    }
  }
  return p;
}

// The symbol classes with the relabelling of a pair of runs: to the first
// members of their classes, the first run first.
struct Symmetry : SymbolClasses {
  void Canonical(uint16_t& a, uint16_t& b) const {
    int fromA = -1, toA = -1;
    auto relabel = [&](uint16_t& run) {
      const uint16_t kind = run & kKind;
      const int sym = run & kLow;
      if (kind == kWilds) {
        run = static_cast<uint16_t>(kWilds | piece[static_cast<size_t>(sym)]);
        return;
      }
      if (kind != kAlive) return;
      const int c = classOf[static_cast<size_t>(sym)];
      if (c < 0) return;
      const auto& m = members[static_cast<size_t>(c)];
      int to = m[0];
      if (fromA >= 0) {
        // The second run: the first's label if it is the same symbol, else
        // the class's next member when both are in this class.
        if (sym == fromA) to = toA;
        else if (classOf[static_cast<size_t>(fromA)] == c) to = m[1];
      } else {
        fromA = sym;
        toA = to;
      }
      run = static_cast<uint16_t>(kAlive | to);
    };
    relabel(a);
    if (fromA < 0) fromA = -2;  // a is no counting run: b takes the first member
    relabel(b);
  }
};


// Laws over small integer keys, merged as they are added.
class Law {
 public:
  void Clear() {
    for (uint32_t at : used_) slots_[at] = kEmpty;
    used_.clear();
    keys_.clear();
    weights_.clear();
  }
  void Add(uint64_t key, double w) {
    if (keys_.size() * 2 >= slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const uint32_t at = slots_[i];
      if (at == kEmpty) {
        slots_[i] = static_cast<uint32_t>(keys_.size());
        used_.push_back(static_cast<uint32_t>(i));
        keys_.push_back(key);
        weights_.push_back(w);
        return;
      }
      if (keys_[at] == key) {
        weights_[at] += w;
        return;
      }
    }
  }
  size_t size() const { return keys_.size(); }
  uint64_t key(size_t i) const { return keys_[i]; }
  double weight(size_t i) const { return weights_[i]; }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static uint64_t Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
  }
  void Grow() {
    slots_.assign(std::max<size_t>(256, slots_.size() * 2), kEmpty);
    used_.clear();
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < keys_.size(); ++k)
      for (size_t i = Hash(keys_[k]) & mask;; i = (i + 1) & mask)
        if (slots_[i] == kEmpty) {
          slots_[i] = static_cast<uint32_t>(k);
          used_.push_back(static_cast<uint32_t>(i));
          break;
        }
  }
  std::vector<uint64_t> keys_;
  std::vector<double> weights_;
  std::vector<uint32_t> slots_;
  std::vector<uint32_t> used_;  // slots taken, for a quick clear
};

// Key of a walk's state: two runs, the scatters so far and the pending count.
constexpr uint64_t Key(uint16_t a, uint16_t b, int scatters, int pending) {
  return static_cast<uint64_t>(a) << 32 | static_cast<uint64_t>(b) << 16 | static_cast<uint64_t>(scatters) << 8 |
         static_cast<uint64_t>(pending);
}

class Walker {
 public:
  Walker(const SpinMomentQuery& q, const DrawLaw& d, std::vector<DrawStep> steps, std::vector<double> start)
      : q_(q), d_(d), steps_(std::move(steps)), start_(std::move(start)), prices_(MakePrices(q.table)),
        symmetry_{MakeSymbolClasses(q.table, d, prices_.pay)} {
    // Off the walked lines a cell only moves the pending count (and the
    // scatters): its draws are folded per pending count beforehand.
    const size_t st = static_cast<size_t>(d.states);
    folded_.resize(steps_.size());
    for (size_t t = 0; t < steps_.size(); ++t) {
      if (steps_[t].kind != DrawStep::Cell) continue;
      folded_[t].assign(st * st * 2, 0.0);
      for (size_t p = 0; p < st; ++p)
        for (const DrawBranch& b : steps_[t].branches[p]) {
          const bool scatter = q.table[static_cast<size_t>(b.symbol)].iconType == IconType::Scatter;
          folded_[t][(p * st + static_cast<size_t>(b.pendingAfter)) * 2 + (scatter ? 1 : 0)] += b.chance;
        }
    }
  }

  // The joint law of the two lines' values (a line index < 0: no line) and,
  // when asked, the scatter count: calls out(valueA, valueB, scatters, p).
  template <typename Out>
  void Walk(int lineA, int lineB, bool scatters, Out out) {
    const size_t st = static_cast<size_t>(d_.states);
    now_.Clear();
    for (size_t p = 0; p < st; ++p)
      if (start_[p] > 0) now_.Add(Key(kStart, kStart, 0, static_cast<int>(p)), start_[p]);
    const auto rowOf = [&](int line, int reel) {
      return line < 0 ? -1
                      : std::clamp(static_cast<int>(q_.lines[static_cast<size_t>(line)][static_cast<size_t>(reel)]), 0,
                                   kNumSlots - 1);
    };
    for (size_t t = 0; t < steps_.size(); ++t) {
      const DrawStep& step = steps_[t];
      next_.Clear();
      const bool onA = step.kind == DrawStep::Cell && rowOf(lineA, step.reel) == step.row;
      const bool onB = step.kind == DrawStep::Cell && rowOf(lineB, step.reel) == step.row;
      for (size_t i = 0; i < now_.size(); ++i) {
        const uint64_t k = now_.key(i);
        const double w = now_.weight(i);
        uint16_t a = static_cast<uint16_t>(k >> 32), b = static_cast<uint16_t>(k >> 16);
        const int n = static_cast<int>((k >> 8) & 0xFF);
        const auto p = static_cast<size_t>(k & 0xFF);
        if (step.kind == DrawStep::Hidden) {
          for (size_t to = 0; to < st; ++to)
            if (const double c = step.hidden[p * st + to]; c > 0) next_.Add(Key(a, b, n, static_cast<int>(to)), w * c);
          continue;
        }
        if (step.kind == DrawStep::ReelEnd) {
          next_.Add(Key(Close(a, step.position), Close(b, step.position), n, static_cast<int>(p)), w);
          continue;
        }
        // A settled run reads nothing more.
        const bool readA = onA && (a & kKind) != kPaid, readB = onB && (b & kKind) != kPaid;
        if (!readA && !readB) {
          const double* f = &folded_[t][p * st * 2];
          for (size_t to = 0; to < st; ++to) {
            if (f[to * 2] > 0) next_.Add(Key(a, b, n, static_cast<int>(to)), w * f[to * 2]);
            if (f[to * 2 + 1] > 0) next_.Add(Key(a, b, scatters ? n + 1 : n, static_cast<int>(to)), w * f[to * 2 + 1]);
          }
          continue;
        }
        // Draws with the same effect are summed before they are stored.
        merged_.clear();
        for (const DrawBranch& br : step.branches[p]) {
          const IconType type = q_.table[static_cast<size_t>(br.symbol)].iconType;
          uint16_t na = readA ? Read(a, br.symbol, type, step.position) : a;
          uint16_t nb = readB ? Read(b, br.symbol, type, step.position) : b;
          symmetry_.Canonical(na, nb);
          const int nn = scatters && type == IconType::Scatter ? n + 1 : n;
          const uint64_t key = Key(na, nb, nn, br.pendingAfter);
          bool found = false;
          for (auto& [k2, c] : merged_)
            if (k2 == key) {
              c += br.chance;
              found = true;
              break;
            }
          if (!found) merged_.emplace_back(key, br.chance);
        }
        for (const auto& [key, c] : merged_) next_.Add(key, w * c);
      }
      std::swap(now_, next_);
    }
    for (size_t i = 0; i < now_.size(); ++i) {
      const uint64_t k = now_.key(i);
      const auto a = static_cast<uint16_t>(k >> 32), b = static_cast<uint16_t>(k >> 16);
      out(Value(a), Value(b), static_cast<int>((k >> 8) & 0xFF), now_.weight(i));
    }
  }

 private:
  // The run after reading `symbol` at counting position `pos`.
  uint16_t Read(uint16_t run, int symbol, IconType type, int pos) const {
    const auto sym = static_cast<uint16_t>(symbol);
    switch (run & kKind) {
      case kStart:
        return type == IconType::Wild ? static_cast<uint16_t>(kWilds | sym)
               : type == IconType::Normal ? static_cast<uint16_t>(kAlive | sym)
                                          : kPaid;  // a bonus or scatter first never pays
      case kAlive:
        if (symbol == (run & kLow) || type == IconType::Wild) return run;
        return static_cast<uint16_t>(kPaid | prices_.index[run & kLow][static_cast<size_t>(pos)]);
      case kWilds:
        if (type == IconType::Wild) return run;
        if (type == IconType::Normal) return static_cast<uint16_t>(kAlive | sym);
        // A bonus or scatter after the wilds: the wild is judged for itself.
        return static_cast<uint16_t>(kPaid | prices_.index[run & kLow][static_cast<size_t>(pos)]);
      default:
        return run;
    }
  }
  // After the reel at counting position `pos`: runs that end there pay;
  // runs nothing can still make pay are settled at 0.
  uint16_t Close(uint16_t run, int pos) const {
    const uint16_t kind = run & kKind;
    if (kind != kAlive && kind != kWilds) return run;
    const size_t sym = run & kLow;
    if (pos == kNumReels - 1) return static_cast<uint16_t>(kPaid | prices_.index[sym][kNumReels]);
    if (kind == kAlive && !prices_.future[sym][static_cast<size_t>(pos + 1)]) return kPaid;
    return run;
  }
  double Value(uint16_t run) const { return (run & kKind) == kPaid ? prices_.values[run & kLow] : 0.0; }

  const SpinMomentQuery& q_;
  const DrawLaw& d_;
  std::vector<DrawStep> steps_;
  std::vector<double> start_;
  Prices prices_;
  Symmetry symmetry_;
  std::vector<std::vector<double>> folded_;  // per cell step: [(from * states + to) * 2 + scatter]
  Law now_, next_;
  std::vector<std::pair<uint64_t, double>> merged_;
};

}  // namespace

SpinMoments ComputeSpinMoments(const SpinMomentQuery& q) {
  if (q.table.size() > kLow)
    throw ExactRefusal(fmt::format("the spread of a spin is worked out for tables of at most {} entries, got {}",
                                   static_cast<int>(kLow), q.table.size()));
  const DrawLaw d = MakeDrawLaw(q.table, q.wildIconID, q.geometry);
  const bool fromLeft = q.order == PayoutOrder::fromLeft;
  std::vector<double> start(static_cast<size_t>(d.states), 0.0);
  std::vector<DrawStep> cells;
  if (fromLeft) {
    cells = ForwardSteps(d);
    start[0] = 1;
  } else {
    cells = ReversedSteps(d, start);
  }
  std::vector<DrawStep> steps;
  int seen = 0;
  for (DrawStep& s : cells) {
    const int reel = s.reel;
    const bool cell = s.kind == DrawStep::Cell;
    steps.push_back(std::move(s));
    if (cell && ++seen % kNumSlots == 0) {
      DrawStep e;
      e.kind = DrawStep::ReelEnd;
      e.reel = reel;
      steps.push_back(std::move(e));
    }
  }
  for (DrawStep& s : steps) s.position = fromLeft ? s.reel : kNumReels - 1 - s.reel;

  // One walk per line (with its scatters) and per pair of lines, spread over
  // the cores: each walk's share is kept apart and added up in line order.
  const int lines = static_cast<int>(q.lines.size());
  struct Share {
    double mean = 0, second = 0;
    std::array<double, kFaceCells + 1> byScatters{};
  };
  std::vector<std::pair<int, int>> walks;
  for (int a = 0; a < lines; ++a)
    for (int b = a; b < lines; ++b) walks.emplace_back(a, b == a ? -1 : b);
  std::vector<Share> shares(walks.size());
  const size_t parts = std::min<size_t>(walks.size(), 64);
  RunParts(parts, q.threads, [&](size_t part) {
    Walker walker(q, d, steps, start);
    for (size_t i = walks.size() * part / parts; i < walks.size() * (part + 1) / parts; ++i) {
      const auto [a, b] = walks[i];
      Share& s = shares[i];
      if (b < 0) {
        walker.Walk(a, -1, true, [&s](double va, double, int n, double p) {
          s.mean += p * va;
          s.second += p * va * va;
          s.byScatters[static_cast<size_t>(std::clamp(n, 0, kFaceCells))] += p * va;
        });
      } else {
        walker.Walk(a, b, false, [&s](double va, double vb, int, double p) { s.second += 2 * p * va * vb; });
      }
    }
  });
  SpinMoments m;
  for (const Share& s : shares) {
    m.mean += s.mean;
    m.second += s.second;
    for (size_t n = 0; n <= kFaceCells; ++n) m.byScatters[n] += s.byScatters[n];
  }
  return m;
}

}  // namespace slots::rules
