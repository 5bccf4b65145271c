#pragma once
// Progress of a long simulation on stderr: a live bar redrawn in place on a
// terminal (percent, rate, the running return with its interval, time left),
// plain lines every 5 % when stderr is a file or a pipe.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace slots {

class SimReport;

class SimProgress {
 public:
  // `total` paid spins; `live` forces the bar (true) or plain lines (false);
  // by default it follows whether `out` is a terminal.
  SimProgress(std::FILE* out, uint64_t total, std::string prefix = "simulate");
  void SetLive(bool live) { live_ = live; }
  bool live() const { return live_; }

  // `done` paid spins so far; `running` the figures so far (may be null).
  // Draws at most every 0.1 s (bar) or at each 5 % step (lines).
  void Update(uint64_t done, const SimReport* running);
  // Ends the bar's line; the plain lines need nothing.
  void Finish();

  // One line of the figures (no newline), for tests.
  std::string Line(uint64_t done, const SimReport* running, double seconds) const;

 private:
  std::FILE* out_;
  uint64_t total_;
  std::string prefix_;
  bool live_ = false;
  bool drawn_ = false;
  uint64_t nextStep_ = 1;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace slots
