/*
 * Starts a throwaway server as soon as a test constructs it: a creative goes into a temporary
 * folder, the configuration text is parsed and the server begins to listen. Malformed text throws
 * out of the constructor, while a failed start only shows in started(), so tests assert that
 * before using base(). Access lines arrive through a callback that appends under a mutex, and
 * log() takes the same mutex to hand back a copy.
 */
#pragma once
// A slots-server in this process on a free loopback port, with a small
// configuration of its own; stopped with the fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/slots_server.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

// Fill rates are only 0 or 1, so no reply depends on chance. In the mediation order lumina has
// rate 0, which makes harbor the first that can fill and quill the next.
inline const char* kSmallServerConfig = R"({
  "bundles": {"com.example.game": {"sources": [2, 2, 3, 2], "networksOff": ["harbor"],
                                   "keyFromServer": "yes",
                                   "pelorBanner": "pl-app-pub-1111111111111111/2222222222"}},
  "consentCountries": ["DE", "FR", "GB", "CH"],
  "defaultCountry": "DE",
  "networks": {"pelor": {"fillRate": 1, "latencyMs": 0}, "harbor": {"fillRate": 1, "latencyMs": 0},
               "lumina": {"fillRate": 0, "latencyMs": 0}, "quill": {"fillRate": 1, "latencyMs": 0},
               "video": {"fillRate": 0, "latencyMs": 0}, "slow": {"fillRate": 1, "latencyMs": 1500}},
  "mediationOrder": ["lumina", "harbor", "quill"],
  "creatives": [{"id": "one", "file": "one.svg", "headline": "Play One", "color": "#102030"}]
})";

class ServerOnLoopback {
 public:
  explicit ServerOnLoopback(const std::string& configText = kSmallServerConfig,
                            std::unique_ptr<slots::server::LeaderboardStore> board = nullptr) {
    {
      std::ofstream(dir_.path() / "one.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    }
    server_ = std::make_unique<slots::server::SlotsServer>(
        slots::server::ParseServerConfig(configText, "test.json"), dir_.path().string(),
        [this](std::string_view line) {
          std::lock_guard lock(logMutex_);
          log_.emplace_back(line);
        },
        std::move(board));
    // Port 0 lets the system pick a free port; base() asks the server which one it got.
    started_ = server_->Start("127.0.0.1", 0);
  }
  bool started() const { return started_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }
  slots::server::SlotsServer& server() { return *server_; }
  std::vector<std::string> log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  void Stop() { server_->Stop(); }

 private:
  // The log outlives the server, whose threads write to it.
  std::mutex logMutex_;
  std::vector<std::string> log_;
  // Declared before server_, so the folder is removed only after the server is destroyed.
  TempDir dir_{"slots-server"};
  std::unique_ptr<slots::server::SlotsServer> server_;
  bool started_ = false;
};

}  // namespace testing_support
