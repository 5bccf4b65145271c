#include "server/web_files.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

namespace slots::server {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kApiPrefix = "/slots/";

struct TypeRow {
  std::string_view extension;
  std::string_view type;
};

constexpr TypeRow kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain; charset=utf-8"},
    {".data", "application/octet-stream"},
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Whether `inner` is `outer` or below it (both canonical).
bool Inside(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *o != *i) return false;
  return true;
}

void Refuse(httplib::Response& res, int status, const char* text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

std::string_view ContentTypeFor(const fs::path& file) {
  const std::string ext = Lower(file.extension().string());
  for (const TypeRow& row : kContentTypes)
    if (row.extension == ext) return row.type;
  return "application/octet-stream";
}

std::optional<fs::path> ResolveWebPath(const fs::path& root, std::string_view urlPath) {
  if (root.empty() || urlPath.empty() || urlPath.front() != '/') return std::nullopt;
  fs::path relative;
  size_t start = 1;
  while (start <= urlPath.size()) {
    size_t end = urlPath.find('/', start);
    if (end == std::string_view::npos) end = urlPath.size();
    const std::string_view segment = urlPath.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    // The path arrives percent-decoded: whatever it spelled, these never pass.
    if (segment == ".." || segment.find_first_of(std::string_view("\\\0:", 3)) != std::string_view::npos) {
      return std::nullopt;
    }
    relative /= std::string(segment);
  }
  std::error_code ec;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path target = fs::weakly_canonical(base / relative, ec);
  if (ec || !Inside(base, target)) return std::nullopt;  // a link that leads out
  if (fs::is_directory(target, ec)) {
    target = fs::weakly_canonical(target / "index.html", ec);
    if (ec || !Inside(base, target)) return std::nullopt;
  }
  if (!fs::is_regular_file(target, ec)) return std::nullopt;
  return target;
}

bool IsOrigin(std::string_view text) {
  std::string_view rest;
  if (StartsWith(text, "https://")) rest = text.substr(8);
  else if (StartsWith(text, "http://")) rest = text.substr(7);
  else return false;
  const size_t colon = rest.find(':');
  const std::string_view host = rest.substr(0, colon);
  if (host.empty() || host.size() > 253) return false;
  if (!std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
      })) {
    return false;
  }
  if (colon == std::string_view::npos) return true;
  const std::string_view port = rest.substr(colon + 1);
  return !port.empty() && port.size() <= 5 &&
         std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool OriginAllowed(const WebFolder& web, std::string_view origin) {
  if (std::find(web.origins.begin(), web.origins.end(), origin) != web.origins.end()) return true;
  for (std::string_view host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    if (!StartsWith(origin, host)) continue;
    const std::string_view rest = origin.substr(host.size());
    if (rest.empty()) return true;
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) continue;
    if (std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  }
  return false;
}

void MountWebFolder(httplib::Server& http, const WebFolder& web) {
  // Cross-origin answers on the API only; the page's own files need none.
  http.set_post_routing_handler([web](const httplib::Request& req, httplib::Response& res) {
    if (!StartsWith(req.path, kApiPrefix) || !req.has_header("Origin")) return;
    const std::string origin = req.get_header_value("Origin");
    res.set_header("Vary", "Origin");
    if (!OriginAllowed(web, origin)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, X-Leaderboard-Code");
    res.set_header("Access-Control-Max-Age", "600");
  });
  // The preflight of a request with the leaderboard's header or a JSON body.
  http.Options(R"(/slots/.*)", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });

  if (web.root.empty()) return;
  const fs::path root = web.root;
  http.Get(R"(/.*)", [root](const httplib::Request& req, httplib::Response& res) {
    if (StartsWith(req.path, kApiPrefix)) return Refuse(res, 404, "not found");
    const auto file = ResolveWebPath(root, req.path);
    if (!file) return Refuse(res, 404, "not found");
    std::ifstream in(*file, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return Refuse(res, 500, "cannot read the file");
    res.status = 200;
    // A rebuilt page is picked up at the next load.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(body), std::string(ContentTypeFor(*file)));
  });
}

}  // namespace slots::server
