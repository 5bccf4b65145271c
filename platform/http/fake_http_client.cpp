/*
 * Records each request, then answers it from the table of replies, either at once or when Release
 * is called.
 */
#include "platform/http/fake_http_client.hpp"

namespace eng {

HttpReply FakeHttpClient::Answer(const std::string& url) const {
  if (auto it = replies_.find(url); it != replies_.end()) return it->second;
  for (const auto& [key, reply] : replies_)
    if (!key.empty() && key.back() == '*' && url.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0) return reply;
  return HttpReply{0, {}, "no route to " + url};
}

std::shared_ptr<HttpRequest> FakeHttpClient::Get(const std::string& url) { return Send(HttpCall{"GET", url, {}, {}, {}}); }

namespace {
std::string KeyOf(const HttpCall& c) { return c.method == "GET" ? c.url : c.method + " " + c.url; }
}  // namespace

std::shared_ptr<HttpRequest> FakeHttpClient::Send(HttpCall call) {
  requested_.push_back(KeyOf(call));
  calls_.push_back(call);
  auto r = std::make_shared<HttpRequest>(std::move(call));
  if (hold_)
    held_.push_back(r);
  else
    r->Complete(Answer(KeyOf(r->call())));
  return r;
}

void FakeHttpClient::Release() {
  // Answers are looked up now, so a reply set while the requests were held still counts.
  hold_ = false;
  for (auto& r : held_) r->Complete(Answer(KeyOf(r->call())));
  held_.clear();
}

}  // namespace eng
