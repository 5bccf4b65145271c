#include "platform/engine/scene_file.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"

namespace eng {

void RegisterEngineComponentTypes(ComponentTypes& types);  // engine_fields.cpp

// --- component types -------------------------------------------------------------------

ComponentTypes& ComponentTypes::Global() {
  static ComponentTypes* types = [] {
    auto* t = new ComponentTypes();  // lives as long as the program
    RegisterEngineComponentTypes(*t);
    return t;
  }();
  return *types;
}

void ComponentTypes::Add(ComponentType t) {
  for (ComponentType& have : types_)
    if (have.name == t.name) {
      have = std::move(t);
      return;
    }
  types_.push_back(std::move(t));
}

const ComponentType* ComponentTypes::Find(std::string_view name) const {
  for (const ComponentType& t : types_)
    if (t.name == name) return &t;
  return nullptr;
}

const ComponentType* ComponentTypes::Of(const Component& c) const {
  const std::type_index type = typeid(c);
  for (const ComponentType& t : types_)
    if (t.type == type) return &t;
  return nullptr;
}

std::vector<std::string> ComponentTypes::Names() const {
  std::vector<std::string> out;
  for (const ComponentType& t : types_) out.push_back(t.name);
  return out;
}

// --- the plan --------------------------------------------------------------------------

struct ObjectPlan {
  std::string name;
  std::string path;  // names from the root, '/' between
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
  int parent = -1;
  std::vector<int> children;
  struct ComponentPlan {
    const ComponentType* type = nullptr;
    Apply apply;
  };
  std::vector<ComponentPlan> components;
  std::string templateName;  // built from this template
};

struct SourceStamp {
  std::string path;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  bool operator==(const SourceStamp&) const = default;
};

SourceStamp StampOf(const std::string& path) {
  SourceStamp s;
  s.path = path;
  std::error_code ec;
  s.size = std::filesystem::file_size(path, ec);
  s.time = std::filesystem::last_write_time(path, ec);
  return s;
}

struct ScenePlan {
  std::string file;
  std::vector<SourceStamp> sources;  // the files read: a plan stands while none has changed
  bool isTemplate = false;
  std::vector<ObjectPlan> objects;  // parents before children; a template's root is object 0
  std::vector<std::pair<std::string, std::shared_ptr<const ScenePlan>>> templates;
};

namespace {

constexpr size_t kMaxDepth = 64;

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A scene file read with its root objects parsed side by side: the text is
// split at the top-level entries of "objects" and each part is parsed on a
// thread of its own. Anything unexpected (and every fault) falls back to the
// plain read of the whole file, whose message names the line and column.
nlohmann::json LoadSceneDocument(const std::string& path) {
  const std::string text = ReadContentFile(path);
  const std::string name = path;
  // The spans of the entries of the top-level "objects" array.
  std::vector<std::pair<size_t, size_t>> parts;
  size_t open = std::string::npos, close = std::string::npos;
  {
    int depth = 0;
    bool inString = false, inObjects = false;
    size_t stringStart = 0, partStart = 0;
    std::string_view lastKey;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (inString) {
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          inString = false;
          if (depth == 1) lastKey = std::string_view(text).substr(stringStart, i - stringStart);
        }
        continue;
      }
      switch (c) {
        case '"':
          inString = true;
          stringStart = i + 1;
          break;
        case '[':
        case '{':
          ++depth;
          if (c == '[' && depth == 2 && lastKey == "objects") {
            if (open != std::string::npos) return ParseJsonContent(text, name);  // "objects" twice
            open = i;
            inObjects = true;
            partStart = i + 1;
          }
          break;
        case ']':
        case '}':
          if (inObjects && depth == 2) {
            if (text.find_first_not_of(" \t\r\n", partStart) < i) parts.emplace_back(partStart, i);
            close = i;
            inObjects = false;
          }
          --depth;
          break;
        case ',':
          if (inObjects && depth == 2) {
            parts.emplace_back(partStart, i);
            partStart = i + 1;
          }
          break;
        default:
          break;
      }
    }
  }
  const unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  if (open == std::string::npos || close == std::string::npos || parts.size() < 8 || threads < 2)
    return ParseJsonContent(text, name);
  try {
    // The rest of the document with "objects" empty, then the entries.
    nlohmann::json doc = ParseJsonContent(text.substr(0, open + 1) + text.substr(close), name);
    std::vector<nlohmann::json> entries(parts.size());
    std::vector<std::exception_ptr> faults(threads);
    // Longest first, each to the least loaded thread.
    std::vector<size_t> order(parts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return parts[a].second - parts[a].first > parts[b].second - parts[b].first;
    });
    std::vector<std::vector<size_t>> work(threads);
    std::vector<size_t> load(threads, 0);
    for (size_t i : order) {
      const size_t t = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
      work[t].push_back(i);
      load[t] += parts[i].second - parts[i].first;
    }
    auto run = [&](size_t t) {
      try {
        for (size_t i : work[t])
          entries[i] = ParseJsonContent(std::string_view(text).substr(parts[i].first, parts[i].second - parts[i].first),
                                        name, kMaxContentDepth - 2);
      } catch (...) {
        faults[t] = std::current_exception();
      }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run, t);
    run(0);
    for (std::thread& th : pool) th.join();
    for (const auto& f : faults)
      if (f) return ParseJsonContent(text, name);  // the fault, named in the whole text
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      return ParseJsonContent(text, name);
    nlohmann::json& objects = doc["objects"];
    for (nlohmann::json& e : entries) objects.push_back(std::move(e));
    return doc;
  } catch (const ContentError&) {
    return ParseJsonContent(text, name);
  }
}

