// Known secret values given to the game (its advertising keys and ids) and
// to the back end: none of them may show up in a log line, on a screen, in an
// address the game opens or requests, or in what the game writes to disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/bot.hpp"
#include "app/game_session.hpp"
#include "http/server_fixture.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"
#include "support/temp_dir.hpp"

namespace {

struct Secret {
  const char* env;
  const char* value;
};

const Secret kSecrets[] = {
    {"SLOTS_MEDIATION_KEY", "5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e7"},
    {"SLOTS_VIDEO_APP_ID", "5ec7e7ba5e5ec7e7ba5e5ec7"},
    {"SLOTS_PELOR_APP_ID", "pl-app-pub-9999888877776666~5555444433"},
    {"SLOTS_PELOR_BANNER", "pl-app-pub-9999888877776666/1111000011"},
    {"SLOTS_PELOR_INTERSTITIAL", "pl-app-pub-9999888877776666/2222000022"},
};

// The parts of a secret that give it away on their own.
std::vector<std::string> Tells(const std::string& secret) {
  std::vector<std::string> out{secret};
  if (secret.rfind("pl-app-pub-", 0) == 0) {
    out.push_back(secret.substr(11, 16));
    out.push_back(secret.substr(28));
  }
  return out;
}

std::string Leak(const std::string& where, const std::string& text) {
  for (const Secret& s : kSecrets)
    for (const std::string& tell : Tells(s.value))
      if (text.find(tell) != std::string::npos) return std::string(s.env) + " in " + where + ": " + text.substr(0, 200);
  return {};
}

}  // namespace

TEST(Secrets, NoKeyReachesALogAScreenAnAddressOrTheDisk) {
  testing_support::ServerOnLoopback server;
  ASSERT_TRUE(server.started());
  testing_support::TempDir dir("secrets");
  for (const Secret& s : kSecrets) ::setenv(s.env, s.value, 1);
  ::setenv("SLOTS_SERVER", server.base().c_str(), 1);
  std::vector<std::string> leaks;
  {
    slots::SessionOptions so;
    so.seed = 9;
    so.dataDir = dir.path();
    so.advertising = true;
    so.startScene = "Plomvale";
    std::string error;
    auto session = slots::OpenSession(so, &error);
    for (const Secret& s : kSecrets) ::unsetenv(s.env);
    ::unsetenv("SLOTS_SERVER");
    ASSERT_TRUE(session) << error;
    eng::Engine& e = *session->engine;
    std::vector<std::string> lines;
    e.log().AddSink([&lines](std::string_view l) { lines.emplace_back(l); });
    slots::Bot bot(e, 9);
    eng::HeadlessRunner run(e);
    while (e.time().time < 90) {
      const auto f = bot.Step();
      ASSERT_FALSE(f) << f->Describe();
      run.RunFrames(1);
      if (e.time().frameCount % 15) continue;
      // Everything written on screen now: UI texts, world labels, the GUI pass.
      for (eng::GameObject* go : e.HierarchyOrder()) {
        for (eng::UiText* t : go->GetComponents<eng::UiText>())
          if (auto l = Leak("a UI text", t->text); !l.empty()) leaks.push_back(l);
        for (eng::TextLabel* t : go->GetComponents<eng::TextLabel>())
          if (auto l = Leak("a label", t->text); !l.empty()) leaks.push_back(l);
      }
      for (const eng::GuiDrawCommand& c : e.gui().drawList().commands)
        if (auto l = Leak("the GUI", c.text); !l.empty()) leaks.push_back(l);
    }
    for (const std::string& url : e.application().openedUrls())
      if (auto l = Leak("an opened address", url); !l.empty()) leaks.push_back(l);
    e.SendApplicationQuit();
    for (const std::string& line : lines)
      if (auto l = Leak("the log", line); !l.empty()) leaks.push_back(l);
  }
  // What reached the back end (each request's address) and what it logged.
  for (const std::string& line : server.log())
    if (auto l = Leak("the server's log", line); !l.empty()) leaks.push_back(l);
  EXPECT_FALSE(server.log().empty());
  // Every file the game left in its data folder, byte for byte.
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!f.is_regular_file()) continue;
    std::ifstream in(f.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (auto l = Leak("the file " + f.path().filename().string(), bytes); !l.empty()) leaks.push_back(l.substr(0, 120));
  }
  for (const std::string& l : leaks) ADD_FAILURE() << l;
}
