/*
 * Implements the object table, the transform tree and the message and activity handling of scene
 * objects. Transforms store local values and work out world values by walking up the parents on
 * each call, so nothing cached can go stale. Changes that alter whether an object is active in the
 * hierarchy are reported to the engine after the new state is in place.
 */
#include "platform/engine/object.hpp"

#include <algorithm>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/engine.hpp"

namespace eng {

ObjectId ObjectTable::Add(Object* obj) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = obj;
  return {index, slots_[index].generation};
}

// A stale id is ignored, so removing twice cannot put a slot on the free list twice. Raising the
// generation makes handles to the old object read as null even after the slot is reused.
void ObjectTable::Remove(ObjectId id) {
  if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
  Slot& s = slots_[id.index];
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 means "no object"
  free_.push_back(id.index);
}

// --- Transform ---------------------------------------------------------------

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vec3 p) { localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Solves parent * local = world for local, so the inverse goes on the left.
void Transform::SetRotation(Quat q) { localRotation_ = parent_ ? parent_->rotation().Inverse() * q : q; }

Vec3 Transform::lossyScale() const { return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_; }

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation_ * Scale(local, localScale_) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  // Undoes TransformPoint in reverse: the parents first, then position, rotation and scale.
  p = localRotation_.Inverse() * (p - localPosition_);
  // An axis scaled to 0 cannot be inverted and maps to 0.
  auto inv = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
  return {p.x * inv(localScale_.x), p.y * inv(localScale_.y), p.z * inv(localScale_.z)};
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // Activity and world pose depend on the parent chain, so they are read before it changes.
  bool wasActive = owner_->activeInHierarchy();
  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    // A world scale of 2 under a parent scale of 4 needs a local scale of 0.5.
    localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  if (owner_->alive() && wasActive != owner_->activeInHierarchy())
    owner_->engine().ActiveChanged(*owner_, wasActive);
}

Transform* Transform::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (!c->owner_->alive() || c->owner_->name != head) continue;
    if (slash == std::string_view::npos) return c;
    // If the rest of the path is not found here, the search goes on to later siblings of the same
    // name.
    if (Transform* t = c->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// An object counts as a child of itself, which SetParent's cycle check allows for.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// --- Component / GameObject ----------------------------------------------------

Transform& Component::transform() const { return gameObject_->transform(); }

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().active_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  bool was = activeInHierarchy();
  active_ = active;
  // Under an inactive parent the flag changes but the effective state does not, so the engine is
  // not told.
  if (alive() && was != activeInHierarchy()) engine().ActiveChanged(*this, was);
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
  c->gameObject_ = this;
  // Taken before the move empties c; the component itself stays at the same address.
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine().Register(ref);
  return ref;
}

bool GameObject::SendMessage(std::string_view op) {
  bool any = false;
  // Copy: an operation may add components to this object.
  std::vector<Ref<Behaviour>> targets;
  for (auto& c : components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->alive()) targets.emplace_back(b);
  // Each Ref is resolved just before its call, so a behaviour destroyed by an earlier one is
  // skipped.
  for (auto& r : targets)
    if (Behaviour* b = r.get()) any |= b->Invoke(op);
  return any;
}

}  // namespace eng
