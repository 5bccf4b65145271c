/*
 * Hands a reply from the thread that completes a request to the one polling it, and builds query
 * strings.
 */
#include "platform/http/http_client.hpp"

namespace eng {

void HttpRequest::Complete(HttpReply reply) {
  std::lock_guard lock(mutex_);
  // The first reply stands; later ones are dropped.
  if (completed_) return;
  completed_ = true;
  incoming_ = std::move(reply);
}

bool HttpRequest::Done() {
  if (done_) return true;
  std::lock_guard lock(mutex_);
  if (!completed_) return false;
  // The reply moves over during the caller's own Done, so Complete does not write reply_ from
  // another thread.
  reply_ = std::move(incoming_);
  done_ = true;
  return true;
}

std::shared_ptr<HttpRequest> HttpClient::Send(HttpCall call) {
  if (call.method == "GET" && call.headers.empty()) return Get(call.url);
  auto r = std::make_shared<HttpRequest>(std::move(call));
  r->Complete({0, {}, "this HTTP client sends only plain GET requests"});
  return r;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      // Works byte by byte: a space, 0x20, becomes %20, and a two-byte UTF-8 letter becomes two
      // escapes.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string WithQuery(std::string base, std::initializer_list<std::pair<std::string_view, std::string_view>> query) {
  // A base that already has a query is extended: "/a?x=1" with k and "b c" gives "/a?x=1&k=b%20c".
  char sep = base.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [k, v] : query) {
    base += sep;
    base += PercentEncode(k);
    base += '=';
    base += PercentEncode(v);
    sep = '&';
  }
  return base;
}

}  // namespace eng
