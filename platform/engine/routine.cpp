#include <algorithm>

#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/time.hpp"

namespace eng {

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  RoutineTask* task = parent.promise().task;
  Handle child = Release();
  child.promise().task = task;
  task->stack.push_back(child);
  return child;  // run the child now; the scheduler resumes the parent when it ends
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineTask* t = h.promise().task;
  t->wait = RoutineTask::WaitKind::Seconds;
  t->resumeAt = *t->now + seconds;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().task->wait = RoutineTask::WaitKind::Frame;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* t = h.promise().task;
  t->wait = RoutineTask::WaitKind::Until;
  t->until = std::move(predicate);
}

RoutineTask::~RoutineTask() {
  // Innermost first: a parent frame may own objects its child refers to.
  while (!stack.empty()) {
    stack.back().destroy();
    stack.pop_back();
  }
}

RoutineHandle RoutineScheduler::Start(ObjectId owner, Routine routine, std::string name) {
  if (!routine.valid()) return {};
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId_++;
  task->owner = owner;
  task->name = std::move(name);
  task->startFrame = frame_;
  task->now = &time_;
  Routine::Handle h = routine.Release();
  h.promise().task = task.get();
  task->stack.push_back(h);
  RoutineTask& ref = *task;
  tasks_.push_back(std::move(task));
  RoutineHandle handle{ref.id};
  Run(ref);  // `ref` stays valid: tasks are only freed by Compact, never during Run
  return handle;
}

void RoutineScheduler::Run(RoutineTask& t) {
  t.running = true;
  while (!t.stack.empty() && !t.cancelled) {
    t.wait = RoutineTask::WaitKind::None;
    t.until = nullptr;
    t.stack.back().resume();
    // Frames that ended (the top one, or a child that ran to its end
    // without waiting) are dropped; their parent then continues at once.
    bool ended = false;
    std::exception_ptr error;
    while (!t.stack.empty() && t.stack.back().done() && !error) {
      error = t.stack.back().promise().error;
      t.stack.back().destroy();
      t.stack.pop_back();
      ended = true;
    }
    if (error) {
      // The whole routine ends, its waiting parents with it.
      t.cancelled = true;
      Report(t, error);
      break;
    }
    if (!ended) break;  // suspended on a wait
  }
  t.running = false;
  if (t.cancelled || t.stack.empty()) {
    // Free the frames now; the task record itself goes at the next compaction.
    while (!t.stack.empty()) {
      t.stack.back().destroy();
      t.stack.pop_back();
    }
    t.cancelled = true;
  }
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Report(const RoutineTask& t, const std::exception_ptr& error) {
  std::string what = "an unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (report_) report_(t, what);
}

void RoutineScheduler::Pass(double time, uint64_t frame) {
  time_ = time;
  frame_ = frame;
  ++passDepth_;
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.cancelled || t.stack.empty() || t.startFrame == frame) continue;
    bool ready = false;
    switch (t.wait) {
      case RoutineTask::WaitKind::None:
      case RoutineTask::WaitKind::Frame:
        ready = true;
        break;
      case RoutineTask::WaitKind::Seconds:
        ready = TimeReached(time_, t.resumeAt);
        break;
      case RoutineTask::WaitKind::Until:
        ready = !t.until || t.until();
        break;
    }
    if (ready && !t.cancelled) Run(t);
  }
  --passDepth_;
  Compact();
}

void RoutineScheduler::Compact() {
  if (passDepth_ > 0) return;
  if (std::none_of(tasks_.begin(), tasks_.end(), [](auto& t) { return t->cancelled && !t->running; }))
    return;
  std::vector<std::unique_ptr<RoutineTask>> keep;
  keep.reserve(tasks_.size());
  std::vector<std::unique_ptr<RoutineTask>> drop;
  for (auto& t : tasks_) {
    if (t->cancelled && !t->running)
      drop.push_back(std::move(t));
    else
      keep.push_back(std::move(t));
  }
  tasks_ = std::move(keep);
  // Destroying frames can run destructors of locals; do it after the list is consistent.
  drop.clear();
}

static void Cancel(RoutineTask& t) {
  t.cancelled = true;
  if (!t.running) {
    while (!t.stack.empty()) {
      t.stack.back().destroy();
      t.stack.pop_back();
    }
  }
}

void RoutineScheduler::Stop(RoutineHandle h) {
  for (auto& t : tasks_)
    if (t->id == h.id) Cancel(*t);
  Compact();
}

void RoutineScheduler::StopNamed(ObjectId owner, std::string_view name) {
  for (auto& t : tasks_)
    if (t->owner == owner && t->name == name) Cancel(*t);
  Compact();
}

void RoutineScheduler::StopAll(ObjectId owner) {
  for (auto& t : tasks_)
    if (t->owner == owner) Cancel(*t);
  Compact();
}

void RoutineScheduler::StopEverything() {
  for (auto& t : tasks_) Cancel(*t);
  Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  for (auto& t : tasks_)
    if (t->id == h.id) return !t->cancelled && !t->stack.empty();
  return false;
}

size_t RoutineScheduler::CountFor(ObjectId owner) const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [&](auto& t) {
    return t->owner == owner && !t->cancelled && !t->stack.empty();
  }));
}

size_t RoutineScheduler::size() const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(),
                                           [](auto& t) { return !t->cancelled && !t->stack.empty(); }));
}

}  // namespace eng
