#pragma once
// GET requests that return text, awaited inside routines.
//
//   auto reply = co_await eng::AwaitReply(http.Get(url));
//   if (!reply.error.empty()) ...   // failed: the error text is never empty
//
// The client does its network work off the main thread; a request's reply is
// taken over on the main thread when a routine (or anyone) asks Done(), so
// the game only ever sees finished replies in its own frame loop.
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/routine.hpp"

namespace eng {

struct HttpReply {
  int status = 0;       // HTTP status; 0 when no reply came
  std::string text;     // the body (empty on error)
  std::string error;    // empty on success, a short reason otherwise
  bool ok() const { return error.empty(); }
};

struct HttpOptions {
  double timeoutSeconds = 10;        // the whole request, connect included
  size_t maxReplyBytes = 64 * 1024;  // a longer body is an error
};

// A request with more than an address: a method, headers (e.g. an access
// code, which then never appears in the address) and a body.
struct HttpCall {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string contentType = "application/json";
};

// One request in flight. Complete() may be called from any thread, once;
// Done() and reply() belong to the main thread.
class HttpRequest {
 public:
  explicit HttpRequest(std::string url) : url_(std::move(url)) { call_.url = url_; }
  explicit HttpRequest(HttpCall call) : url_(call.url), call_(std::move(call)) {}
  const std::string& url() const { return url_; }
  const HttpCall& call() const { return call_; }

  void Complete(HttpReply reply);
  // True once the reply is in; the first true takes it over.
  bool Done();
  const HttpReply& reply() const { return reply_; }

 private:
  std::string url_;
  HttpCall call_;
  std::mutex mutex_;
  bool completed_ = false;
  HttpReply incoming_;
  bool done_ = false;
  HttpReply reply_;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts a GET for a full address (scheme, host, path and query).
  virtual std::shared_ptr<HttpRequest> Get(const std::string& url) = 0;
  // Starts any request. A client that speaks only plain GETs fails the
  // others at once.
  virtual std::shared_ptr<HttpRequest> Send(HttpCall call);
};

// co_await AwaitReply(request): resumes, on a later frame's routines pass,
// once the reply is in (at once when it already is), and yields the reply.
struct HttpAwait : WaitUntil {
  std::shared_ptr<HttpRequest> request;
  bool await_ready() const noexcept { return request->Done(); }
  HttpReply await_resume() const { return request->reply(); }
};

inline HttpAwait AwaitReply(std::shared_ptr<HttpRequest> request) {
  auto r = request;
  return HttpAwait{WaitUntil{[r] { return r->Done(); }}, std::move(request)};
}

// "%XX" for everything but the unreserved characters (letters, digits, "-._~").
std::string PercentEncode(std::string_view text);
// base + "?" (or "&" when base has a query) + k=v pairs, percent-encoded.
std::string WithQuery(std::string base, std::initializer_list<std::pair<std::string_view, std::string_view>> query);

}  // namespace eng