class Parser final : public FieldParser {
 public:
  Parser(ScenePlan& plan, const SceneFileOptions& options, std::set<std::string>& open)
      : plan_(plan), options_(options), open_(open) {}

  // `f` is the object, its path "objects/<path>" ("object/..." in a template).
  // Values are looked at directly; a JsonField (with its path) is made only
  // to name a fault.
  void ReadObject(const JsonField& f, int parent, const std::string& path, size_t depth, bool isRoot) {
    if (depth > kMaxDepth) f.Reject(fmt::format("objects nest deeper than {} levels", kMaxDepth));
    const nlohmann::json& j = f.Json();
    if (!j.is_object()) f.Fail("an object");
    const int index = static_cast<int>(plan_.objects.size());
    plan_.objects.emplace_back();
    ObjectPlan o;
    o.parent = parent;
    o.path = path;
    static const std::set<std::string, std::less<>> kKeys = {"name",     "tag",       "layer",      "active",
                                                             "template", "transform", "components", "children"};
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!kKeys.count(it.key())) f[it.key()].Reject("unknown field");
    auto find = [&j](const char* key) -> const nlohmann::json* {
      auto it = j.find(key);
      return it == j.end() ? nullptr : &*it;
    };
    if (const auto* t = find("template")) {
      if (!t->is_string()) f["template"].Fail("a text");
      o.templateName = t->get<std::string>();
      RequireTemplate(f["template"], o.templateName);
    }
    if (isRoot && plan_.isTemplate) {
      o.name = path;
    } else if (const auto* n = find("name"); n || o.templateName.empty()) {
      if (!n || !n->is_string() || n->get_ref<const std::string&>().empty() ||
          n->get_ref<const std::string&>().find_first_of("/:") != std::string::npos)
        f["name"].Fail("a name without '/' or ':'");
      o.name = n->get<std::string>();
    } else {
      o.name = o.templateName + "(Clone)";
    }
    if (const auto* t = find("tag")) o.tag = t->is_string() ? t->get<std::string>() : f["tag"].String();
    if (const auto* l = find("layer")) {
      if (l->is_number_integer() && l->get<long long>() >= 0 && l->get<long long>() <= 31)
        o.layer = static_cast<int>(l->get<long long>());
      else
        o.layer = f["layer"].Int(0, 31);
    }
    if (const auto* a = find("active")) o.active = a->is_boolean() ? a->get<bool>() : f["active"].Bool();
    if (const auto* t = find("transform")) {
      if (!t->is_object()) f["transform"].Fail("an object");
      for (auto it = t->begin(); it != t->end(); ++it)
        if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
          f["transform"][it.key()].Reject("unknown field");
      auto vec = [&](const char* key, Vec3& out) {
        auto it = t->find(key);
        if (it == t->end()) return false;
        const nlohmann::json& v = *it;
        float x[3];
        bool ok = v.is_array() && v.size() == 3;
        for (size_t i = 0; ok && i < 3; ++i) {
          ok = v[i].is_number() && std::abs(v[i].get<double>()) <= 1e6;
          if (ok) x[i] = static_cast<float>(v[i].get<double>());
        }
        if (!ok) fields_detail::ReadFloats(f["transform"][key], 3, -1e6, 1e6, "[x, y, z]");  // names the fault
        out = {x[0], x[1], x[2]};
        return true;
      };
      vec("position", o.position);
      if (Vec3 r; vec("rotation", r)) o.rotation = Quat::Euler(r);
      vec("scale", o.scale);
    }
    const nlohmann::json* comps = find("components");
    if (comps) {
      if (!o.templateName.empty()) f["components"].Reject("an object made from a template takes its components from it");
      if (!comps->is_array()) f["components"].Fail("an array");
      for (size_t i = 0; i < comps->size(); ++i) {
        const nlohmann::json& c = (*comps)[i];
        const ComponentType* type = nullptr;
        if (c.is_object())
          if (auto t = c.find("component"); t != c.end() && t->is_string())
            type = ComponentTypes::Global().Find(t->get_ref<const std::string&>());
        if (!type) {
          const JsonField cf = f["components"].At(i);
          cf["component"].Fail("the name of a component type");  // names what is wrong
        }
        o.components.push_back({type, {}});
      }
    }
    plan_.objects[static_cast<size_t>(index)] = std::move(o);
    if (comps) {
      // Read once every object is known (references may point anywhere).
      const auto& types = plan_.objects[static_cast<size_t>(index)].components;
      for (size_t i = 0; i < types.size(); ++i) {
        int n = 0;
        for (size_t k = 0; k < i; ++k) n += types[k].type == types[i].type ? 1 : 0;
        pending_.push_back({index, i, &(*comps)[i], f.File(),
                            n == 0 ? types[i].type->name : fmt::format("{}[{}]", types[i].type->name, n)});
      }
    }
    if (const auto* kids = find("children")) {
      if (!kids->is_array()) f["children"].Fail("an array");
      for (size_t i = 0; i < kids->size(); ++i) {
        const nlohmann::json& k = (*kids)[i];
        const int child = static_cast<int>(plan_.objects.size());
        const auto name = k.is_object() ? k.find("name") : k.end();
        const std::string childPath =
            path + "/" + (k.is_object() && name != k.end() && name->is_string() ? name->get<std::string>()
                                                                                 : fmt::format("[{}]", i));
        ReadObject(JsonField(k, f.File(), (plan_.isTemplate ? "object/" : "objects/") + childPath), index, childPath,
                   depth + 1, false);
        plan_.objects[static_cast<size_t>(index)].children.push_back(child);
      }
    }
  }

  void ReadPending(const std::string& prefix) {
    for (const Pending& p : pending_) {
      ObjectPlan::ComponentPlan& cp = plan_.objects[static_cast<size_t>(p.object)].components[p.position];
      try {
        // A short path while all is well; a fault is read again to name it in full.
        cp.apply = cp.type->fields->Read(JsonField(*p.json, p.file, std::string()), *this, {"component"});
      } catch (const ContentError&) {
        const ObjectPlan& o = plan_.objects[static_cast<size_t>(p.object)];
        (void)cp.type->fields->Read(JsonField(*p.json, p.file, prefix + o.path + "/" + p.label), *this,
                                    {"component"});
        throw;
      }
    }
  }

  int ResolveObject(const JsonField& f, std::string_view path) override {
    if (plan_.isTemplate && path == ".") return 0;
    if (byName_.empty()) {
      // (parent, name) -> object; -2 when siblings share the name.
      for (size_t i = 0; i < plan_.objects.size(); ++i) {
        const ObjectPlan& o = plan_.objects[i];
        auto [it, fresh] = byName_.try_emplace({o.parent, o.name}, static_cast<int>(i));
        if (!fresh) it->second = -2;
      }
    }
    int at = plan_.isTemplate ? 0 : -1;
    size_t start = 0;
    std::string name;
    while (true) {
      const size_t slash = path.find('/', start);
      name.assign(path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
      auto it = byName_.find({at, name});
      if (it == byName_.end())
        f.Reject(fmt::format("no object \"{}\" in the {}", path, plan_.isTemplate ? "template" : "scene"));
      if (it->second == -2) f.Reject(fmt::format("\"{}\" names more than one object", path));
      at = it->second;
      if (slash == std::string_view::npos) return at;
      start = slash + 1;
    }
  }

  int ResolveComponent(const JsonField& f, int object, std::string_view typeName,
                       const std::function<bool(const Component&)>& isA) override {
    const ObjectPlan& o = plan_.objects[static_cast<size_t>(object)];
    if (!o.templateName.empty())
      f.Reject(fmt::format("\"{}\" is made from a template; its components cannot be named", o.path));
    const ComponentType* want = nullptr;
    if (!typeName.empty()) {
      want = ComponentTypes::Global().Find(typeName);
      if (!want) f.Reject(fmt::format("\"{}\" is not a component type", typeName));
    }
    for (size_t i = 0; i < o.components.size(); ++i) {
      const ComponentType* t = o.components[i].type;
      if (want && t != want) continue;
      if (isA(*t->prototype)) return static_cast<int>(i);
      if (want) f.Reject(fmt::format("a {} cannot be set here", t->name));
    }
    f.Reject(fmt::format("\"{}\" has no {}", o.path, want ? want->name : "component of the field's type"));
  }

  const Component& Prototype(int object, int component) const override {
    return *plan_.objects[static_cast<size_t>(object)].components[static_cast<size_t>(component)].type->prototype;
  }

  void RequireTemplate(const JsonField& f, const std::string& name) override {
    if (options_.engine && options_.engine->FindTemplate(name)) return;
    for (const auto& [have, plan] : plan_.templates)
      if (have == name) return;
    if (open_.count(name)) f.Reject(fmt::format("template \"{}\" contains itself", name));
    if (name.find_first_of("/\\.") != std::string::npos) f.Fail("the name of a template");
    const std::string resource = "templates/" + name + ".json";
    const std::optional<std::filesystem::path> path =
        options_.engine ? options_.engine->resources().Resolve(resource) : Resources().Resolve(resource);
    if (!path || !std::filesystem::is_regular_file(*path))
      f.Reject(fmt::format("no template \"{}\" ({} in the assets)", name, resource));
    open_.insert(name);
    plan_.sources.push_back(StampOf(path->string()));
    const nlohmann::json doc = LoadJsonFile(path->string());
    auto plan = std::make_shared<ScenePlan>();
    plan->file = FileNameOf(path->string());
    plan->isTemplate = true;
    Parser inner(*plan, options_, open_);
    const JsonField root(doc, plan->file, "");
    if (!doc.is_object()) root.Fail("an object with a field \"object\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "object") root[it.key()].Reject("unknown field");
    inner.ReadObject(JsonField(root["object"].Json(), plan->file, "object"), -1, name, 0, true);
    inner.ReadPending("object/");
    open_.erase(name);
    plan_.sources.insert(plan_.sources.end(), plan->sources.begin(), plan->sources.end());
    plan_.templates.emplace_back(name, std::move(plan));
  }

 private:
  struct Pending {
    int object;
    size_t position;
    const nlohmann::json* json;
    std::string file;
    std::string label;
  };
  ScenePlan& plan_;
  const SceneFileOptions& options_;
  std::set<std::string>& open_;
  std::vector<Pending> pending_;
  std::map<std::pair<int, std::string>, int> byName_;
};

}  // namespace

