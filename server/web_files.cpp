/*
 * Serves static files from one folder and decides which pages from other origins may call the API.
 * ServeWebFile turns a request path into a file through ResolveWebPath, reads it whole and labels
 * it by its extension. CrossOriginHeaders works apart from that, on API paths, and asks
 * OriginAllowed about the caller. Nothing is cached between calls, so a changed file shows up at
 * the next request.
 */
#include "server/web_files.hpp"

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

// ContentTypeFor lowers the file's extension and compares it whole, so entries here need their dot
// and must be in lower case.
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
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which a plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Whether `inner` is `outer` or below it (both canonical).
bool Inside(const fs::path& outer, const fs::path& inner) {
  // Compares whole path components, so "/srv/web2" is not inside "/srv/web", although the text
  // begins the same way.
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *o != *i) return false;
  return true;
}

PlainReply Refuse(int status, const char* text) {
  PlainReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=utf-8";
  reply.body = text;
  return reply;
}

}  // namespace

std::string_view ContentTypeFor(const fs::path& file) {
  // Only the last extension counts: "app.js.map" is looked up as ".map".
  const std::string ext = Lower(file.extension().string());
  for (const TypeRow& row : kContentTypes)
    if (row.extension == ext) return row.type;
  return "application/octet-stream";
}

// Works in two stages: the segments are checked as text, then the result is resolved on disk and
// checked against the root. "/a//./b.js" becomes "a/b.js", and "/" leaves the relative path empty,
// so the root's own index.html is used.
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
      // The set above is given its length because it holds a NUL, which would end an ordinary C
      // string early. A colon could name a drive on Windows and so replace the root when the paths
      // are joined.
      return std::nullopt;
    }
    relative /= std::string(segment);
  }
  std::error_code ec;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  // Resolves links in the part that exists and tolerates a missing rest, so a file that does not
  // exist gets this far and is turned away by the regular-file check at the end.
  fs::path target = fs::weakly_canonical(base / relative, ec);
  if (ec || !Inside(base, target)) return std::nullopt;  // a link that leads out
  if (fs::is_directory(target, ec)) {
    // index.html may itself be a link, so the new target has to pass the same check again.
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
  // Without a colon the host is all of the rest. A trailing slash or a user part then fails the
  // character check.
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
  // Configured origins must match exactly, including case and port.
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

PlainHeaders CrossOriginHeaders(const WebFolder& web, std::string_view path, const PlainHeaders& request) {
  PlainHeaders out;
  // Cross-origin answers on the API only; the page's own files need none.
  const auto origin = request.lower_bound("Origin");
  // lower_bound finds the first header not ordered before "Origin", which may be a later name. The
  // CaseLess test rules that out, so "origin" in any case is found and nothing else is taken for
  // it.
  if (!StartsWith(path, kApiPrefix) || origin == request.end() || CaseLess{}("Origin", origin->first)) return out;
  // Added before the origin is judged, so that a cache also keeps replies to refused origins apart
  // from those to allowed ones.
  out.emplace("Vary", "Origin");
  if (!OriginAllowed(web, origin->second)) return out;
  out.emplace("Access-Control-Allow-Origin", origin->second);
  out.emplace("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  out.emplace("Access-Control-Allow-Headers", "Content-Type, X-Leaderboard-Code");
  out.emplace("Access-Control-Max-Age", "600");
  return out;
}

PlainReply ServeWebFile(const fs::path& root, const std::string& path) {
  // Keeps an unknown API path from being answered with a file, even if the folder has a "slots"
  // directory.
  if (StartsWith(path, kApiPrefix)) return Refuse(404, "not found");
  const auto file = ResolveWebPath(root, path);
  if (!file) return Refuse(404, "not found");
  std::ifstream in(*file, std::ios::binary);
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // If the file could not be opened, for instance because it vanished after the check, the stream
  // is neither good nor at its end, and the reply is a 500 and not an empty page.
  if (!in.good() && !in.eof()) return Refuse(500, "cannot read the file");
  PlainReply reply;
  // A rebuilt page is picked up at the next load.
  reply.headers.emplace("Cache-Control", "no-cache");
  reply.headers.emplace("X-Content-Type-Options", "nosniff");
  reply.contentType = std::string(ContentTypeFor(*file));
  reply.body = std::move(body);
  return reply;
}

}  // namespace slots::server
