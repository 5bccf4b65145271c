#include "app/game_session.hpp"

#include <random>

#include "app/sample_scene.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/settings_sqlite.hpp"

namespace slots {

std::optional<Session> OpenSession(const SessionOptions& opts, std::string* error) {
  Session s;
  s.engine = std::make_unique<eng::Engine>();
  eng::Engine& e = *s.engine;
  s.dataDir = opts.dataDir.empty() ? eng::DefaultDataDir() : opts.dataDir;
  if (opts.logToStderr) e.log().AddSink(eng::Log::StderrSink());
  if (!opts.inMemorySettings) {
    std::string why;
    auto store = eng::SqliteSettings::Open(s.dataDir, e.log(), &why);
    if (!store) {
      if (error) *error = why.empty() ? "cannot open the stored settings in " + s.dataDir.string() : why;
      return std::nullopt;
    }
    std::error_code ec;
    e.log().AddSink(eng::Log::FileSink((s.dataDir / "slots.log").string()));
    e.SetSettings(std::move(store));
  }
  e.random().Seed(opts.seed ? *opts.seed : std::random_device{}());
  RegisterGameScenes(e);
  std::string start = opts.startScene.empty() ? StartSceneName() : opts.startScene;
  if (!e.HasScene(start)) {
    if (error) *error = "unknown scene \"" + start + "\"";
    return std::nullopt;
  }
  e.LoadSceneNow(start);
  return s;
}

void RegisterGameScenes(eng::Engine& engine) {
  RegisterSampleScene(engine);
  RegisterPlomvaleScene(engine);
}

std::string StartSceneName() { return kPlomvaleSceneName; }

}  // namespace slots
