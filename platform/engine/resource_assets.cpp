/*
 * Turns an asset path into a JSON file below resources/ and reads it into a template or a
 * material. Both loaders find the file through the same helper, answer a missing file with an
 * empty result and no log line, and log a std::exception thrown while reading before giving the
 * same empty result. Templates end up registered with the engine and are looked up there first,
 * while materials are parsed again on each call and returned by value.
 */
#include "platform/engine/resource_assets.hpp"

#include <filesystem>

#include "platform/engine/engine.hpp"
#include "platform/engine/engine_fields.hpp"
#include "platform/engine/fields.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"

namespace eng {

namespace {

// A material names no objects and no templates.
class NoReferences final : public FieldParser, public FieldBuilder {
 public:
  int ResolveObject(const JsonField& f, std::string_view) override { f.Reject("a material names no objects"); }
  int ResolveComponent(const JsonField& f, int, std::string_view, const std::function<bool(const Component&)>&) override {
    f.Reject("a material names no objects");
  }
  const Component& Prototype(int, int) const override { throw std::logic_error("a material has no components"); }
  void RequireTemplate(const JsonField& f, const std::string&) override { f.Reject("a material names no templates"); }
  GameObject* Object(int) const override { return nullptr; }
  Component* ComponentOf(int, int) const override { return nullptr; }
  const Template* FindTemplate(std::string_view) const override { return nullptr; }
};

// The file of an asset path, when the path is acceptable and the file is there.
std::optional<std::filesystem::path> AssetFile(const Engine& engine, const std::string& path) {
  // Without this check an empty path would become the name "resources/.json".
  if (path.empty()) return std::nullopt;
  const auto file = engine.resources().Resolve("resources/" + path + ".json");
  // With an error code, a failed file query counts as "no file" instead of throwing, which matters
  // because the loaders call this outside their try blocks.
  std::error_code ec;
  if (!file || !std::filesystem::is_regular_file(*file, ec)) return std::nullopt;
  return file;
}

}  // namespace

const Template* LoadTemplateAsset(Engine& engine, const std::string& path) {
  // A name already registered wins over the file, so later edits to the file are not picked up
  // through this call.
  if (const Template* t = engine.FindTemplate(path)) return t;
  const auto file = AssetFile(engine, path);
  if (!file) return nullptr;
  try {
    SceneFileOptions options;
    options.engine = &engine;
    auto plan = ParseTemplate(LoadJsonFile(file->string()), file->filename().string(), path, options);
    // Registering comes after parsing, so a file that fails to parse registers nothing and the
    // next call tries it again.
    engine.RegisterTemplate(TemplateFromPlan(path, std::move(plan)));
  } catch (const std::exception& ex) {
    engine.log().Error(std::string("Template \"") + path + "\" couldn't be loaded: " + ex.what());
    return nullptr;
  }
  return engine.FindTemplate(path);
}

std::optional<Material> LoadMaterialAsset(Engine& engine, const std::string& path) {
  const auto file = AssetFile(engine, path);
  if (!file) return std::nullopt;
  try {
    const std::string name = file->filename().string();
    const nlohmann::json doc = LoadJsonFile(file->string());
    const JsonField root(doc, name, "");
    if (!doc.is_object()) root.Fail("an object with a field \"material\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "material") root[it.key()].Reject("unknown field");
    // One object serves both steps: as the parser while Read turns the JSON into an Apply, then as
    // the builder while that Apply fills the Material.
    NoReferences none;
    const Apply apply = FieldsOf<Material>().Read(root["material"], none);
    Material m;
    apply(&m, none);
    return m;
  } catch (const std::exception& ex) {
    engine.log().Error(std::string("Material \"") + path + "\" couldn't be loaded: " + ex.what());
    return std::nullopt;
  }
}

}  // namespace eng
