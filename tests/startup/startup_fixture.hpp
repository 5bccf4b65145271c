#pragma once
// One launch of the game's start-up scenes and screens: an engine with
// in-memory stored settings, the scripted HTTP client and every game scene
// registered; taps on the GUI pass's controls go through the input queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_session.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/fake_http_client.hpp"
#include "platform/http/http_service.hpp"
#include "platform/leaderboard/leaderboard_client.hpp"
#include "services/consent.hpp"

namespace startup_test {

inline const char* kBoard = "http://board.test";
inline const char* kReadCode = "read-code-123";
inline const char* kWriteCode = "write-code-456";

struct Game {
  Game() {
    auto s = std::make_unique<eng::MemorySettings>();
    settings = s.get();
    engine.SetSettings(std::move(s));
    engine.services().Add<eng::HttpService>(httpClient);
    engine.services().Add<eng::LeaderboardAccess>(eng::LeaderboardAccess{kBoard, kReadCode, kWriteCode});
    slots::Consent::ResetForRun();
    slots::RegisterGameScenes(engine);
  }
  ~Game() { slots::Consent::ResetForRun(); }

  // The last GUI pass's control showing exactly this text; null when none.
  const eng::GuiDrawCommand* Shown(std::string_view text) { return engine.gui().drawList().FindText(text); }
  // Presses and releases the pointer at the middle of a control of the last pass.
  bool Tap(std::string_view text) {
    const eng::GuiDrawCommand* c = Shown(text);
    if (!c) return false;
    TapAt({c->rect.x + c->rect.width / 2, c->rect.y + c->rect.height / 2});
    return true;
  }
  // A point in GUI pixels (top-left origin).
  void TapAt(eng::Vec2 gui) {
    engine.input().InjectTap({gui.x, static_cast<float>(engine.screen().height) - gui.y});
    run.RunFrames(2);
  }
  void Type(const std::string& text) {
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::Text;
    e.text = text;
    engine.input().Inject(e);
    run.RunFrames(1);
  }

  std::shared_ptr<eng::FakeHttpClient> httpClient = std::make_shared<eng::FakeHttpClient>();
  eng::FakeHttpClient& http = *httpClient;
  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  eng::LogCapture log{engine.log()};
  eng::MemorySettings* settings = nullptr;
};

}  // namespace startup_test
