#pragma once
// Behaviours: the game's logic objects. The engine calls the hooks below;
// see Engine::Step for the order within a frame.
#include <string>
#include <string_view>

#include "platform/engine/object.hpp"
#include "platform/engine/operations.hpp"
#include "platform/engine/routine.hpp"

namespace eng {

class Collider2D;
class Log;
class Random;
class Input;
class Settings;
struct Time;

struct Collision2D {
  Collider2D* collider = nullptr;       // the other collider
  GameObject* gameObject = nullptr;     // its object
  Vec2 relativeVelocity{};
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Active object and enabled behaviour: its hooks run.
  bool isActiveAndEnabled() const;

  // --- hooks -------------------------------------------------------------
  virtual void Awake() {}       // once, when created (after its configuration is set)
  virtual void OnEnable() {}
  virtual void Start() {}       // once, on its first frame (may start routines)
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnMouseDown() {}  // pointer pressed on this object's collider
  virtual void OnMouseUp() {}    // released after a press on it
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
  // Contacts between solid 2D bodies: called by the 2D physics world
  // (platform/physics2d) when a scene runs one as an engine service.
  virtual void OnCollisionEnter2D(const Collision2D& /*c*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*c*/) {}

  // --- operations by name --------------------------------------------------
  virtual const Operations* operations() const { return nullptr; }
  // Runs the named operation (starting it as a routine if it is one).
  bool Invoke(std::string_view op, const MessageArg& arg = {});

  // --- routines ------------------------------------------------------------
  RoutineHandle StartCoroutine(Routine routine, std::string name = {});
  RoutineHandle StartCoroutine(std::string_view operationName);
  void StopCoroutine(RoutineHandle h);
  void StopCoroutine(std::string_view name);
  void StopAllCoroutines();
  bool IsRunning(RoutineHandle h) const;

  // --- conveniences for game code ------------------------------------------
  const Time& time() const;
  float deltaTime() const;
  Log& log() const;
  Random& random() const;
  Input& input() const;
  Settings& settings() const;
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;

 private:
  friend class Engine;
  // OnEnable / OnDisable, each only when the other came last (or never).
  void CallOnEnable() {
    if (enabledCalled_) return;
    enabledCalled_ = true;
    OnEnable();
  }
  void CallOnDisable() {
    if (!enabledCalled_) return;
    enabledCalled_ = false;
    OnDisable();
  }
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;
};

}  // namespace eng