std::shared_ptr<const ScenePlan> ParseScene(const nlohmann::json& doc, const std::string& file,
                                            const SceneFileOptions& options) {
  auto plan = std::make_shared<ScenePlan>();
  plan->file = file;
  std::set<std::string> open;
  Parser p(*plan, options, open);
  const JsonField root(doc, file, "");
  if (!doc.is_object()) root.Fail("an object with a field \"objects\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") root[it.key()].Reject("unknown field");
  const JsonField objects = root["objects"];
  std::set<std::string> names;
  for (size_t i = 0; i < objects.Size(); ++i) {
    const JsonField o = objects.At(i);
    const std::string name = o.Json().is_object() && o.Json().contains("name") && o.Json()["name"].is_string()
                                 ? o.Json()["name"].get<std::string>()
                                 : fmt::format("[{}]", i);
    p.ReadObject(JsonField(o.Json(), file, "objects/" + name), -1, name, 0, false);
  }
  p.ReadPending("objects/");
  return plan;
}

std::shared_ptr<const ScenePlan> ParseSceneFile(const std::string& path, const SceneFileOptions& options) {
  return ParseScene(LoadSceneDocument(path), FileNameOf(path), options);
}

std::shared_ptr<const ScenePlan> ParseTemplate(const nlohmann::json& doc, const std::string& file,
                                               const std::string& name, const SceneFileOptions& options) {
  // A scene holding one object made from the template, so the template is read
  // exactly as a scene naming it would read it.
  auto plan = std::make_shared<ScenePlan>();
  plan->file = file;
  plan->isTemplate = true;
  std::set<std::string> open{name};
  Parser p(*plan, options, open);
  const JsonField root(doc, file, "");
  if (!doc.is_object()) root.Fail("an object with a field \"object\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "object") root[it.key()].Reject("unknown field");
  p.ReadObject(JsonField(root["object"].Json(), file, "object"), -1, name, 0, true);
  p.ReadPending("object/");
  return plan;
}

ScenePlanSummary Summarize(const ScenePlan& plan) {
  ScenePlanSummary s;
  s.objects = plan.objects.size();
  for (const ObjectPlan& o : plan.objects) s.components += o.components.size();
  s.templates = plan.templates.size();
  return s;
}

// --- building --------------------------------------------------------------------------

namespace {

class Builder final : public FieldBuilder {
 public:
  explicit Builder(const Engine& e) : e_(e) {}
  GameObject* Object(int object) const override { return made[static_cast<size_t>(object)]; }
  Component* ComponentOf(int object, int component) const override {
    return components[static_cast<size_t>(object)][static_cast<size_t>(component)];
  }
  const Template* FindTemplate(std::string_view name) const override { return e_.FindTemplate(name); }

  std::vector<GameObject*> made;
  std::vector<std::vector<Component*>> components;

 private:
  const Engine& e_;
};

void BuildInto(Engine& e, const ScenePlan& plan, GameObject* templateRoot);

void RegisterTemplates(Engine& e, const ScenePlan& plan) {
  for (const auto& [name, tp] : plan.templates) {
    RegisterTemplates(e, *tp);
    if (e.FindTemplate(name)) continue;
    e.RegisterTemplate(Template{name, [tp = tp](GameObject& root) { BuildInto(root.engine(), *tp, &root); }});
  }
}

void BuildInto(Engine& e, const ScenePlan& plan, GameObject* templateRoot) {
  const size_t n = plan.objects.size();
  Builder b(e);
  b.made.resize(n);
  b.components.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const ObjectPlan& o = plan.objects[i];
    GameObject* go = nullptr;
    if (templateRoot && i == 0) {
      go = templateRoot;
    } else {
      Transform* parent = o.parent >= 0 ? &b.made[static_cast<size_t>(o.parent)]->transform() : nullptr;
      go = &e.CreateGameObject(o.name, parent);
      go->transform().SetLocalPosition(o.position);
      go->transform().SetLocalRotation(o.rotation);
      go->transform().SetLocalScale(o.scale);
    }
    go->tag = o.tag;
    go->layer = o.layer;
    b.made[i] = go;
    if (!o.templateName.empty())
      if (const Template* t = e.FindTemplate(o.templateName); t && t->build) t->build(*go);
  }
  for (size_t i = 0; i < n; ++i)
    for (const ObjectPlan::ComponentPlan& c : plan.objects[i].components)
      b.components[i].push_back(&c.type->add(*b.made[i]));
  for (size_t i = 0; i < n; ++i) {
    const auto& comps = plan.objects[i].components;
    for (size_t k = 0; k < comps.size(); ++k)
      if (comps[k].apply) comps[k].apply(comps[k].type->cast(b.components[i][k]), b);
  }
  for (size_t i = 0; i < n; ++i)
    if (!plan.objects[i].active) b.made[i]->SetActive(false);
}

}  // namespace

