#pragma once
// The engine's services: one object per type, added by whoever runs the game
// (physics worlds, a network pump, stores), found by type, and called in the
// frame phases they take part in. The engine class grows no member per
// service.
//
//   struct World : eng::FixedStepService { void FixedStep(eng::Engine&, float) override; };
//   engine.services().Add<World>();
//   engine.services().Find<World>();   // null when none was added
//
// Hooks run in the order the services were added. A service added during a
// frame takes part from the next phase on; one removed is kept alive until
// the frame is over, so a hook that removes its own service returns safely.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace eng {

class Engine;
class Component;

class EngineService {
 public:
  virtual ~EngineService() = default;

  // --- frame phases (see Engine::Step) ----------------------------------------
  // After the update pass, before routines resume: hand finished work (replies,
  // loads) to the routines waiting for it, so they see it this frame.
  virtual void BeforeRoutines(Engine& /*engine*/) {}
  // The physics phase, with the frame's step.
  virtual void Physics(Engine& /*engine*/, float /*dt*/) {}
  // After deferred destroys and any scene load.
  virtual void EndOfFrame(Engine& /*engine*/) {}

  // --- components other than behaviours ---------------------------------------
  // Attached to an object (its object may be inactive), about to be destroyed
  // (alone or with its object; also at a scene change), and its object's
  // activity in the hierarchy changing. A body or a sound joins and leaves its
  // world here.
  virtual void ComponentAttached(Component& /*c*/) {}
  virtual void ComponentDetached(Component& /*c*/) {}
  virtual void ComponentActiveChanged(Component& /*c*/, bool /*active*/) {}
};

// A service stepped at a fixed rate in the physics phase: however long the
// frames, FixedStep runs once per `step()` of game time gone (several times in
// a long frame, not at all in a short one), carrying the remainder over.
class FixedStepService : public EngineService {
 public:
  explicit FixedStepService(float step = 1.0f / 60.0f) : step_(step > 0 ? step : 1.0f / 60.0f) {}
  virtual void FixedStep(Engine& engine, float step) = 0;
  void Physics(Engine& engine, float dt) final;
  float step() const { return step_; }
  // Steps a single frame may run at most; time beyond that is dropped so a
  // stall does not snowball.
  int maxStepsPerFrame = 8;

 private:
  float step_;
  double carried_ = 0;
};

class EngineServices {
 public:
  // Adds (or replaces) the service of type T, built from the arguments.
  template <typename T, typename... Args>
  T& Add(Args&&... args) {
    return Put<T>(std::make_shared<T>(std::forward<Args>(args)...));
  }
  // Adds (or replaces) the service of type T from an object made elsewhere.
  template <typename T>
  T& Put(std::shared_ptr<T> service) {
    if (!service) throw std::invalid_argument(std::string("EngineServices: no ") + typeid(T).name() + " given");
    T& ref = *service;
    EngineService* hooks = nullptr;
    if constexpr (std::is_base_of_v<EngineService, T>) hooks = &ref;
    Entry entry{std::type_index(typeid(T)), std::shared_ptr<void>(service, &ref), hooks};
    for (Entry& e : entries_)
      if (e.type == entry.type) {
        retired_.push_back(std::move(e.holder));
        e = std::move(entry);
        return ref;
      }
    entries_.push_back(std::move(entry));
    return ref;
  }
  // The service of type T (exactly that type, as added), or null.
  template <typename T>
  T* Find() const {
    for (const Entry& e : entries_)
      if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.holder.get());
    return nullptr;
  }
  // The service of type T; throws std::logic_error naming it when there is none.
  template <typename T>
  T& Get() const {
    if (T* t = Find<T>()) return *t;
    throw std::logic_error(std::string("no engine service of type ") + typeid(T).name());
  }
  template <typename T>
  bool Remove() {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->type == std::type_index(typeid(T))) {
        retired_.push_back(std::move(it->holder));
        entries_.erase(it);
        return true;
      }
    return false;
  }
  size_t size() const { return entries_.size(); }

  // Calls f(EngineService&) for every service with hooks, in the order added.
  // Services added meanwhile wait for the next call; ones removed meanwhile
  // are skipped (and stay alive until ReleaseRetired).
  template <typename F>
  void ForEachHook(F&& f) {
    if (entries_.empty()) return;
    std::vector<std::pair<std::shared_ptr<void>, EngineService*>> now;
    now.reserve(entries_.size());
    for (const Entry& e : entries_)
      if (e.hooks) now.emplace_back(e.holder, e.hooks);
    for (auto& [holder, hooks] : now)
      if (Registered(holder)) f(*hooks);
  }
  // Frees services removed or replaced (the engine calls it between frames).
  void ReleaseRetired() { retired_.clear(); }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> holder;
    EngineService* hooks;
  };
  bool Registered(const std::shared_ptr<void>& holder) const {
    for (const Entry& e : entries_)
      if (e.holder == holder) return true;
    return false;
  }
  std::vector<Entry> entries_;
  std::vector<std::shared_ptr<void>> retired_;
};

}  // namespace eng
