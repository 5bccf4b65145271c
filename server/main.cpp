// slots-server: the game's own back end (ad sources, consent country, house ads, leaderboard).
#include <CLI/CLI.hpp>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "server/slots_server.hpp"

namespace {

// Keeps log lines whole: the main thread, the stopper thread and the server all write through
// LogLine.
std::mutex outMutex;

// Stamps are in UTC. gmtime_r fills a local struct, so threads share no buffer. The time is taken
// before the lock, so two lines may appear slightly out of order.
void LogLine(std::string_view line) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::lock_guard lock(outMutex);
  std::cout << stamp << " " << line << std::endl;
}

// Where the server keeps what it writes (the leaderboard's SQLite file).
std::string StateFolder() {
  // A variable set to empty counts as unset. SLOTS_SERVER_DATA is used exactly as given, the other
  // two get a subfolder, and without any of them the working directory is used.
  if (const char* d = std::getenv("SLOTS_SERVER_DATA"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/dravolk-slots-server";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/dravolk-slots-server";
  return ".";
}

// Leaves the value alone when the variable is unset or empty, so an empty variable cannot clear a
// code from the file.
void FromEnvironment(const char* name, std::string& out) {
  if (const char* v = std::getenv(name); v && *v) out = v;
}

}  // namespace

// Checks everything before serving: command line, configuration, access codes, then the store.
// Exit status 2 means a mistake on the command line, 1 a failure in the configuration, the store
// or the server, and 0 a normal stop or a request for help.
int main(int argc, char** argv) {
  CLI::App app{"slots-server: the Dravolk Slots back end (ad sources, consent country, house advertising, leaderboard)."};
  std::string listen = "127.0.0.1:8787";
  std::string configPath = std::string(SLOTS_ASSETS_DIR) + "/server/slots-server.json";
  std::string dataDir;
  app.add_option("--listen", listen, "Address to listen on, HOST:PORT (port 0: any free port)")->capture_default_str();
  app.add_option("--config", configPath, "Configuration file (JSON)")->capture_default_str();
  app.add_option("--data-dir", dataDir, "Folder of the house-ad creatives (default: the configuration file's folder)");
  std::string store = "sqlite";
  app.add_option("--store", store,
                 "Leaderboard store: sqlite (leaderboard.db in $SLOTS_SERVER_DATA, default "
                 "~/.local/share/dravolk-slots-server), sqlite:PATH, or redis://HOST:PORT (shared by several servers)")
      ->capture_default_str();
  std::string webRoot;
  std::vector<std::string> webOrigins;
  app.add_option("--web", webRoot, "Also serve the browser build's page from this folder (e.g. build/web)");
  app.add_option("--web-origin", webOrigins,
                 "An origin (https://host[:port]) whose pages may call the API; loopback pages always may");
  try {
    // CallForHelp derives from ParseError, so it has to be caught first, or --help would end as an
    // error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "slots-server: " << e.what() << " (see slots-server --help)\n";
    return 2;
  }
  std::string host;
  int port = 0;
  if (!slots::server::ParseListen(listen, host, port)) {
    std::cerr << "slots-server: --listen wants HOST:PORT, e.g. 127.0.0.1:8787; got \"" << listen << "\"\n";
    return 2;
  }
  slots::server::ServerConfig config;
  try {
    config = slots::server::LoadServerConfig(configPath);
  } catch (const std::exception& e) {
    std::cerr << "slots-server: " << e.what() << "\n";
    return 1;
  }
  if (!webRoot.empty()) {
    std::error_code ec;
    // With the error code passed in, a missing or unreadable folder yields false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(std::filesystem::path(webRoot) / "index.html", ec)) {
      std::cerr << "slots-server: --web " << webRoot << " has no index.html (build it with scripts/web)\n";
      return 2;
    }
    config.web.root = webRoot;
    LogLine("slots-server: serving the browser page from " + webRoot);
  }
  for (const std::string& origin : webOrigins) {
    if (!slots::server::IsOrigin(origin)) {
      std::cerr << "slots-server: --web-origin wants scheme://host[:port] with no path, e.g. https://play.example.com; got \""
                << origin << "\"\n";
      return 2;
    }
    config.web.origins.push_back(origin);
  }
  // The access codes are secrets: the environment may set them instead of the file.
  FromEnvironment("SLOTS_LEADERBOARD_PUBLIC_CODE", config.leaderboard.publicCode);
  FromEnvironment("SLOTS_LEADERBOARD_PRIVATE_CODE", config.leaderboard.privateCode);
  // Runs after the environment has been applied, so codes from either source are checked. An empty
  // code passes, as it just leaves the leaderboard off.
  for (const std::string* code : {&config.leaderboard.publicCode, &config.leaderboard.privateCode})
    if (!code->empty() && !slots::server::IsAccessCode(*code)) {
      std::cerr << "slots-server: a leaderboard access code must be 8 to 128 letters, digits, '-' or '_'\n";
      return 1;
    }
  // With equal codes, anyone holding the public one could also write scores.
  if (config.leaderboard.enabled() && config.leaderboard.publicCode == config.leaderboard.privateCode) {
    std::cerr << "slots-server: the leaderboard's public and private codes must differ\n";
    return 1;
  }
  std::unique_ptr<slots::server::LeaderboardStore> board;
  if (config.leaderboard.enabled()) {
    try {
      if (store == "sqlite") {
        const std::string folder = StateFolder();
        std::error_code ec;
        // A failure here is not reported by itself; opening the board next decides whether
        // start-up goes on.
        std::filesystem::create_directories(folder, ec);
        board = slots::server::OpenBoard("sqlite:" + folder + "/leaderboard.db", folder);
      } else {
        board = slots::server::OpenBoard(store, ".");
      }
    } catch (const std::exception& e) {
      std::cerr << "slots-server: " << e.what() << "\n";
      return 1;
    }
    LogLine("slots-server: leaderboard in " + board->Describe());
  } else {
    LogLine("slots-server: no leaderboard codes configured; the leaderboard is off");
  }
  if (dataDir.empty()) {
    // For example, "conf/server.json" gives "conf", and a bare "server.json" gives the working
    // directory.
    const auto slash = configPath.rfind('/');
    dataDir = slash == std::string::npos ? "." : configPath.substr(0, slash);
  }

  // Ctrl-C and SIGTERM stop the server cleanly: a thread of its own waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread is started, since threads inherit the mask. A thread with these
  // signals unblocked could receive one, and the default action would end the process without
  // Stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The configuration and the board are moved in, so neither may be used below this line.
  slots::server::SlotsServer server(std::move(config), dataDir, LogLine, std::move(board));
  // Captures the signal set and the server by reference, so it has to be joined before main
  // returns and destroys them.
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    LogLine("slots-server: stopping");
    server.Stop();
  });
  const bool ok = server.Run(host, port);
  if (!ok) {
    std::cerr << "slots-server: " << server.error() << "\n";
    // The stopper is still in sigwait when start-up fails. Sending it SIGTERM directly wakes it,
    // so the join can finish; it then logs and calls Stop() as for a real signal.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 1;
  }
  // Destroying a thread that is still joinable would terminate the process, so it is joined on
  // this path too, with a signal first in case it is still waiting.
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return 0;
}
