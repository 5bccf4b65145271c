#pragma once
// The browser build's page served by slots-server beside the game's API:
// static files from one folder (build/web), each with its content type, and
// the cross-origin headers the game's API needs when the page comes from
// another origin. Nothing outside the folder is ever served: a path with a
// ".." segment, a backslash or a NUL is refused, and a symbolic link that
// leads out of the folder is not followed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/plain_http.hpp"

namespace slots::server {

struct WebFolder {
  std::filesystem::path root;          // empty: no page is served
  // Origins (e.g. "https://play.example.com") whose pages may call the API;
  // pages on loopback (http://127.0.0.1:*, http://localhost:*) always may.
  std::vector<std::string> origins;
};

// The content type for a file name ("application/octet-stream" when unknown).
std::string_view ContentTypeFor(const std::filesystem::path& file);

// The file a request path names inside `root` ("/" and folders give their
// index.html); nothing for a path that is not plainly inside it or names no
// regular file.
std::optional<std::filesystem::path> ResolveWebPath(const std::filesystem::path& root, std::string_view urlPath);

// "http://host" or "https://host:port": a scheme, a host of letters, digits,
// '.' and '-', an optional port; no path, no user part.
bool IsOrigin(std::string_view text);

// True when a page from `origin` may call the API.
bool OriginAllowed(const WebFolder& web, std::string_view origin);

// The cross-origin headers for a reply on the API (paths under /slots/) to
// a request with an Origin: Vary always, the Access-Control-* ones only for
// an allowed origin. None for any other path.
PlainHeaders CrossOriginHeaders(const WebFolder& web, std::string_view path, const PlainHeaders& requestHeaders);

// The page's file for a GET of `path` (already percent-decoded): 200 with
// its content type, or 404 (any path under /slots/ too) or 500 as text.
PlainReply ServeWebFile(const std::filesystem::path& root, const std::string& path);

}  // namespace slots::server
