#pragma once
// The HTTP client as an engine service: game code finds it with
// engine.services().Find<HttpService>() and starts its GETs through it; just
// before the routines phase of each frame the service takes over every reply
// that has come in, so a routine waiting in AwaitReply resumes on that frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/services.hpp"
#include "platform/http/http_client.hpp"

namespace eng {

class HttpService final : public EngineService {
 public:
  explicit HttpService(std::shared_ptr<HttpClient> client) : client_(std::move(client)) {}

  std::shared_ptr<HttpRequest> Get(const std::string& url);
  std::shared_ptr<HttpRequest> Send(HttpCall call);
  const std::shared_ptr<HttpClient>& client() const { return client_; }
  size_t inFlight() const { return inFlight_.size(); }

  void BeforeRoutines(Engine& engine) override;

 private:
  std::shared_ptr<HttpClient> client_;
  std::vector<std::shared_ptr<HttpRequest>> inFlight_;
};

}  // namespace eng
