#pragma once
// The socket side of slots-server, the one place the HTTP library is used:
// it reads each request off the wire, turns it into a PlainRequest, answers
// it with the handler and writes the PlainReply back (Content-Length, HEAD,
// Range and keep-alive are the library's). What never reaches the handler
// (a request the library cannot read: 400, 413, 414, 416) still gets a text
// body and the cross-origin headers, and every request gets its access-log
// line: address, method, path (never the query), status and bytes.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/plain_http.hpp"
#include "server/web_files.hpp"

namespace slots::server {

class HttpListener {
 public:
  using Handler = std::function<PlainReply(const PlainRequest&)>;
  using LogSink = std::function<void(std::string_view line)>;
  // `web` gives the cross-origin headers of the library's own refusals;
  // `threads`: connections served at once.
  HttpListener(Handler handler, LogSink log, WebFolder web, int threads);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // The port bound (port 0: any free one), or -1 when the address cannot be bound.
  int Bind(const std::string& host, int port);
  // Serves the bound port until Stop(); false when it could not.
  bool Listen();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace slots::server
