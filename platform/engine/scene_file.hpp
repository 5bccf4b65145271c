#pragma once
// Scenes and templates as files: one format for every scene (see
// docs/scene-format.md). A scene file is a tree of objects, each with its
// components and their configured fields:
//
//   {"objects": [
//     {"name": "SlotCamera", "tag": "MainCamera", "transform": {"position": [0.155, 0, -10]},
//      "components": [{"component": "Camera", "orthographic": true},
//                     {"component": "OrventSlots", "spinSpeed": 50, "ButtonsMenu": "ButtonsMenu"}],
//      "children": [...]}]}
//
// A template file (assets/templates/NAME.json) holds one object,
// {"object": {...}}, instantiated as "NAME(Clone)".
//
// Loading is two steps: ParseSceneFile reads, checks and resolves the whole
// file (every field, every reference, every template it names) and touches
// nothing; BuildScene then makes the objects. A scene loads completely or not
// at all.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/fields.hpp"
#include "platform/engine/object.hpp"

namespace eng {

class Engine;

// --- the component types a file may name ------------------------------------------

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  const FieldTable* fields = nullptr;
  std::function<Component&(GameObject&)> add;
  std::function<void*(Component*)> cast;              // to the type's own pointer
  std::function<const void*(const Component*)> ccast;
  const Component* prototype = nullptr;               // a default-made instance
};

class ComponentTypes {
 public:
  // The engine's own components are registered on first use.
  static ComponentTypes& Global();

  template <typename T>
  void Register(std::string name) {
    ComponentType t;
    t.name = std::move(name);
    t.type = typeid(T);
    t.fields = &FieldsOf<T>();
    t.add = [](GameObject& go) -> Component& { return go.AddComponent<T>(); };
    t.cast = [](Component* c) -> void* { return static_cast<T*>(c); };
    t.ccast = [](const Component* c) -> const void* { return static_cast<const T*>(c); };
    t.prototype = static_cast<const T*>(t.fields->defaults());
    Add(std::move(t));
  }
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Of(const Component& c) const;  // by its exact type
  std::vector<std::string> Names() const;

 private:
  void Add(ComponentType t);
  std::vector<ComponentType> types_;
};

// --- reading ---------------------------------------------------------------------------

struct ScenePlan;

struct SceneFileOptions {
  // Where templates named by the file are found (their files are
  // templates/NAME.json below it) when the engine has none of that name.
  const Engine* engine = nullptr;
};

// Reads and checks a whole scene document; `file` names it in messages.
// Throws ContentError ("plomvale.json: objects/SlotCamera/OrventSlots.spinSpeed: expected ...").
std::shared_ptr<const ScenePlan> ParseScene(const nlohmann::json& doc, const std::string& file,
                                            const SceneFileOptions& options = {});
// The same for a file on disk (its messages name the file without its folder).
std::shared_ptr<const ScenePlan> ParseSceneFile(const std::string& path, const SceneFileOptions& options = {});
// Reads a template document ({"object": {...}}) named `name`.
std::shared_ptr<const ScenePlan> ParseTemplate(const nlohmann::json& doc, const std::string& file,
                                               const std::string& name, const SceneFileOptions& options = {});

// Counts of what a plan will make (for `slots scene check`).
struct ScenePlanSummary {
  size_t objects = 0;
  size_t components = 0;
  size_t templates = 0;
};
ScenePlanSummary Summarize(const ScenePlan& plan);

// --- building --------------------------------------------------------------------------

// Makes the plan's objects at the scene root (templates it names are
// registered first, when the engine has none of that name). Awake runs when
// the caller's construction scope ends (a scene load has one).
void BuildScene(Engine& engine, const ScenePlan& plan);

// A template built from a checked template plan (ParseTemplate): for
// templates the game loads by path while it runs (see resource_assets.hpp).
Template TemplateFromPlan(std::string name, std::shared_ptr<const ScenePlan> plan);

// Registers scene `name` as the file `resource` (below the assets folder):
// a load reads and checks the whole file before the old scene goes (the
// engine's prepare step), then builds it. A bad file throws ContentError
// (the engine logs it) and the running scene stays. The
// checked plan is kept while the file (and the template files it read) keep
// their size and time, so loading the scene again only builds it.
// `edit`, when given, may change the document before it is checked (the
// file is then read on every load).
void RegisterSceneFile(Engine& engine, std::string name, std::string resource,
                       std::function<void(nlohmann::json&)> edit = {});

// --- writing ---------------------------------------------------------------------------

// The tree under `roots` in the scene format (fields equal to their
// defaults left out). References to objects outside the tree are left out.
nlohmann::ordered_json WriteScene(const std::vector<GameObject*>& roots);
// An object's tree as a template file ({"object": ...}, references below its root).
nlohmann::ordered_json WriteTemplate(GameObject& root);
// The root objects of the running scene (every object without a parent, in creation order).
std::vector<GameObject*> SceneRoots(const Engine& engine, bool includeKept);
// JSON laid out for people: two-space indent, short lists and small objects on one line.
std::string FormatSceneJson(const nlohmann::ordered_json& j);

}  // namespace eng