Template TemplateFromPlan(std::string name, std::shared_ptr<const ScenePlan> plan) {
  return Template{std::move(name), [plan = std::move(plan)](GameObject& root) {
                    RegisterTemplates(root.engine(), *plan);
                    BuildInto(root.engine(), *plan, &root);
                  }};
}

void BuildScene(Engine& engine, const ScenePlan& plan) {
  RegisterTemplates(engine, plan);
  BuildInto(engine, plan, nullptr);
}

namespace {

// The documents of scene files loaded with an edit, kept for the whole run
// while their file stays as it was: each load copies one and edits the copy
// (another machine in the slot scene, once per simulation or fuzz input)
// instead of reading the same large file again.
nlohmann::json EditableSceneDocument(const std::string& path, const SourceStamp& stamp) {
  static std::mutex guard;
  static std::map<std::string, std::pair<SourceStamp, std::shared_ptr<const nlohmann::json>>> kept;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (auto it = kept.find(path); it != kept.end() && it->second.first == stamp) return *it->second.second;
  }
  auto doc = std::make_shared<const nlohmann::json>(LoadSceneDocument(path));
  std::lock_guard<std::mutex> lock(guard);
  kept[path] = {stamp, doc};
  return *doc;
}

}  // namespace

void RegisterSceneFile(Engine& engine, std::string name, std::string resource,
                       std::function<void(nlohmann::json&)> edit) {
  // The checked plan is kept while its files stay as they were, so a scene
  // loaded again is only built; a scene with an edit is checked every time (its
  // edit may read other files), from a kept copy of its document.
  auto kept = std::make_shared<std::shared_ptr<const ScenePlan>>();
  engine.RegisterPreparedScene(
      std::move(name), [resource, edit = std::move(edit), kept](Engine& e) -> SceneBuilder {
        const auto path = e.resources().Resolve(resource);
        if (!path) throw ContentError(resource + ": not a resource name");
        std::shared_ptr<const ScenePlan> plan = *kept;
        const bool fresh = plan && !edit && plan->sources.front() == StampOf(path->string()) &&
                           std::all_of(plan->sources.begin() + 1, plan->sources.end(),
                                       [](const SourceStamp& s) { return s == StampOf(s.path); });
        if (!fresh) {
          const SourceStamp stamp = StampOf(path->string());
          nlohmann::json doc = edit ? EditableSceneDocument(path->string(), stamp) : LoadSceneDocument(path->string());
          if (edit) edit(doc);
          SceneFileOptions options;
          options.engine = &e;
          auto read = std::const_pointer_cast<ScenePlan>(ParseScene(doc, FileNameOf(path->string()), options));
          read->sources.insert(read->sources.begin(), stamp);
          plan = read;
          *kept = edit ? nullptr : plan;
        }
        return [plan](Engine& en) { BuildScene(en, *plan); };
      });
}

