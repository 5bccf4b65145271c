/*
 * Runs HTTP requests on one background thread. Get and Send only queue a request and return it at
 * once; the worker takes over the queue, starts a curl transfer for each request, drives them
 * together and completes each request when its transfer ends. The mutex guards the queue and the
 * stop flag. The active map and the multi handle need no lock, because the worker thread alone
 * uses them until it is joined, apart from curl_multi_wakeup, which curl allows from any thread.
 */
#include "platform/http/curl_http_client.hpp"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <string>
#include <thread>

namespace eng {
namespace {

// curl keeps plain pointers to the header list, the error buffer and this object, so it must stay
// at one address and outlive its easy handle. That is why active holds it by unique_ptr and the
// handle is cleaned up first.
struct Transfer {
  std::shared_ptr<HttpRequest> request;
  std::string body;
  size_t cap = 0;
  bool tooLarge = false;
  curl_slist* headers = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  ~Transfer() { curl_slist_free_all(headers); }
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // A reply of exactly cap bytes still fits. The flag tells Finish that the write error came from
  // the size limit.
  if (t->body.size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

std::once_flag curlGlobalInit;

}  // namespace

struct CurlHttpClient::Worker {
  HttpOptions options;
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::shared_ptr<HttpRequest>> queue;
  bool stopping = false;
  std::map<CURL*, std::unique_ptr<Transfer>> active;
  std::thread thread;

  explicit Worker(HttpOptions o) : options(o) {
    std::call_once(curlGlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    thread = std::thread([this] { Run(); });
  }

  // After the join, a request not yet completed is either in active or still in queue, so the two
  // loops leave no caller waiting for good.
  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    thread.join();
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      t->request->Complete({0, {}, "cancelled: the client closed"});
    }
    for (auto& r : queue) r->Complete({0, {}, "cancelled: the client closed"});
    curl_multi_cleanup(multi);
  }

  void Add(std::shared_ptr<HttpRequest> r) {
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(r));
    }
    // A wakeup sent while the worker is not polling makes its next poll return at once, so a new
    // request does not wait out the 200 ms.
    curl_multi_wakeup(multi);
  }

  void Start(std::shared_ptr<HttpRequest> r) {
    CURL* easy = curl_easy_init();
    if (!easy) {
      r->Complete({0, {}, "could not start a transfer"});
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(r);
    t->cap = options.maxReplyBytes;
    // 2.5 seconds become 2500 ms; zero or less means 10 seconds.
    const long timeoutMs = options.timeoutSeconds > 0 ? static_cast<long>(options.timeoutSeconds * 1000.0) : 10000L;
    const HttpCall& call = t->request->call();
    curl_easy_setopt(easy, CURLOPT_URL, call.url.c_str());
    if (call.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // The request (and so the body) lives as long as the transfer.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, call.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
      t->headers = curl_slist_append(t->headers, ("Content-Type: " + call.contentType).c_str());
      // The empty value removes the Expect header, with which curl may hold back a larger body
      // until the server agrees.
      t->headers = curl_slist_append(t->headers, "Expect:");
    } else if (call.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_cleanup(easy);
      t->request->Complete({0, {}, "unsupported method " + call.method});
      return;
    }
    for (const auto& [name, value] : call.headers) {
      // A header name or value with a line break could start another header.
      if ((name + value).find_first_of("\r\n") != std::string::npos) {
        curl_easy_cleanup(easy);
        t->request->Complete({0, {}, "a header holds a line break"});
        return;
      }
      t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    }
    if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);  // a few requests a run: no idle connections kept
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "DravolkSlots");
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
      t->request->Complete({0, {}, "could not start a transfer"});
      return;
    }
    active.emplace(easy, std::move(t));
  }

  void Finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    Transfer& t = *it->second;
    HttpReply reply;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
    // The size limit is checked first, since code then holds only a general write error. The
    // status is kept in each case, so a 200 can come with an error.
    if (t.tooLarge) {
      reply.error = "reply larger than " + std::to_string(options.maxReplyBytes) + " bytes";
    } else if (code != CURLE_OK) {
      reply.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    } else if (status >= 400) {
      reply.error = "HTTP status " + std::to_string(status);
    } else {
      reply.text = std::move(t.body);
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    // erase destroys the Transfer, so the request is moved out first and completed last.
    auto request = std::move(t.request);
    active.erase(it);
    request->Complete(std::move(reply));
  }

  void Run() {
    for (;;) {
      std::deque<std::shared_ptr<HttpRequest>> fresh;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        // Swapping holds the lock only for a moment, so Add does not wait for network work.
        fresh.swap(queue);
      }
      for (auto& r : fresh) Start(std::move(r));
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
      curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
  }
};

CurlHttpClient::CurlHttpClient(HttpOptions options) : worker_(std::make_unique<Worker>(options)) {}
// Defined here because destroying worker_ needs the full Worker type.
CurlHttpClient::~CurlHttpClient() = default;

std::shared_ptr<HttpRequest> CurlHttpClient::Get(const std::string& url) {
  auto r = std::make_shared<HttpRequest>(url);
  worker_->Add(r);
  return r;
}

std::shared_ptr<HttpRequest> CurlHttpClient::Send(HttpCall call) {
  auto r = std::make_shared<HttpRequest>(std::move(call));
  worker_->Add(r);
  return r;
}

}  // namespace eng
