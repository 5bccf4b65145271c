#include "slot_engine/rules/face_sampler.hpp"

#include <algorithm>

namespace slots::rules {

FaceSampler::FaceSampler(std::span<const SymbolRule> table, int wildIconID,
                         const StripGeometry& g)
    : wild_(FindWildRange(table, wildIconID)), tableSize_(static_cast<int>(table.size())) {
  // Outcome weights of one draw.
  std::vector<uint64_t> weight(table.size(), 0);
  for (int k = 0; k + 1 < tableSize_; ++k) {
    const uint64_t c = AcceptedSteps(DrawDivisor(table, wild_, k));
    weight[static_cast<size_t>(wild_.Contains(k) ? wild_.first : k)] += c;
  }
  for (size_t k = 0; k < weight.size(); ++k) {
    if (weight[k] == 0) continue;
    total_ += weight[k];
    cumEnd_.push_back(total_);
    outcome_.push_back(static_cast<int>(k));
  }
  if (total_ > 0) {
    while ((total_ >> guideShift_) > 4095) ++guideShift_;
    const uint64_t slots = (total_ >> guideShift_) + 1;
    guide_.resize(static_cast<size_t>(slots));
    size_t j = 0;
    for (uint64_t i = 0; i < slots; ++i) {
      const uint64_t start = i << guideShift_;
      while (j + 1 < cumEnd_.size() && cumEnd_[j] <= start) ++j;
      guide_[static_cast<size_t>(i)] = static_cast<uint32_t>(j);
    }
    // Buckets lying wholly inside one outcome answer without a search.
    guideSymbol_.assign(static_cast<size_t>(slots), -1);
    for (uint64_t i = 0; i < slots; ++i) {
      const size_t j = guide_[static_cast<size_t>(i)];
      const uint64_t last = ((i + 1) << guideShift_) - 1;
      if (cumEnd_[j] > last) guideSymbol_[static_cast<size_t>(i)] = outcome_[j];
    }
  }

  states_ = std::max(wild_.count, 1);
  const double pw = (total_ > 0 && wild_.count > 0)
                        ? static_cast<double>(weight[static_cast<size_t>(wild_.first)]) /
                              static_cast<double>(total_)
                        : 0.0;
  const size_t m = static_cast<size_t>(states_);
  for (int r = 0; r < kNumReels; ++r) {
    length_[static_cast<size_t>(r)] = StripLength(g, r);
    const int steps = length_[static_cast<size_t>(r)] - kNumSlots;
    auto& cdf = stateCdf_[static_cast<size_t>(r)];
    cdf.assign(m * m, 0.0);
    for (size_t s0 = 0; s0 < m; ++s0) {
      std::vector<double> p(m, 0.0), next(m);
      p[s0] = 1.0;
      for (int t = 0; t < steps; ++t) {
        std::fill(next.begin(), next.end(), 0.0);
        for (size_t s = 0; s < m; ++s) {
          if (s > 0) {
            next[s - 1] += p[s];
          } else if (m > 1) {
            next[m - 1] += p[0] * pw;
            next[0] += p[0] * (1 - pw);
          } else {
            next[0] += p[0];
          }
        }
        p.swap(next);
      }
      double acc = 0;
      for (size_t s = 0; s < m; ++s) cdf[s0 * m + s] = (acc += p[s]);
      cdf[s0 * m + m - 1] = 2.0;  // the last state takes every rounding remainder
    }
  }
}

double FaceSampler::DrawProbability(int k) const {
  for (size_t i = 0; i < outcome_.size(); ++i)
    if (outcome_[i] == k) {
      const uint64_t lo = i == 0 ? 0 : cumEnd_[i - 1];
      return static_cast<double>(cumEnd_[i] - lo) / static_cast<double>(total_);
    }
  return 0.0;
}

namespace {

// 32-bit halves of the generator's 64-bit outputs, so one output serves two
// draws. Lives on the stack of one Sample call.
struct Bits {
  eng::Random& rng;
  uint64_t spare = 0;
  bool hasSpare = false;
  uint32_t Next32() {
    if (hasSpare) {
      hasSpare = false;
      return static_cast<uint32_t>(spare >> 32);
    }
    spare = rng.NextU64();
    hasSpare = true;
    return static_cast<uint32_t>(spare);
  }
  // Uniform in [0, n), 0 < n < 2^32, without bias (Lemire's method).
  uint32_t Below(uint32_t n) {
    uint64_t m = static_cast<uint64_t>(Next32()) * n;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
      const uint32_t threshold = (0u - n) % n;
      while (low < threshold) {
        m = static_cast<uint64_t>(Next32()) * n;
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<uint32_t>(m >> 32);
  }
};

}  // namespace

template <typename Source>
inline int FaceSampler::DrawWith(Source& source) const {
  const uint64_t u = source.Below(static_cast<decltype(source.Below(0))>(total_));
  const int32_t direct = guideSymbol_[static_cast<size_t>(u >> guideShift_)];
  if (direct >= 0) return direct;
  size_t j = guide_[static_cast<size_t>(u >> guideShift_)];
  while (cumEnd_[j] <= u) ++j;
  return outcome_[j];
}

void FaceSampler::Sample(eng::Random& random, std::span<const int> prevFaceIcons,
                         Face& out) const {
  // A local copy lets the generator's state live in registers for the loop.
  eng::Random rng = random;
  Bits bits{rng};
  const bool small = total_ <= 0xFFFFFFFFull;
  const size_t m = static_cast<size_t>(states_);
  int pending = 0;
  for (int r = 0; r < kNumReels; ++r) {
    const int len = length_[static_cast<size_t>(r)];
    if (m > 1) {
      const double* cdf = &stateCdf_[static_cast<size_t>(r)][static_cast<size_t>(pending) * m];
      const double u = static_cast<double>(rng.NextU64() >> 11) * 0x1.0p-53;
      int s = 0;
      while (u >= cdf[s]) ++s;
      pending = s;
    }
    for (int p = len - kNumSlots; p < len; ++p) {
      int k = 0;
      if (pending > 0) {
        k = wild_.first + wild_.count - pending;
        --pending;
      } else if (total_ > 0) {
        k = small ? DrawWith(bits) : DrawWith(rng);
        if (wild_.count > 0 && k == wild_.first) pending = wild_.count - 1;
      }
      if (p < kNumSlots) k = StripPositionSymbol(r, p, true, prevFaceIcons, k);
      out[static_cast<size_t>(FaceIndex(r, len - 1 - p))] = k;
    }
  }
  random = rng;
}

}  // namespace slots::rules
