#pragma once
// Draws the face a full strip build would show without building the strips.
//
// A strip's face is its top 4 positions; everything below them only matters
// through the wild pieces still pending when the face starts. That pending
// count is a small Markov chain (0 -> n-1 when a wild is drawn, s -> s-1 while
// pieces are placed), so its distribution at position L(r) - 4 given the
// count carried in from the previous reel is computed once per table and
// sampled per spin; the face positions themselves are then drawn one by one
// with the draw's exact distribution (weight of entry k = the number of unit
// floats its acceptance test passes). Positions 0-3 still show the previous
// face, so short strips overlapping the face stay exact too.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/random.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/reel_strips.hpp"
#include "slot_engine/rules/slot_types.hpp"
#include "slot_engine/rules/symbol_draw.hpp"

namespace slots::rules {

class FaceSampler {
 public:
  FaceSampler(std::span<const SymbolRule> table, int wildIconID, const StripGeometry& g);

  // The face of the next build after the first one (previous face at 0-3).
  // `out` may be the previous face itself.
  void Sample(eng::Random& random, std::span<const int> prevFaceIcons, Face& out) const;
  // The same face and draws, also summarized for the evaluation as each
  // symbol is picked (what SummarizeFace on the sampler's table gives).
  void Sample(eng::Random& random, std::span<const int> prevFaceIcons, Face& out, FaceSummary& summary) const;

  // Probability that one draw yields symbol k (the wild's pieces count as its first entry).
  double DrawProbability(int k) const;

 private:
  template <typename Source>
  int DrawWith(Source& source) const;
  int OutcomeOf(uint64_t u) const;  // outcome of a uniform u in [0, total_)
  void SampleAny(eng::Random& rng, std::span<const int> prevFaceIcons, Face& face) const;
  int CarriedState(size_t reel, int pending, uint64_t bits) const;
  template <bool kSummarize>
  void SampleFast(eng::Random& random, Face& out, FaceSummary* summary) const;

  bool fast_ = false;
  std::vector<SymbolRule> table_;
  // Per symbol, its cell-type bit for a summary word (wild bit 0, bonus bit
  // 20, scatter bit 40, plain none); empty when the table's symbols cannot
  // all be their own labels or a type is out of range.
  std::vector<uint64_t> typeBit_;

  WildRange wild_;
  int tableSize_ = 0;
  uint64_t total_ = 0;
  uint32_t threshold32_ = 0;       // 2^32 mod total_ when total_ fits 32 bits
  std::vector<uint64_t> cumEnd_;   // cumulative weight end per outcome
  std::vector<int> outcome_;       // symbol of each outcome
  std::vector<uint32_t> guide_;    // first outcome for each (u >> guideShift_)
  std::vector<int32_t> guideSymbol_;  // the outcome of a bucket, or -1 when it straddles two
  int guideShift_ = 0;
  int states_ = 1;                 // pending-piece states 0 .. states_-1
  std::array<int, kNumReels> length_{};
  // Per reel, per start state: cumulative distribution of the state at L - 4.
  std::array<std::vector<double>, kNumReels> stateCdf_;
  // The same as integer cuts for the 53 high bits of a draw.
  std::array<std::vector<uint64_t>, kNumReels> stateCut_;
  std::array<uint64_t, kNumReels> firstCut_{};  // the lowest first cut of any start state
};

}  // namespace slots::rules
