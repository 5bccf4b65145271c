#pragma once
// Runs the routines of all behaviours. One task per started routine; a task
// holds a stack of coroutine frames (a routine awaiting a routine).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

namespace eng {

struct RoutineTask {
  enum class WaitKind { None, Seconds, Frame, Until };

  uint64_t id = 0;
  ObjectId owner{};
  std::string name;
  std::vector<Routine::Handle> stack;
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;
  std::function<bool()> until;
  uint64_t startFrame = 0;
  bool running = false;    // inside resume(): its frames must not be destroyed now
  bool cancelled = false;  // stopped; destroyed as soon as it is not running
  // Time and frame of the scheduler, read by the awaitables.
  const double* now = nullptr;

  RoutineTask() = default;
  RoutineTask(const RoutineTask&) = delete;
  RoutineTask& operator=(const RoutineTask&) = delete;
  ~RoutineTask();
  bool finished() const { return stack.empty(); }
};

class RoutineScheduler {
 public:
  RoutineHandle Start(ObjectId owner, Routine routine, std::string name);
  void Stop(RoutineHandle h);
  void StopNamed(ObjectId owner, std::string_view name);
  void StopAll(ObjectId owner);
  void StopEverything();
  bool IsRunning(RoutineHandle h) const;
  size_t CountFor(ObjectId owner) const;
  size_t size() const;

  // Resumes every task whose wait is over, in start order. Tasks started
  // during the pass wait for the next one.
  void Pass(double time, uint64_t frame);
  // Told of each routine ended by an exception (the engine logs it).
  using ErrorReport = std::function<void(const RoutineTask& task, const std::string& what)>;
  void SetErrorReport(ErrorReport report) { report_ = std::move(report); }
  void SetClock(double time, uint64_t frame) {
    time_ = time;
    frame_ = frame;
  }

 private:
  void Run(RoutineTask& t);
  void Report(const RoutineTask& t, const std::exception_ptr& error);
  void Compact();
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  uint64_t nextId_ = 1;
  double time_ = 0;
  uint64_t frame_ = 0;
  int passDepth_ = 0;
  ErrorReport report_;
};

}  // namespace eng
