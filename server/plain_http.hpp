#pragma once
// One request to slots-server and its reply, in the server's own terms: what
// the routes read and write, with no HTTP library in sight. The listening
// side (http_listener.cpp) turns each request off the wire into a
// PlainRequest, hands it to SlotsServer::Handle and writes the PlainReply
// back; tests and the request fuzzer call Handle with no socket at all.
#include <map>
#include <string>
#include <string_view>

namespace slots::server {

// Header names compare without regard to case ("content-type" is "Content-Type").
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Repeated names keep every value, in the order they came.
using PlainHeaders = std::multimap<std::string, std::string, CaseLess>;
using PlainParams = std::multimap<std::string, std::string>;

struct PlainRequest {
  std::string method;   // "GET", "POST", ... ("HEAD" is answered as "GET")
  std::string path;     // percent-decoded, without the query
  PlainParams params;   // the query, split and decoded
  PlainHeaders headers;
  std::string body;     // bytes as sent, any of them
  std::string peer;     // the address the connection came from

  // The first value of a repeated name, as the routes read it; "" when absent.
  bool HasParam(const std::string& name) const { return params.count(name) != 0; }
  std::string Param(const std::string& name) const;
  bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
  std::string Header(const std::string& name) const;
};

struct PlainReply {
  int status = 200;
  std::string contentType;  // empty: none (a 204 has none)
  PlainHeaders headers;     // besides Content-Type
  std::string body;

  std::string Header(const std::string& name) const;
};

// Fills `req.path` and `req.params` from a request target as it stands on
// the request line ("/slots/house/ad?sdk=pelor&kind=banner"), decoded and
// split exactly as the HTTP library does before a route sees it. False for a
// target the library refuses outright (it answers 400 and no route runs).
bool ReadTarget(std::string_view target, PlainRequest& req);

}  // namespace slots::server
