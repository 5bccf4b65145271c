#include "slot_engine/rules/draw_steps.hpp"

namespace slots::rules {

// The forward walk of the draws: every strip from its first position,
// reel 0 first, a reel's face from its bottom row up.
std::vector<DrawStep> ForwardSteps(const DrawLaw& d) {
  const int st = d.states;
  std::vector<std::vector<DrawBranch>> draw(static_cast<size_t>(st));
  for (int p = 0; p < st; ++p) {
    auto& b = draw[static_cast<size_t>(p)];
    if (p > 0) {
      b.push_back({d.wild.first + d.wild.count - p, p - 1, 1.0});
      continue;
    }
    for (size_t j = 0; j < d.outcome.size(); ++j) {
      const int k = d.outcome[j];
      const int after = (d.wild.count > 1 && k == d.wild.first) ? d.wild.count - 1 : 0;
      b.push_back({k, after, d.chance[j]});
    }
  }
  std::vector<DrawStep> steps;
  for (int r = 0; r < kNumReels; ++r) {
    DrawStep h;
    h.kind = DrawStep::Hidden;
    h.reel = r;
    h.hidden = d.faceStart[static_cast<size_t>(r)];
    steps.push_back(std::move(h));
    for (int i = 0; i < kNumSlots; ++i) {
      DrawStep c;
      c.kind = DrawStep::Cell;
      c.reel = r;
      c.row = kNumSlots - 1 - i;
      c.branches = draw;
      steps.push_back(std::move(c));
    }
  }
  return steps;
}

// The same draws read backwards (reel 4's top row first): each step's law
// reversed with the forward marginals of the pending count. Returns the
// steps and the law of the pending count the backward walk starts from.
std::vector<DrawStep> ReversedSteps(const DrawLaw& d, std::vector<double>& start) {
  const std::vector<DrawStep> fwd = ForwardSteps(d);
  const size_t st = static_cast<size_t>(d.states);
  // alpha[t]: law of the pending count before forward step t.
  std::vector<std::vector<double>> alpha(fwd.size() + 1, std::vector<double>(st, 0.0));
  alpha[0][0] = 1;
  for (size_t t = 0; t < fwd.size(); ++t) {
    auto& next = alpha[t + 1];
    for (size_t p = 0; p < st; ++p) {
      const double a = alpha[t][p];
      if (a == 0) continue;
      if (fwd[t].kind == DrawStep::Hidden) {
        for (size_t q = 0; q < st; ++q) next[q] += a * fwd[t].hidden[p * st + q];
      } else {
        for (const DrawBranch& b : fwd[t].branches[p]) next[static_cast<size_t>(b.pendingAfter)] += a * b.chance;
      }
    }
  }
  start = alpha.back();
  std::vector<DrawStep> rev;
  for (size_t t = fwd.size(); t-- > 0;) {
    const DrawStep& f = fwd[t];
    const auto& before = alpha[t];
    const auto& after = alpha[t + 1];
    DrawStep r;
    r.kind = f.kind;
    r.reel = f.reel;
    r.row = f.row;
    if (f.kind == DrawStep::Hidden) {
      r.hidden.assign(st * st, 0.0);
      for (size_t p = 0; p < st; ++p)
        for (size_t q = 0; q < st; ++q)
          if (after[q] > 0) r.hidden[q * st + p] = before[p] * f.hidden[p * st + q] / after[q];
    } else {
      r.branches.assign(st, {});
      for (size_t p = 0; p < st; ++p)
        for (const DrawBranch& b : f.branches[p]) {
          const auto q = static_cast<size_t>(b.pendingAfter);
          if (after[q] > 0 && before[p] > 0)
            r.branches[q].push_back({b.symbol, static_cast<int>(p), before[p] * b.chance / after[q]});
        }
    }
    rev.push_back(std::move(r));
  }
  return rev;
}


}  // namespace slots::rules
