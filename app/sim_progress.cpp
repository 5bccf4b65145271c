/*
 * Reports how far a long run has got, in a form fixed at construction: a bar redrawn in place on a
 * terminal, or separate lines at twentieths of the total elsewhere. Update decides whether output
 * is due and Line builds the text. Finish ends the bar's line, so it belongs after the last
 * Update. A null stream silences everything.
 */
#include "app/sim_progress.hpp"

#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/sim_report.hpp"

namespace slots {

SimProgress::SimProgress(std::FILE* out, uint64_t total, std::string prefix)
    : out_(out), total_(std::max<uint64_t>(total, 1)), prefix_(std::move(prefix)),
      live_(out != nullptr && isatty(fileno(out)) != 0), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

std::string SimProgress::Line(uint64_t done, const SimReport* r, double secs) const {
  // The cap holds when done passes the total; otherwise the count of dots below would go negative
  // and turn huge as a size_t.
  const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total_));
  const double rate = secs > 0 ? static_cast<double>(done) / secs : 0.0;
  std::string line;
  if (live_) {
    constexpr int kWidth = 24;
    const int filled = static_cast<int>(share * kWidth);
    line = fmt::format("{} [{}{}] {:5.1f} %", prefix_, std::string(static_cast<size_t>(filled), '#'),
                       std::string(static_cast<size_t>(kWidth - filled), '.'), 100 * share);
  } else {
    line = fmt::format("{}: {:3d} % ({} of {} paid spins", prefix_, static_cast<int>(100 * share), done, total_);
  }
  line += live_ ? fmt::format("  {:.2f} M spins/s", rate / 1e6) : fmt::format(", {:.0f} spins/s", rate);
  if (r && r->totalStaked > 0)
    line += fmt::format("{}RTP {:.3f} % +- {:.3f}", live_ ? "  " : ", ", r->Rtp(), r->RtpHalfWidth());
  if (rate > 0 && done < total_) {
    // Assumes the average rate so far continues: 150 s left prints as 2:30, and minutes run past
    // 59.
    const auto left = static_cast<uint64_t>(static_cast<double>(total_ - done) / rate);
    line += fmt::format("{}{}:{:02d} left", live_ ? "  " : ", ", left / 60, left % 60);
  }
  if (!live_) line += ")";
  return line;
}

void SimProgress::Update(uint64_t done, const SimReport* r) {
  if (!out_) return;
  const auto now = std::chrono::steady_clock::now();
  const double secs = std::chrono::duration<double>(now - start_).count();
  if (live_) {
    // The first draw is immediate, later ones at least 100 ms apart.
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    // \r and clear to the end of the line: the bar is redrawn in place.
    fmt::print(out_, "\r{}\x1b[K", Line(done, r, secs));
    std::fflush(out_);
    drawn_ = true;
    return;
  }
  // With a total of 1000 and nextStep_ at 3, nothing prints until done reaches 150. The loop after
  // the print skips every step already passed, so a big jump gives one line.
  if (done * 20 < nextStep_ * total_ || done >= total_) return;
  fmt::print(out_, "{}\n", Line(done, r, secs));
  while (done * 20 >= nextStep_ * total_) ++nextStep_;
}

void SimProgress::Finish() {
  if (out_ && live_ && drawn_) {
    fmt::print(out_, "\n");
    std::fflush(out_);
  }
  // A second Finish then prints nothing.
  drawn_ = false;
}

}  // namespace slots