// --- writing ---------------------------------------------------------------------------

namespace {

class Writer final : public FieldWriter {
 public:
  explicit Writer(const std::vector<GameObject*>& roots, bool belowRoot = false) : belowRoot_(belowRoot) {
    for (GameObject* r : roots) roots_.insert(r);
  }
  std::optional<std::string> PathOf(const GameObject& go) const override {
    std::string path = go.name;
    const Transform* t = &go.transform();
    while (t->parent()) {
      t = t->parent();
      path = t->gameObject().name + "/" + path;
    }
    if (!roots_.count(&t->gameObject())) return std::nullopt;
    if (belowRoot_) {
      // In a template: paths start below its root, "." is the root itself.
      const auto slash = path.find('/');
      return slash == std::string::npos ? std::string(".") : path.substr(slash + 1);
    }
    return path;
  }
  std::string TypeNameOf(const Component& c) const override {
    const ComponentType* t = ComponentTypes::Global().Of(c);
    return t ? t->name : "";
  }

 private:
  std::set<const GameObject*> roots_;
  bool belowRoot_ = false;
};

bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

nlohmann::ordered_json WriteObject(const GameObject& go, const Writer& w) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["name"] = go.name;
  if (go.tag != "Untagged") o["tag"] = go.tag;
  if (go.layer != 0) o["layer"] = go.layer;
  if (!go.activeSelf()) o["active"] = false;
  const Transform& t = go.transform();
  nlohmann::ordered_json tr = nlohmann::ordered_json::object();
  if (!Same(t.localPosition(), {})) tr["position"] = Codec<Vec3>::Write(t.localPosition(), w);
  const Quat q = t.localRotation();
  if (!(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1)) tr["rotation"] = Codec<Vec3>::Write(t.localEulerAngles(), w);
  if (!Same(t.localScale(), {1, 1, 1})) tr["scale"] = Codec<Vec3>::Write(t.localScale(), w);
  if (!tr.empty()) o["transform"] = std::move(tr);
  nlohmann::ordered_json comps = nlohmann::ordered_json::array();
  for (const auto& c : go.components()) {
    const ComponentType* type = ComponentTypes::Global().Of(*c);
    if (!type) continue;  // a component the format does not know is not written
    nlohmann::ordered_json cj = nlohmann::ordered_json::object();
    cj["component"] = type->name;
    nlohmann::ordered_json fields = type->fields->Write(type->ccast(c.get()), w);
    if (fields.is_object())
      for (auto it = fields.begin(); it != fields.end(); ++it) cj[it.key()] = it.value();
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) o["components"] = std::move(comps);
  nlohmann::ordered_json kids = nlohmann::ordered_json::array();
  for (const Transform* child : t.children()) kids.push_back(WriteObject(child->gameObject(), w));
  if (!kids.empty()) o["children"] = std::move(kids);
  return o;
}

