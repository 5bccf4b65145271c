#include "server/http_listener.hpp"

#include <httplib.h>

#include <utility>

namespace slots::server {
namespace {

// The library's request, as the handler reads it.
PlainRequest PlainFrom(const httplib::Request& req) {
  PlainRequest plain;
  plain.method = req.method;
  plain.path = req.path;
  plain.params.insert(req.params.begin(), req.params.end());
  plain.headers.insert(req.headers.begin(), req.headers.end());
  plain.body = req.body;
  plain.peer = req.remote_addr;
  return plain;
}

void WriteReply(PlainReply reply, httplib::Response& res) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.contentType.empty()) res.body = std::move(reply.body);
  else res.set_content(std::move(reply.body), reply.contentType);
}

void TextReply(httplib::Response& res, int status, const char* text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

bool ReadTarget(std::string_view target, PlainRequest& req) {
  // As the library reads a request line: the target split at '?' (empty
  // parts skipped, spaces around a part trimmed), the first part the
  // percent-decoded path, the second the query; a third refuses the request.
  const std::string text(target);
  std::string path;
  httplib::Params params;
  size_t parts = 0;
  httplib::detail::split(text.data(), text.data() + text.size(), '?', [&](const char* b, const char* e) {
    if (parts == 0) path = httplib::detail::decode_url(std::string(b, e), false);
    else if (parts == 1 && e > b) httplib::detail::parse_query_text(std::string(b, e), params);
    ++parts;
  });
  if (parts > 2) return false;
  req.path = std::move(path);
  req.params.clear();
  req.params.insert(params.begin(), params.end());
  return true;
}

struct HttpListener::Impl {
  httplib::Server http;
  Handler handler;
  LogSink log;
  WebFolder web;

  void Serve(const httplib::Request& req, httplib::Response& res) { WriteReply(handler(PlainFrom(req)), res); }
};

HttpListener::HttpListener(Handler handler, LogSink log, WebFolder web, int threads)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.handler = std::move(handler);
  m.log = std::move(log);
  m.web = std::move(web);
  httplib::Server& http = m.http;
  // Every request the library reads goes to the handler, whatever its method
  // and path: the routes, the rate limit and the page are all the handler's.
  // (The pattern matches line breaks too, which "." does not.)
  const std::string anything = R"([\s\S]*)";
  const auto serve = [&m](const httplib::Request& req, httplib::Response& res) { m.Serve(req, res); };
  http.Get(anything, serve);  // and HEAD
  http.Post(anything, serve);
  http.Put(anything, serve);
  http.Delete(anything, serve);
  http.Options(anything, serve);
  http.Patch(anything, serve);
  // The methods the library routes nowhere still spend their client's budget.
  http.set_pre_routing_handler([&m](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "CONNECT" && req.method != "TRACE") return httplib::Server::HandlerResponse::Unhandled;
    m.Serve(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // The library's own refusals, which the handler never saw.
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) TextReply(res, res.status, res.status == 404 ? "not found" : "bad request");
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    TextReply(res, 500, "server error");
  });
  // The handler's replies on the API carry their cross-origin headers (Vary
  // first of all); the library's refusals get them here.
  http.set_post_routing_handler([&m](const httplib::Request& req, httplib::Response& res) {
    if (res.has_header("Vary")) return;
    const PlainHeaders headers(req.headers.begin(), req.headers.end());
    for (const auto& [name, value] : CrossOriginHeaders(m.web, req.path, headers)) res.set_header(name, value);
  });
  http.set_logger([&m](const httplib::Request& req, const httplib::Response& res) {
    if (!m.log) return;
    m.log(req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " +
          std::to_string(res.body.size()) + "B");
  });
  http.set_payload_max_length(64 * 1024);
  http.set_keep_alive_timeout(1);
  http.set_keep_alive_max_count(1000);
  // Each thread serves one connection at a time, for as long as it is kept
  // alive: more threads than busy connections, or the rest wait their turn.
  const size_t workers = static_cast<size_t>(threads);
  http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  // Small replies go out at once (no wait for the peer's delayed ACK).
  http.set_tcp_nodelay(true);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
}

HttpListener::~HttpListener() { Stop(); }

int HttpListener::Bind(const std::string& host, int port) {
  if (port == 0) return impl_->http.bind_to_any_port(host.c_str());
  return impl_->http.bind_to_port(host.c_str(), port) ? port : -1;
}

bool HttpListener::Listen() { return impl_->http.listen_after_bind(); }

void HttpListener::Stop() { impl_->http.stop(); }

}  // namespace slots::server
