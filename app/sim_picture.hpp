#pragma once
// The picture of a simulation run (`slots simulate --report FILE.svg|.png`):
// the running return with its 95 % band against the exact return, and the
// share of spins in each win-size band.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_report.hpp"

namespace slots {

struct RunPoint {
  uint64_t paidSpins = 0;
  double rtp = 0, halfWidth = 0;  // percent
};

struct SimPicture {
  std::string title;
  std::vector<RunPoint> curve;   // cumulative, in paid-spin order
  std::optional<double> exactRtp;  // percent; empty when the machine has no exact figure
  std::string exactNote;         // why there is none
  SimReport report;              // the whole run
};

std::string SimPictureSvg(const SimPicture& p);

// Writes FILE.svg as text or FILE.png rasterised from it. Throws
// eng::ContentError naming the file for another ending or a failed write.
void WriteSimPicture(const SimPicture& p, const std::string& path);

}  // namespace slots
