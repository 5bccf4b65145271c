#pragma once
// What the game asks of the application and the device: quitting, opening a
// web address, internet reachability, the screen.
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

struct Screen {
  int width = 600;
  int height = 1024;
  // Pixels per density-independent pixel (1 on a 160 dpi screen).
  float density = 1;
  // The game asks for the screen never to dim; desktop backends honour it.
  bool neverSleep = false;
};

class Application {
 public:
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Opens a web address through the platform hook; every address is also
  // recorded so tests and automation can see it.
  void OpenURL(const std::string& url) {
    openedUrls_.push_back(url);
    if (openUrlHook_) openUrlHook_(url);
  }
  void SetOpenUrlHook(std::function<void(const std::string&)> hook) { openUrlHook_ = std::move(hook); }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string platform = "Linux";  // "Android" on a phone
  bool isMobilePlatform = false;
  int targetFrameRate = 60;

 private:
  bool quitRequested_ = false;
  std::function<void(const std::string&)> openUrlHook_;
  std::vector<std::string> openedUrls_;
};

}  // namespace eng