void Format(const nlohmann::ordered_json& j, size_t indent, std::string& out);

std::string Flat(const nlohmann::ordered_json& j) {
  if (j.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + Flat(j[i]);
    return s + "]";
  }
  if (j.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      s += (first ? "" : ", ") + nlohmann::ordered_json(it.key()).dump() + ": " + Flat(it.value());
      first = false;
    }
    return s + "}";
  }
  return j.dump();
}

void Format(const nlohmann::ordered_json& j, size_t indent, std::string& out) {
  constexpr size_t kWidth = 110;
  std::string flat = Flat(j);
  if (!j.is_structured() || flat.size() + indent <= kWidth || j.empty()) {
    out += flat;
    return;
  }
  const std::string pad(indent + 2, ' ');
  const bool array = j.is_array();
  out += array ? "[\n" : "{\n";
  size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out += pad;
    if (!array) out += nlohmann::ordered_json(it.key()).dump() + ": ";
    Format(it.value(), indent + 2, out);
    out += i + 1 < j.size() ? ",\n" : "\n";
  }
  out += std::string(indent, ' ') + (array ? "]" : "}");
}

}  // namespace

nlohmann::ordered_json WriteScene(const std::vector<GameObject*>& roots) {
  Writer w(roots);
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (const GameObject* r : roots) objects.push_back(WriteObject(*r, w));
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["objects"] = std::move(objects);
  return doc;
}

nlohmann::ordered_json WriteTemplate(GameObject& root) {
  Writer w({&root}, true);
  nlohmann::ordered_json o = WriteObject(root, w);
  o.erase("name");
  o.erase("transform");
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["object"] = std::move(o);
  return doc;
}

std::vector<GameObject*> SceneRoots(const Engine& engine, bool includeKept) {
  std::vector<GameObject*> out;
  for (GameObject* go : engine.AllObjects())
    if (!go->transform().parent() && (includeKept || !go->keptAcrossLoads())) out.push_back(go);
  return out;
}

std::string FormatSceneJson(const nlohmann::ordered_json& j) {
  std::string out;
  Format(j, 0, out);
  return out + "\n";
}

}  // namespace eng
