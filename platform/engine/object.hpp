#pragma once
// Scene objects: GameObject with its Transform and components.
//
// Every GameObject and Component is registered in the engine's object table
// under an id with a generation. Ref<T> holds that id, never a pointer, so a
// reference kept by a routine or a field reads as gone (null) once the
// object is destroyed, instead of dangling.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/math.hpp"

namespace eng {

class Engine;
class ObjectTable;
class GameObject;
class Component;
class Behaviour;

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 = no object
  constexpr bool valid() const { return generation != 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  ObjectId id() const { return id_; }
  Engine& engine() const { return *engine_; }
  // False once destroyed (also during the rest of the frame of a deferred Destroy).
  bool alive() const { return id_.valid() && !pendingDestroy_; }

 private:
  friend class Engine;
  friend class ObjectTable;
  template <typename T>
  friend class Ref;
  Engine* engine_ = nullptr;
  ObjectTable* table_ = nullptr;
  ObjectId id_{};
  bool pendingDestroy_ = false;
};

// Generational slot table of live objects.
class ObjectTable {
 public:
  ObjectId Add(Object* obj);
  void Remove(ObjectId id);
  Object* Get(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  size_t liveCount() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

// A weak handle to a GameObject or Component.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj);  // NOLINT: implicit, like assigning a pointer
  Ref(T& obj) : Ref(&obj) {}
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const;
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  ObjectId id() const { return id_; }
  void reset() { table_ = nullptr; id_ = {}; }

 private:
  const ObjectTable* table_ = nullptr;
  ObjectId id_{};
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { localRotation_ = Quat::Euler(e); }

  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 localDir) const { return rotation() * localDir; }
  void Translate(Vec3 delta) { SetPosition(position() + delta); }
  void Rotate(Vec3 eulerDegrees) { localRotation_ = localRotation_ * Quat::Euler(eulerDegrees); }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world position, rotation and
  // (approximately, for non-uniform parents) scale are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // Finds a child by name, including inactive ones; "a/b" walks a path.
  Transform* Find(std::string_view path) const;
  Transform* root();
  bool IsChildOf(const Transform& other) const;

 private:
  friend class Engine;
  void DetachFromParent();
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

class Component : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  bool ticking() const { return ticking_; }

 protected:
  // Components that advance by themselves (animations, particles, sounds)
  // ask for a Tick once per frame in the engine's component phase; it runs
  // only while the object is active in the hierarchy.
  virtual void Tick(float /*dt*/) {}
  void SetTicking(bool on) { ticking_ = on; }
  // Called once when attached to an object that belongs to an engine.
  virtual void OnAttached() {}
  // Components other than behaviours: about to be destroyed (alone, with
  // their object or with their scene), and their object's activity in the
  // hierarchy changing. Engine services hear of the same moments.
  virtual void OnDetached() {}
  virtual void OnActiveChanged(bool /*active*/) {}

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool ticking_ = false;
};

// Layers 0 ... 31; a mask has bit n set for layer n.
inline bool LayerInMask(int layer, uint32_t mask) {
  return layer >= 0 && layer < 32 && ((mask >> static_cast<unsigned>(layer)) & 1u);
}

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name) : name(std::move(name)), transform_(*this) {}

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Kept alive across scene loads (DontDestroyOnLoad).
  bool keptAcrossLoads() const { return persistent_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  // Searches this object and its children depth-first.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Runs the operation `op` on every behaviour of this object that has one
  // (a routine operation is started as a routine). Returns true if any ran.
  bool SendMessage(std::string_view op);

 private:
  friend class Engine;
  Component& Attach(std::unique_ptr<Component> c);
  bool active_ = true;
  bool persistent_ = false;
  size_t listIndex_ = 0;  // position in the engine's object list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng

namespace eng {

template <typename T>
Ref<T>::Ref(T* obj) {
  if (obj) {
    const Object* o = obj;
    table_ = o->table_;
    id_ = o->id_;
  }
}

template <typename T>
T* Ref<T>::get() const {
  if (!table_) return nullptr;
  // The generation check guarantees the slot still holds the very object
  // this handle was made from, so the downcast is to its real type.
  return static_cast<T*>(table_->Get(id_));
}

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  Attach(std::move(c));
  return ref;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (c->alive())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (c->alive())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_.children())
    for (T* t : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

}  // namespace eng
