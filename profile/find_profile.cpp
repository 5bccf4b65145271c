/*
 * Searches from the narrowest place to the widest: the object by name, then the tagged objects,
 * then, when a profile may be created, every object the engine holds, with the prefab instantiated
 * last. A disabled profile component is passed over at each stage, so a duplicate that switched
 * itself off is not handed out.
 */
#include "profile/find_profile.hpp"

namespace slots {
namespace {

UserData* LiveProfileOn(const eng::GameObject* go) {
  if (!go) return nullptr;
  UserData* p = go->GetComponent<UserData>();
  return p && p->enabled() ? p : nullptr;
}

}  // namespace

UserData* FindProfile(const eng::Engine& engine) {
  if (UserData* p = LiveProfileOn(engine.Find(kProfileObjectName))) return p;
  for (eng::GameObject* go : engine.FindGameObjectsWithTag("Player"))
    if (UserData* p = LiveProfileOn(go)) return p;
  return nullptr;
}

UserData* FindOrCreateProfile(eng::Engine& engine, const eng::Template& prefab, eng::Vec3 position,
                              eng::Quat rotation) {
  if (UserData* p = FindProfile(engine)) return p;
  // Find sees active objects only; a profile hidden or renamed is still the one.
  for (eng::GameObject* go : engine.AllObjects())
    if (UserData* p = LiveProfileOn(go)) return p;
  if (!prefab) return nullptr;
  eng::GameObject& go = engine.Instantiate(prefab, position, rotation);
  return go.GetComponent<UserData>();
}

}  // namespace slots
