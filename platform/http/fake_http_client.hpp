#pragma once
// A scripted HTTP client for tests: replies are set per address (exact, or
// by prefix when the key ends in '*'); an address with no reply fails with
// "no route". Held replies stay in flight until Release(). Requests other
// than GET are answered under "METHOD url" (e.g. "POST http://h/scores").
#include <map>
#include <string>
#include <vector>

#include "platform/http/http_client.hpp"

namespace eng {

class FakeHttpClient final : public HttpClient {
 public:
  void Reply(std::string url, std::string text) { replies_[std::move(url)] = HttpReply{200, std::move(text), {}}; }
  void Fail(std::string url, std::string error) { replies_[std::move(url)] = HttpReply{0, {}, std::move(error)}; }
  // A server that answers with an error status.
  void FailStatus(std::string url, int status) {
    replies_[std::move(url)] = HttpReply{status, {}, "HTTP status " + std::to_string(status)};
  }
  // New requests stay unanswered until Release().
  void Hold(bool on) { hold_ = on; }
  void Release();

  std::shared_ptr<HttpRequest> Get(const std::string& url) override;
  std::shared_ptr<HttpRequest> Send(HttpCall call) override;
  const std::vector<std::string>& requested() const { return requested_; }
  // Every request with its headers and body, in order (GETs too).
  const std::vector<HttpCall>& calls() const { return calls_; }
  size_t held() const { return held_.size(); }

 private:
  HttpReply Answer(const std::string& url) const;
  std::map<std::string, HttpReply> replies_;
  std::vector<std::string> requested_;
  std::vector<HttpCall> calls_;
  std::vector<std::shared_ptr<HttpRequest>> held_;
  bool hold_ = false;
};

}  // namespace eng
