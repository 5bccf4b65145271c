#pragma once
// Runs independent pieces of one computation on the machine's cores.
// Callers cut their work into a fixed number of parts and put the parts'
// results together in order afterwards, so the figures come out the same on
// any number of threads.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace slots::rules {

// Runs work(0) .. work(parts - 1), each once, on up to `threads` threads (0:
// as many as the machine has), the calling thread among them. The first
// exception a part throws is thrown here once every thread has stopped;
// parts not yet started by then are skipped.
template <class Work>
void RunParts(size_t parts, int threadsAsked, Work&& work) {
  const size_t cores = threadsAsked > 0 ? static_cast<size_t>(threadsAsked)
                                        : std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::min(parts, cores);
  if (threads <= 1) {
    for (size_t i = 0; i < parts; ++i) work(i);
    return;
  }
  std::atomic<size_t> taken{0};
  std::mutex failedLock;
  std::exception_ptr failed;
  auto loop = [&] {
    for (size_t i; (i = taken.fetch_add(1)) < parts;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failedLock);
        if (!failed) failed = std::current_exception();
        taken = parts;
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(loop);
  loop();
  for (std::thread& t : pool) t.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace slots::rules
