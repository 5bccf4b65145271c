#pragma once
// What the web page takes from the browser besides drawing and input: the
// stored settings (with the ledger and history), HTTP and sound. The web
// session (web/web_session.cpp) calls these factories once at start-up and
// the frame loop (web_runner.cpp) drives the sound; their browser halves live
// beside them in platform/backend/web (C++ files and emscripten JavaScript
// libraries, picked up by cmake/web.cmake).
//
// web_services_first.cpp holds first versions (in memory, no network, no
// sound) so the page runs before the browser's own are written; the real
// ones replace that file.
#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/http_client.hpp"

namespace eng::web {

// The stored settings, the ledger and the play history, kept in the browser's
// own storage and written through, with the desktop's keys and encodings.
// Nothing with a one-line reason in *error when the storage cannot be used at
// all (the page then says so and plays without keeping anything).
std::unique_ptr<Settings> OpenWebSettings(Log& log, std::string* error);

// GET and POST through the browser's fetch, replies handed over on the frame
// loop like the desktop client's.
std::shared_ptr<HttpClient> MakeWebHttpClient(Log& log);

// Sound through WebAudio from the same synthesised recipes as the desktop.
class WebSound {
 public:
  virtual ~WebSound() = default;
  // Synthesises every clip the loaded objects name (start-up and after each scene load).
  virtual void Prepare(Engine& engine) = 0;
  // Brings what sounds in line with the audio sources, once per frame after the step.
  virtual void Sync(Engine& engine) = 0;
  // The page was hidden or shown again (a phone's tab switch): hold or resume.
  virtual void SetPaused(bool paused) = 0;
};

// Nothing when the page has no sound (the game then plays silent).
std::unique_ptr<WebSound> MakeWebSound(Log& log);

}  // namespace eng::web
