/*
 * Forwards each request to the client and keeps the unfinished ones, so that BeforeRoutines() can
 * call Done() on them, which takes over a reply, and drop those that are finished.
 */
#include "platform/http/http_service.hpp"

#include <algorithm>

namespace eng {

std::shared_ptr<HttpRequest> HttpService::Get(const std::string& url) {
  auto r = client_->Get(url);
  if (!r->Done()) inFlight_.push_back(r);
  return r;
}

std::shared_ptr<HttpRequest> HttpService::Send(HttpCall call) {
  auto r = client_->Send(std::move(call));
  if (!r->Done()) inFlight_.push_back(r);
  return r;
}

void HttpService::BeforeRoutines(Engine&) {
  inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(), [](const auto& r) { return r->Done(); }),
                  inFlight_.end());
}

}  // namespace eng
