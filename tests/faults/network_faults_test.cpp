// The game against a back end that is down, stalls past the timeout, answers
// garbage or hangs up in the middle of a reply: the frames go on, the bot
// finds every screen usable, and nothing is stored as if a request had worked.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/bot.hpp"
#include "app/game_session.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/http_service.hpp"

namespace {

enum class Fault { Down, Stall, Garbage, CutMidReply, NotJson };

// A loopback listener that misbehaves in one way for every connection.
class FaultyServer {
 public:
  explicit FaultyServer(Fault f) : fault_(f) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind";
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (f == Fault::Down) {
      ::close(fd_);  // nothing listens on the port any more
      fd_ = -1;
      return;
    }
    ::listen(fd_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FaultyServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

 private:
  void Serve() {
    std::vector<int> held;  // stalled connections stay open until the end
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      char buf[4096];
      pollfd pc{c, POLLIN, 0};
      if (::poll(&pc, 1, 1000) > 0) (void)::recv(c, buf, sizeof buf, 0);
      ++requests_;
      auto send = [c](const std::string& s) { (void)::send(c, s.data(), s.size(), MSG_NOSIGNAL); };
      switch (fault_) {
        case Fault::Stall:
          held.push_back(c);
          continue;
        case Fault::Garbage: {
          std::string junk;
          for (int i = 0; i < 700; ++i) junk.push_back(static_cast<char>((i * 131 + 7) & 0xff));
          send(junk);
          break;
        }
        case Fault::CutMidReply:
          send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 400\r\n\r\n2|3|1|{\"key\":\"ab");
          break;
        case Fault::NotJson:
          send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 19\r\nConnection: close\r\n\r\n<html>oops</html>\r\n");
          break;
        case Fault::Down:
          break;
      }
      ::close(c);
    }
    for (int c : held) ::close(c);
  }

  Fault fault_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace

TEST(NetworkFaults, TheGamePlaysOnAndStoresNothingFromABrokenBackEnd) {
  struct Case {
    const char* name;
    Fault fault;
  };
  const Case cases[] = {{"down", Fault::Down},
                        {"holds the request unanswered", Fault::Stall},
                        {"answers garbage", Fault::Garbage},
                        {"hangs up mid-reply", Fault::CutMidReply},
                        {"answers a web page", Fault::NotJson}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultyServer server(c.fault);
    ::setenv("SLOTS_SERVER", server.base().c_str(), 1);
    slots::SessionOptions so;
    so.seed = 4;
    so.inMemorySettings = true;
    so.advertising = true;
    so.startScene = "Plomvale";
    std::string error;
    auto s = slots::OpenSession(so, &error);
    ::unsetenv("SLOTS_SERVER");
    ASSERT_TRUE(s) << error;
    eng::Engine& e = *s->engine;
    slots::Bot bot(e, 4);
    eng::HeadlessRunner run(e);
    // 40 s of game time while every request to the back end fails or waits.
    while (e.time().time < 40) {
      const auto f = bot.Step();
      ASSERT_FALSE(f) << f->Describe();
      run.RunFrames(1);
    }
    EXPECT_GE(e.time().frameCount, 2400u);
    if (c.fault != Fault::Down) {
      EXPECT_GT(server.requests(), 0);
    }
    auto* http = e.services().Find<eng::HttpService>();
    ASSERT_NE(http, nullptr);
    // Nothing the back end would have given is kept as if it had come.
    for (const char* key : {"KeyFromServer", "PelorAppId", "PelorBanner", "PelorInterstitial", "AgreeBool"})
      EXPECT_FALSE(e.settings().HasKey(key)) << key;
    EXPECT_GE(bot.actions(), 15u);  // it kept pressing: the screens stayed usable
  }
}
