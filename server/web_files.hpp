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

namespace httplib {
class Server;
}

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

// Registers the page's routes (after the API's, so they come first) and the
// cross-origin headers on every /slots/ reply. Call before the server listens.
void MountWebFolder(httplib::Server& http, const WebFolder& web);

}  // namespace slots::server
