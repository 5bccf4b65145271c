// The web page's `main`: opens the game (the browser's storage, the page's
// canvas) and hands the frame loop to the browser's animation frame. main
// returns at once; the game lives on in the page.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/backend/web/web_runner.hpp"
#include "web/web_session.hpp"

namespace {

// One page, one game: they live as long as the page does.
std::unique_ptr<slots::web::WebSession> gSession;
std::unique_ptr<eng::web::WebRunner> gRunner;

}  // namespace

int main(int argc, char** argv) {
  slots::web::WebSessionOptions options;
  std::string error;
  if (!slots::web::ParseWebArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "slots: %s\n", error.c_str());
    return 1;
  }
  gSession = slots::web::OpenWebSession(options, &error);
  if (!gSession) {
    std::fprintf(stderr, "slots: %s\n", error.c_str());
    return 1;
  }
  gRunner = eng::web::WebRunner::Open(*gSession->engine, &error);
  if (!gRunner) {
    std::fprintf(stderr, "slots: %s\n", error.c_str());
    return 1;
  }
  gRunner->Start(nullptr);
  return 0;
}
