#include "platform/http/fake_http_client.hpp"

namespace eng {

HttpReply FakeHttpClient::Answer(const std::string& url) const {
  if (auto it = replies_.find(url); it != replies_.end()) return it->second;
  for (const auto& [key, reply] : replies_)
    if (!key.empty() && key.back() == '*' && url.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0) return reply;
  return HttpReply{0, {}, "no route to " + url};
}

std::shared_ptr<HttpRequest> FakeHttpClient::Get(const std::string& url) {
  requested_.push_back(url);
  auto r = std::make_shared<HttpRequest>(url);
  if (hold_)
    held_.push_back(r);
  else
    r->Complete(Answer(url));
  return r;
}

void FakeHttpClient::Release() {
  hold_ = false;
  for (auto& r : held_) r->Complete(Answer(r->url()));
  held_.clear();
}

}  // namespace eng
