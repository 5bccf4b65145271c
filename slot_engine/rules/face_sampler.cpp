#include "slot_engine/rules/face_sampler.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace slots::rules {

FaceSampler::FaceSampler(std::span<const SymbolRule> table, int wildIconID,
                         const StripGeometry& g)
    : table_(table.begin(), table.end()),
      wild_(FindWildRange(table, wildIconID)),
      tableSize_(static_cast<int>(table.size())) {
  if (table.size() <= static_cast<size_t>(FaceSummary::kDirectLabels)) {
    for (const SymbolRule& s : table) {
      const auto t = static_cast<uint32_t>(s.iconType);
      if (t > 3) {
        typeBit_.clear();
        break;
      }
      constexpr uint64_t kTypeBit[4] = {0, uint64_t{1} << kFaceCells, uint64_t{1} << (2 * kFaceCells), 1};
      typeBit_.push_back(kTypeBit[t]);
    }
  }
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
    if (total_ <= 0xFFFFFFFFull) {
      const uint32_t n = static_cast<uint32_t>(total_);
      threshold32_ = (0u - n) % n;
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
  // The common machine: small weights, a multi-piece wild, strips longer than
  // two faces. Short strips and single wilds take the general path.
  fast_ = total_ > 0 && total_ <= 0xFFFFFFFFull && wild_.count > 1;
  for (int r = 0; r < kNumReels; ++r) fast_ = fast_ && StripLength(g, r) - kNumSlots >= kNumSlots;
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
    // The same cuts for a 53-bit integer x read as u = x * 2^-53: u >= c
    // exactly when x >= ceil(c * 2^53) (scaling by a power of two is exact).
    auto& cut = stateCut_[static_cast<size_t>(r)];
    cut.resize(cdf.size());
    for (size_t i = 0; i < cdf.size(); ++i) {
      const double scaled = std::ceil(cdf[i] * 0x1.0p53);
      cut[i] = scaled >= 0 && scaled <= 0x1.0p54 ? static_cast<uint64_t>(scaled) : uint64_t{1} << 54;
    }
    firstCut_[static_cast<size_t>(r)] = uint64_t{1} << 54;
    for (size_t s0 = 0; s0 < m; ++s0) firstCut_[static_cast<size_t>(r)] = std::min(firstCut_[static_cast<size_t>(r)], cut[s0 * m]);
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

// Uniform in [0, n) from a 32-bit word, 0 < n < 2^32, without bias (Lemire's
// method; `threshold` is 2^32 mod n). A rejected word is replaced by fresh
// bits from the generator.
inline uint32_t Below32(uint32_t word, uint32_t n, uint32_t threshold, eng::Random& rng) {
  uint64_t m = static_cast<uint64_t>(word) * n;
  while (static_cast<uint32_t>(m) < threshold) m = static_cast<uint64_t>(static_cast<uint32_t>(rng.NextU64())) * n;
  return static_cast<uint32_t>(m >> 32);
}

}  // namespace

template <typename Source>
inline int FaceSampler::DrawWith(Source& source) const {
  const uint64_t u = source.Below(total_);
  return OutcomeOf(u);
}

inline int FaceSampler::OutcomeOf(uint64_t u) const {
  const int32_t direct = guideSymbol_[static_cast<size_t>(u >> guideShift_)];
  if (direct >= 0) return direct;
  size_t j = guide_[static_cast<size_t>(u >> guideShift_)];
  while (cumEnd_[j] <= u) ++j;
  return outcome_[j];
}

void FaceSampler::Sample(eng::Random& random, std::span<const int> prevFaceIcons,
                         Face& out) const {
  if (fast_) {
    SampleFast<false>(random, out, nullptr);
  } else {
    eng::Random rng = random;
    Face face;
    SampleAny(rng, prevFaceIcons, face);
    out = face;
    random = rng;
  }
}

void FaceSampler::Sample(eng::Random& random, std::span<const int> prevFaceIcons, Face& out,
                         FaceSummary& summary) const {
  if (fast_ && !typeBit_.empty()) {
    SampleFast<true>(random, out, &summary);
  } else {
    Sample(random, prevFaceIcons, out);
    SummarizeFace(out, table_, summary);
  }
}

inline int FaceSampler::CarriedState(size_t reel, int pending, uint64_t bits) const {
  // The state at L - 4 is the number of cuts at or below the 53-bit draw:
  // the same test as u >= cdf[s] on u = bits * 2^-53. Below every start
  // state's first cut it is 0 whatever the previous reel handed on, which is
  // the common case and needs no wait for that reel.
  const uint64_t x = bits >> 11;
  if (x < firstCut_[reel]) [[likely]]
    return 0;
  const size_t m = static_cast<size_t>(states_);
  const uint64_t* cut = &stateCut_[reel][static_cast<size_t>(pending) * m];
  int s = 0;
  while (x >= cut[s]) ++s;
  return s;
}

template <bool kSummarize>
void FaceSampler::SampleFast(eng::Random& random, Face& out, FaceSummary* summary) const {
  // Locals throughout: the generator's state and the tables' fields stay in
  // registers. The face and its summary are written straight to the caller's
  // objects, a reel's labels as one word.
  eng::Random rng = random;
  uint64_t types = 0;  // typeBit_ of each cell's symbol, shifted to the cell
  const uint64_t* const typeBit = typeBit_.data();
  const uint32_t total = static_cast<uint32_t>(total_);
  const uint32_t threshold = threshold32_;
  const int32_t* const guideSymbol = guideSymbol_.data();
  const int shift = guideShift_;
  const int wildFirst = wild_.first, lastPiece = wild_.first + wild_.count;
  const int morePieces = wild_.count - 1;
  int pending = 0;
  for (int r = 0; r < kNumReels; ++r) {
    pending = CarriedState(static_cast<size_t>(r), pending, rng.NextU64());
    // The reel's (at most) four draws: two 64-bit outputs give four 32-bit
    // words, taken whether or not a wild's pieces fill the cells.
    const uint64_t w01 = rng.NextU64(), w23 = rng.NextU64();
    const uint32_t words[kNumSlots] = {static_cast<uint32_t>(w01), static_cast<uint32_t>(w01 >> 32),
                                       static_cast<uint32_t>(w23), static_cast<uint32_t>(w23 >> 32)};
    uint32_t reelLabels = 0;  // byte per row
    uint64_t reelTypes = 0;   // typeBit_ shifted by the row
#pragma GCC unroll 4
    for (int i = 0; i < kNumSlots; ++i) {
      // The draw as Lemire's method reads the word; a rejected word or a
      // guide bucket straddling two outcomes (both rare) takes the full
      // draw. Pieces and draws are then chosen without branches.
      const uint64_t product = static_cast<uint64_t>(words[i]) * total;
      int drawn = guideSymbol[static_cast<uint32_t>(product >> 32) >> shift];
      const bool piece = pending > 0;
      if (!piece && (static_cast<uint32_t>(product) < threshold || drawn < 0)) [[unlikely]]
        drawn = OutcomeOf(Below32(words[i], total, threshold, rng));
      const int k = piece ? lastPiece - pending : drawn;
      pending = piece ? pending - 1 : (drawn == wildFirst ? morePieces : 0);
      const int row = kNumSlots - 1 - i;
      if constexpr (kSummarize) {
        reelLabels |= static_cast<uint32_t>(k) << (8 * row);
        reelTypes |= typeBit[k] << row;
      } else {
        out[static_cast<size_t>(FaceIndex(r, row))] = k;
      }
    }
    if constexpr (kSummarize) {
      // Symbols are their own labels here (at most kDirectLabels of them):
      // the reel's four face entries are its label bytes widened.
      uint8_t* const labels = summary->label.data() + FaceIndex(r, 0);
      int* const column = out.data() + FaceIndex(r, 0);
#if defined(__SSE2__)
      const __m128i zero = _mm_setzero_si128();
      const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(reelLabels));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(column),
                       _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
      std::memcpy(labels, &reelLabels, sizeof reelLabels);
#else
      for (int row = 0; row < kNumSlots; ++row) {
        labels[row] = static_cast<uint8_t>(reelLabels >> (8 * row));
        column[row] = labels[row];
      }
#endif
      types |= reelTypes << FaceIndex(r, 0);
    }
  }
  random = rng;
  if constexpr (kSummarize) {
    constexpr uint32_t kCells = (1u << kFaceCells) - 1;
    std::fill(summary->label.begin() + kFaceCells, summary->label.end(), FaceSummary::kPadding);
    summary->wildMask = static_cast<uint32_t>(types) & kCells;
    summary->bonusMask = static_cast<uint32_t>(types >> kFaceCells) & kCells;
    summary->scatterMask = static_cast<uint32_t>(types >> (2 * kFaceCells)) & kCells;
    summary->normalMask = ~(summary->wildMask | summary->bonusMask | summary->scatterMask) & kCells;
  }
}

// Every other table and geometry: huge weight totals, no wild, strips short
// enough to show part of the previous face.
void FaceSampler::SampleAny(eng::Random& rng, std::span<const int> prevFaceIcons, Face& face) const {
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
        k = DrawWith(rng);
        if (wild_.count > 0 && k == wild_.first) pending = wild_.count - 1;
      }
      if (p < kNumSlots) k = StripPositionSymbol(r, p, true, prevFaceIcons, k);
      face[static_cast<size_t>(FaceIndex(r, len - 1 - p))] = k;
    }
  }
}

}  // namespace slots::rules
