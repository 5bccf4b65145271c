/*
 * Starts a redis-server child process and waits until its port accepts connections. The
 * constructor finds the program with FindRedisServer, takes a port from FreeLoopbackPort and polls
 * it with PortAnswers, trying up to three ports. It does not throw when the server is missing or
 * will not start, so a test must ask running() before it uses port(). pid_ is set only once the
 * port has answered, and the destructor stops a process only then.
 */
#pragma once
// A redis-server of the test's own on a free loopback port, nothing saved to
// disk, stopped (SIGTERM, then waited for) with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"

namespace testing_support {

// The redis-server program on PATH; empty when it is not installed.
inline std::string FindRedisServer() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Uses <= so that a PATH ending in a colon still gives its last, empty entry, which means the
  // current folder.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / "redis-server";
    if (::access(p.c_str(), X_OK) == 0) return p.string();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// A port nobody listens on right now (the kernel's pick).
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  // 0 when no port could be had. The port is free again once the socket is closed, so another
  // program can take it before the server does; that is why the constructor retries.
  return port;
}

inline bool PortAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

class RedisOnLoopback {
 public:
  RedisOnLoopback() {
    const std::string bin = FindRedisServer();
    if (bin.empty()) return;
    for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) {
      port_ = FreeLoopbackPort();
      const std::string portText = std::to_string(port_);
      const std::string logFile = (dir_.path() / "redis.log").string();
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::execl(bin.c_str(), bin.c_str(), "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "",
                "--appendonly", "no", "--dir", dir_.path().c_str(), "--loglevel", "warning", "--logfile", logFile.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (pid < 0) return;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < until && !PortAnswers(port_)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) break;  // it exited: port taken meanwhile, try another
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (PortAnswers(port_)) {
        pid_ = pid;
      } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }
  ~RedisOnLoopback() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would stop the same process a second time.
  RedisOnLoopback(const RedisOnLoopback&) = delete;
  RedisOnLoopback& operator=(const RedisOnLoopback&) = delete;

  bool installed() const { return !FindRedisServer().empty(); }
  bool running() const { return pid_ > 0; }
  // Means something only while running() is true; after failed attempts it still holds the last
  // port tried.
  int port() const { return port_; }

 private:
  TempDir dir_{"redis"};
  // Must be checked before it reaches kill(), where -1 would signal every process the user may
  // signal.
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
