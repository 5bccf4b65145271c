/*
 * Connects a behaviour to its engine: enabled state, operations run by name, and coroutines.
 * Invoke and the by-name StartCoroutine both look up an entry in operations(), and routine entries
 * end in the StartCoroutine overload that takes a Routine. That overload registers the routine
 * under this component's id, the same id passed when stopping by name or stopping all.
 */
#include "platform/engine/behaviour.hpp"

#include "platform/engine/engine.hpp"

namespace eng {

bool Behaviour::isActiveAndEnabled() const { return enabled_ && alive() && gameObject().activeInHierarchy(); }

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already stored, so a change made before waking or on an inactive object is kept,
  // but no hook runs here.
  if (!alive() || !awoken_ || !gameObject().activeInHierarchy()) return;
  if (on)
    CallOnEnable();
  else
    CallOnDisable();
}

bool Behaviour::Invoke(std::string_view op, const MessageArg& arg) {
  const Operations* ops = operations();
  if (!ops) return false;
  const Operations::Entry* e = ops->Find(op);
  if (!e) return false;
  // A plain call wins if an entry has both kinds. The result says only that the name was found: it
  // is true even when StartCoroutine refuses the routine because the object is inactive.
  if (e->call) {
    e->call(*this, arg);
  } else if (e->routine) {
    StartCoroutine(e->routine(*this, arg), std::string(op));
  }
  return true;
}

RoutineHandle Behaviour::StartCoroutine(Routine routine, std::string name) {
  if (!alive()) return {};
  if (!gameObject().activeInHierarchy()) {
    log().Write("Coroutine couldn't be started because the game object '" + gameObject().name + "' is inactive!");
    return {};
  }
  return engine().routines().Start(id(), std::move(routine), std::move(name));
}

RoutineHandle Behaviour::StartCoroutine(std::string_view operationName) {
  const Operations* ops = operations();
  const Operations::Entry* e = ops ? ops->Find(operationName) : nullptr;
  if (!e || !e->routine) {
    log().Write("Coroutine '" + std::string(operationName) + "' couldn't be started!");
    return {};
  }
  // The routine gets a default MessageArg here; Invoke is the way to pass a real one.
  return StartCoroutine(e->routine(*this, {}), std::string(operationName));
}

void Behaviour::StopCoroutine(RoutineHandle h) { engine().routines().Stop(h); }
void Behaviour::StopCoroutine(std::string_view name) { engine().routines().StopNamed(id(), name); }
void Behaviour::StopAllCoroutines() { engine().routines().StopAll(id()); }
bool Behaviour::IsRunning(RoutineHandle h) const { return engine().routines().IsRunning(h); }

const Time& Behaviour::time() const { return engine().time(); }
float Behaviour::deltaTime() const { return engine().time().deltaTime; }
Log& Behaviour::log() const { return engine().log(); }
Random& Behaviour::random() const { return engine().random(); }
Input& Behaviour::input() const { return engine().input(); }
Settings& Behaviour::settings() const { return engine().settings(); }
GameObject* Behaviour::Find(std::string_view name) const { return engine().Find(name); }
GameObject* Behaviour::FindWithTag(std::string_view tag) const { return engine().FindWithTag(tag); }

}  // namespace eng
