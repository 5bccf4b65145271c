/*
 * Runs each HTTP request as a browser fetch() and delivers its outcome to a shared HttpRequest.
 * Send files the request in a map under a new id, then hands its parts to the script, which keeps
 * its own entry under the same id in Module.slotsFetch. When the fetch settles, the script stores
 * a reply there and calls slots_web_fetch_done, which copies the reply out, clears both entries
 * and completes the request. The two sides share nothing but that id, so an entry missing on the
 * C++ side means the reply has no taker.
 */
#include "platform/backend/web/fetch_http_client.hpp"

#include <algorithm>
#include <cstdlib>

#include <emscripten.h>

#include <map>

#include "platform/backend/web/web_services.hpp"

namespace eng::web {
namespace {

// Requests in flight by id. The page calls back by id, so a reply for a
// request whose client has gone finds nothing and is dropped.
struct InFlight {
  std::shared_ptr<HttpRequest> request;
  // Compared by address in the destructor to find the client's own requests; it is not
  // dereferenced.
  const FetchHttpClient* client = nullptr;
};
std::map<int, InFlight>& Requests() {
  static std::map<int, InFlight> requests;
  return requests;
}
int nextId = 1;

int FetchLength(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace
}  // namespace eng::web

extern "C" {
// The script calls this by its C name with a leading underscore. No C++ code calls it, so without
// the keep-alive mark the linker could drop it.
EMSCRIPTEN_KEEPALIVE void slots_web_fetch_done(int id);
}

namespace {

EM_JS(void, slots_fetch_begin, (int id), {
  Module.slotsFetch = Module.slotsFetch || {};
  Module.slotsFetch[id] = {headers: {}, reply: null};
});

EM_JS(void, slots_fetch_header, (int id, const char* name, int nameLength, const char* value, int valueLength), {
  Module.slotsFetch[id].headers[UTF8ToString(name, nameLength)] = UTF8ToString(value, valueLength);
});

// Every string is decoded before the first asynchronous step, so the pointers need to stay valid
// only during this call.
EM_JS(void, slots_fetch_send, (int id, const char* method, const char* url, int urlLength, const char* body,
                               int bodyLength, const char* contentType, int timeoutMs, int maxBytes), {
  const entry = Module.slotsFetch[id];
  const m = UTF8ToString(method);
  const address = UTF8ToString(url, urlLength);
  const init = {method: m, headers: entry.headers, redirect: "manual", cache: "no-store", credentials: "omit"};
  if (m === "POST") {
    init.body = UTF8ToString(body, bodyLength);
    init.headers["Content-Type"] = UTF8ToString(contentType);
  }
  const control = new AbortController();
  init.signal = control.signal;
  let timedOut = false;
  const timer = setTimeout(function() { timedOut = true; control.abort(); }, timeoutMs);
  const finish = function(status, text, error) {
    clearTimeout(timer);
    // Once slots_fetch_forget has deleted the entry, a further finish for this id stops here and
    // does not call back twice.
    if (!Module.slotsFetch[id]) return;
    Module.slotsFetch[id].reply = {status: status, text: text, error: error};
    Module["_slots_web_fetch_done"](id);
  };
  let origin = address;
  try { origin = new URL(address, location.href).origin; } catch (e) {}
  fetch(address, init).then(function(r) {
    // A redirect in "manual" mode arrives as an opaque response that hides its real status, so 0
    // is reported.
    if (r.type === "opaqueredirect") return finish(0, "", "redirect not followed");
    return r.text().then(function(text) {
      if (r.status >= 400) return finish(r.status, "", "HTTP status " + r.status);
      // Counted in UTF-8 bytes, as the C++ side will hold it: "é" is one character but two bytes.
      if (lengthBytesUTF8(text) > maxBytes) return finish(r.status, "", "reply larger than " + maxBytes + " bytes");
      finish(r.status, text, "");
    });
  }).catch(function(e) {
    // An abort rejects the fetch like a network failure; the flag tells the two apart.
    if (timedOut) return finish(0, "", "timed out after " + (timeoutMs / 1000) + " s");
    finish(0, "", "cannot reach " + origin + ": " + (e && e.message ? e.message : String(e)));
  });
});

// The page's own origin ("http://127.0.0.1:8080"), into `out`.
EM_JS(void, slots_page_origin, (char* out, int size), {
  stringToUTF8(location.origin || "", out, size);
});

EM_JS(int, slots_fetch_status, (int id), { return Module.slotsFetch[id].reply.status; });
EM_JS(int, slots_fetch_length, (int id, int which), {
  const r = Module.slotsFetch[id].reply;
  return lengthBytesUTF8(which ? r.error : r.text);
});
EM_JS(void, slots_fetch_copy, (int id, int which, char* out, int size), {
  const r = Module.slotsFetch[id].reply;
  stringToUTF8(which ? r.error : r.text, out, size);
});
EM_JS(void, slots_fetch_forget, (int id), { delete Module.slotsFetch[id]; });

// Sizes the text first, then copies it: stringToUTF8 also writes a NUL, so "abc" needs a buffer of
// 4, cut back to 3 afterwards. A nonzero `which` picks the error, 0 the text.
std::string Take(int id, int which) {
  const int n = slots_fetch_length(id, which);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  slots_fetch_copy(id, which, out.data(), n + 1);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

void slots_web_fetch_done(int id) {
  auto& requests = eng::web::Requests();
  auto it = requests.find(id);
  if (it == requests.end()) {
    // The script's entry must still go, or it would stay for the life of the page.
    slots_fetch_forget(id);
    return;
  }
  eng::HttpReply reply;
  reply.status = slots_fetch_status(id);
  reply.error = Take(id, 1);
  if (reply.error.empty()) reply.text = Take(id, 0);
  slots_fetch_forget(id);
  // Taken out of the map before Complete, so whatever completion sets off finds the map already
  // settled.
  auto request = std::move(it->second.request);
  requests.erase(it);
  request->Complete(std::move(reply));
}

namespace eng::web {

FetchHttpClient::~FetchHttpClient() {
  auto& requests = Requests();
  for (auto it = requests.begin(); it != requests.end();) {
    if (it->second.client != this) {
      ++it;
      continue;
    }
    it->second.request->Complete({0, {}, "cancelled: the client closed"});
    it = requests.erase(it);
  }
}

std::shared_ptr<HttpRequest> FetchHttpClient::Get(const std::string& url) { return Send(HttpCall{"GET", url, {}, {}, {}}); }

std::shared_ptr<HttpRequest> FetchHttpClient::Send(HttpCall call) {
  auto r = std::make_shared<HttpRequest>(std::move(call));
  const HttpCall& c = r->call();
  if (c.method != "GET" && c.method != "POST") {
    r->Complete({0, {}, "unsupported method " + c.method});
    return r;
  }
  for (const auto& [name, value] : c.headers) {
    if ((name + value).find_first_of("\r\n") != std::string::npos) {
      r->Complete({0, {}, "a header holds a line break"});
      return r;
    }
  }
  const double seconds = options_.timeoutSeconds > 0 ? options_.timeoutSeconds : 10;
  // Capped at an hour before the cast, so the result fits an int: 2.5 s gives 2500.
  const int timeoutMs = static_cast<int>(std::min(seconds * 1000.0, 3600000.0));
  const int maxBytes = static_cast<int>(std::min<size_t>(options_.maxReplyBytes, 1u << 30));
  const int id = nextId++;
  Requests()[id] = InFlight{r, this};
  slots_fetch_begin(id);
  for (const auto& [name, value] : c.headers)
    slots_fetch_header(id, name.data(), FetchLength(name), value.data(), FetchLength(value));
  slots_fetch_send(id, c.method.c_str(), c.url.data(), FetchLength(c.url), c.body.data(), FetchLength(c.body),
                   c.contentType.c_str(), timeoutMs, maxBytes);
  return r;
}

std::shared_ptr<HttpClient> MakeWebHttpClient(Log& log) {
  // slots-server serves the page, so the game's back end is the page's own
  // origin (same-origin requests need no cross-origin grant). SLOTS_SERVER
  // is where the deployment settings look for it, as on the desktop.
  if (!std::getenv("SLOTS_SERVER")) {
    char origin[512] = {};
    slots_page_origin(origin, sizeof origin);
    const std::string base = origin;
    // A page without a web origin, such as one opened from a file, reports "null" and sets
    // nothing.
    if (base.rfind("http://", 0) == 0 || base.rfind("https://", 0) == 0) {
      setenv("SLOTS_SERVER", base.c_str(), 0);
      log.Write("web: the game's back end is the page's origin " + base);
    }
  }
  return std::make_shared<FetchHttpClient>();
}

}  // namespace eng::web
