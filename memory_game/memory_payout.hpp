#pragma once
// What the memory game pays a trip on average, for the simulator.
//
// Cards never turn back, so a turn tells the player nothing about the cards
// still face down: whatever order they are turned in, the pictures come up
// in the deal's uniformly random order. The prize is the value of the picture
// whose third copy comes up first, and by symmetry every picture is that one
// with probability 1 / P. The payout is then exact: the mean of the values,
// with their spread.
#include <cstdint>
#include <string>
#include <vector>

namespace slots::memory {

struct MemoryPayout {
  double mean = 0;    // coins per trip
  double spread = 0;  // standard deviation of one trip's coins
  std::string method;
};

// The expected payout of one game over a picture set's coin values (empty: 0).
MemoryPayout MemoryGameExpectedPayout(const std::vector<int32_t>& values);

// The coin values the scene file ships: the `value` list of its Shuffle.
// Throws eng::ContentError naming the file when it has none or cannot be read.
std::vector<int32_t> MemoryGameShippedValues(const std::string& sceneFile);

}  // namespace slots::memory
