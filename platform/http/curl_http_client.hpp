#pragma once
// The HTTP client on libcurl: one worker thread drives every transfer through
// curl's multi interface, so a slow server never holds up the frame loop.
// TLS peers and host names are verified; only http and https are spoken;
// redirects are not followed; a status of 400 or more is an error (its
// status is kept in the reply). GET and POST.
#include <memory>

#include "platform/http/http_client.hpp"

namespace eng {

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpOptions options = {});
  ~CurlHttpClient() override;  // unfinished requests complete with an error
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::shared_ptr<HttpRequest> Get(const std::string& url) override;
  std::shared_ptr<HttpRequest> Send(HttpCall call) override;

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace eng
