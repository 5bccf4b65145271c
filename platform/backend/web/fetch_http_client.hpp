#pragma once
// The HTTP client in the browser: each request is the page's own fetch(),
// with the same rules as the desktop client. The whole request, body
// included, is given up after HttpOptions::timeoutSeconds; redirects are not
// followed; a status of 400 or more is an error with its status kept; a body
// longer than maxReplyBytes is an error. GET and POST, with headers. Replies
// arrive between frames and are taken over in the frame loop as on desktop.
#include <memory>

#include "platform/http/http_client.hpp"

namespace eng::web {

class FetchHttpClient final : public HttpClient {
 public:
  explicit FetchHttpClient(HttpOptions options = {}) : options_(options) {}
  ~FetchHttpClient() override;  // unfinished requests complete with an error
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  std::shared_ptr<HttpRequest> Get(const std::string& url) override;
  std::shared_ptr<HttpRequest> Send(HttpCall call) override;

 private:
  HttpOptions options_;
};

}  // namespace eng::web
