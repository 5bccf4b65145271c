/*
 * Checks scene files and writes scene trees out as text, turning content errors into a message on
 * stderr and exit code 1. Both entry points register the component types before parsing anything.
 * The dump has two paths: without a frame count it builds the scene from its file and destroys it
 * unrun, and with one it opens a whole game session and steps it headless. Emit then sends the
 * text to stdout or a file.
 */
#include "app/scene_tool.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "app/game_session.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"
#include "services/scene_types.hpp"
#include "slot_engine/scene_types.hpp"

namespace slots {
namespace {

int Fail(const std::string& why) {
  std::cerr << "slots scene: " << why << "\n";
  return 1;
}

int Emit(const std::string& text, const std::string& out) {
  if (out.empty()) {
    std::cout << text;
    return 0;
  }
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  // The flush belongs to the test: a short text can sit in the stream's buffer, so a full disk may
  // show only when it is written through.
  if (!(f << text) || !f.flush()) return Fail(out + ": cannot write the file");
  // Status goes to stderr, which leaves stdout for the scene text alone.
  std::cerr << "wrote " << out << "\n";
  return 0;
}

}  // namespace

int RunSceneCheck(const SceneToolOptions& o) {
  RegisterSlotComponentTypes();
  try {
    eng::Engine engine;  // its assets folder holds the templates a scene names
    RegisterGameSceneTypes(engine);
    const nlohmann::json doc = eng::LoadJsonFile(o.file);
    const std::string name = std::filesystem::path(o.file).filename().string();
    eng::SceneFileOptions options;
    options.engine = &engine;
    // A top-level "object" key marks a template; any other document is parsed as a scene, so its
    // errors are reported in scene terms.
    const bool isTemplate = doc.is_object() && doc.contains("object");
    const auto plan = isTemplate
                          ? eng::ParseTemplate(doc, name, std::filesystem::path(o.file).stem().string(), options)
                          : eng::ParseScene(doc, name, options);
    const eng::ScenePlanSummary s = eng::Summarize(*plan);
    std::cout << fmt::format("{}: ok, a {} of {} objects with {} components{}\n", o.file,
                             isTemplate ? "template" : "scene", s.objects, s.components,
                             s.templates ? fmt::format(", naming {} template{}", s.templates, s.templates == 1 ? "" : "s") : "");
    return 0;
  } catch (const eng::ContentError& e) {
    return Fail(e.what());
  }
}

int RunSceneDump(const SceneToolOptions& o) {
  RegisterSlotComponentTypes();
  const std::optional<std::string> resource = GameSceneFile(o.scene);
  if (!resource) return Fail(fmt::format("unknown scene \"{}\" (the game's scenes: {})", o.scene, GameSceneNames()));
  try {
    // Tests for presence, not value: a frame count of 0 still takes the session path below.
    if (!o.frames) {
      // The scene as its file builds it, before any of it wakes.
      eng::Engine engine;
      RegisterGameSceneTypes(engine);
      const auto path = engine.resources().Resolve(*resource);
      if (!path) return Fail(*resource + ": not a resource name");
      eng::SceneFileOptions options;
      options.engine = &engine;
      const auto plan = eng::ParseSceneFile(path->string(), options);
      std::string text;
      {
        // The text must be taken and the objects destroyed inside this block, because leaving it
        // ends the scope.
        eng::Engine::ConstructionScope scope(engine);
        eng::BuildScene(engine, *plan);
        text = eng::FormatSceneJson(eng::WriteScene(eng::SceneRoots(engine, false)));
        // Nothing is to run: the objects go before the scope would wake them.
        for (eng::GameObject* go : eng::SceneRoots(engine, true)) engine.DestroyImmediate(go);
      }
      return Emit(text, o.out);
    }
    // The running scene after some frames, with what the game has made and kept.
    SessionOptions so;
    // Keeps the session's settings in memory, apart from stored ones.
    so.inMemorySettings = true;
    so.seed = o.seed;
    so.startScene = o.scene;
    std::string why;
    auto session = OpenSession(so, &why);
    if (!session) return Fail(why);
    eng::HeadlessRunner run(*session->engine);
    run.RunFrames(*o.frames);
    return Emit(eng::FormatSceneJson(eng::WriteScene(eng::SceneRoots(*session->engine, true))), o.out);
  } catch (const eng::ContentError& e) {
    return Fail(e.what());
  }
}

}  // namespace slots
