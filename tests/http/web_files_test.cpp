// slots-server serving the browser build's page: content types, paths that
// stay inside the web folder, and the cross-origin headers on the API.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "http/server_fixture.hpp"
#include "server/web_files.hpp"

using namespace slots::server;
namespace fs = std::filesystem;

namespace {

// Parent folders are created first because opening a stream does not create them. The stream is a
// temporary, closed at the end of the statement, so the file is complete when the function
// returns.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A web folder with a page, a wasm, a font and a subfolder; beside it (outside)
// a secret file, and inside it a link that leads out to the secret's folder.
struct WebFixture {
  // Must stay the first member: the two paths below are computed from it during initialisation.
  testing_support::TempDir dir{"slots-web"};
  fs::path web = dir.path() / "web";
  fs::path outside = dir.path() / "private";
  WebFixture() {
    Write(web / "index.html", "<!doctype html><title>Dravolk Slots</title>");
    // The length is given explicitly because the data starts with a zero byte; taken as a C string
    // it would be empty.
    Write(web / "slots.wasm", std::string("\0asm\1\0\0\0", 8));
    Write(web / "slots.js", "var Module = {};");
    Write(web / "assets" / "fonts" / "DejaVuSans.ttf", "font");
    Write(web / "assets" / "art" / "reel.svg", "<svg/>");
    Write(web / "docs" / "index.html", "docs");
    Write(outside / "secret.txt", "the secret");
    fs::create_directory_symlink(outside, web / "link-out");
  }
};

// One request written byte for byte, so no client tidies the path first.
std::string RawGet(int port, const std::string& target) {
  // If connecting or sending fails, the function returns an empty string, which the traversal test
  // below treats as a failure because it has no status line.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // Connection: close makes the server end the connection after its reply. The receive loop
    // depends on that, as it stops only when recv returns 0 or an error.
    const std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::send(fd, req.data(), req.size(), 0) == static_cast<ssize_t>(req.size())) {
      char buf[4096];
      ssize_t n = 0;
      while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return reply;
}

// Each test gets its own folder, server and client. Members are destroyed in reverse order, so the
// client goes first, then the server, and the files it serves last.
class ServedPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerConfig config = ParseServerConfig(testing_support::kSmallServerConfig, "test.json");
    // The small configuration has no web section, so the folder and the one allowed outside origin
    // are set on the parsed result before the server takes it over.
    config.web.root = files.web;
    config.web.origins = {"https://play.example.com"};
    server = std::make_unique<SlotsServer>(std::move(config), files.dir.path().string(), nullptr);
    ASSERT_TRUE(server->Start("127.0.0.1", 0)) << server->error();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  WebFixture files;
  std::unique_ptr<SlotsServer> server;
  std::unique_ptr<httplib::Client> client;
};

}  // namespace

// Face.WOFF2 shows that the extension's case does not matter; an extension not known, or none at
// all, falls back to plain bytes.
TEST(WebFiles, ContentTypesByExtension) {
  struct Case {
    const char* file;
    const char* type;
  } cases[] = {
      {"index.html", "text/html; charset=utf-8"}, {"slots.js", "text/javascript; charset=utf-8"},
      {"slots.wasm", "application/wasm"},         {"reel.svg", "image/svg+xml"},
      {"DejaVuSans.ttf", "font/ttf"},             {"Face.WOFF2", "font/woff2"},
      {"slots.data", "application/octet-stream"}, {"README", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentTypeFor(c.file), c.type) << c.file;
}

TEST(WebFiles, PathsResolveOnlyToFilesInsideTheFolder) {
  WebFixture f;
  // The expected paths are built on the canonical folder because the temporary folder may itself
  // be reached through a link, and then the resolved path would differ in spelling from f.web.
  const fs::path web = fs::canonical(f.web);
  struct Case {
    const char* path;
    const char* file;  // nullptr: refused
  } cases[] = {
      {"/", "index.html"},
      {"/slots.wasm", "slots.wasm"},
      {"//assets/./fonts/DejaVuSans.ttf", "assets/fonts/DejaVuSans.ttf"},
      {"/docs", "docs/index.html"},
      {"/assets", nullptr},  // a folder without a page
      {"/missing.js", nullptr},
      {"/../private/secret.txt", nullptr},
      {"/assets/../../private/secret.txt", nullptr},
      {"/assets/..", nullptr},  // even one that would stay inside
      {"/link-out/secret.txt", nullptr},
      {"/assets\\..\\..\\private\\secret.txt", nullptr},
      {"relative.html", nullptr},
      {"", nullptr},
  };
  // Repeated slashes and single dots are dropped, and a folder resolves to its index.html if it
  // has one. Any .. is refused outright, even where the result would stay inside, and so is a link
  // whose target lies elsewhere.
  for (const auto& c : cases) {
    const auto got = ResolveWebPath(f.web, c.path);
    if (c.file) {
      // Fatal, because the next line dereferences the result.
      ASSERT_TRUE(got) << c.path;
      EXPECT_EQ(*got, web / c.file) << c.path;
    } else {
      EXPECT_FALSE(got) << c.path << " gave " << (got ? got->string() : "");
    }
  }
  EXPECT_FALSE(ResolveWebPath(std::string("/x\0y", 4).c_str(), "/"));
  // The view's 16 characters include the zero byte: 11 for /index.html, one for the zero and 4 for
  // .txt. Code that handed this to a C function would open index.html, which exists, so the path
  // must be refused before that.
  EXPECT_FALSE(ResolveWebPath(f.web, std::string_view("/index.html\0.txt", 16)));
  // Without a root folder nothing resolves, even for a well-formed path.
  EXPECT_FALSE(ResolveWebPath({}, "/index.html"));
}

TEST_F(ServedPage, FilesComeWithTheirContentTypesAndTheApiStillAnswers) {
  struct Case {
    const char* path;
    int status;
    const char* type;
  } cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/slots.wasm", 200, "application/wasm"},
      {"/slots.js", 200, "text/javascript; charset=utf-8"},
      {"/assets/art/reel.svg", 200, "image/svg+xml"},
      {"/assets/fonts/DejaVuSans.ttf", 200, "font/ttf"},
      {"/nothing-here.html", 404, "text/plain; charset=utf-8"},
      {"/slots/country-code.php", 200, "text/plain; charset=utf-8"},
      {"/slots/not-an-endpoint", 404, "text/plain; charset=utf-8"},
  };
  // Misses are checked on both sides: a missing page file and an unknown path under /slots/ each
  // give a plain text 404.
  for (const auto& c : cases) {
    auto res = client->Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
  }
  auto wasm = client->Get("/slots.wasm");
  ASSERT_TRUE(wasm);
  // Comparing all eight bytes shows that the zero bytes survive the trip and the body is not cut
  // at the first one.
  EXPECT_EQ(wasm->body, std::string("\0asm\1\0\0\0", 8));
  EXPECT_EQ(client->Get("/slots/country-code.php")->body, "DE|1");
}

TEST_F(ServedPage, TraversalOverTheWireNeverReachesAFileOutsideTheFolder) {
  // The encoded forms are %2e for a dot, %2f for a slash, %5c for a backslash and %00 for a zero
  // byte. They test that the path is judged after decoding, since none of them contains a plain
  // ../ until then, apart from the first and last targets.
  for (const char* target : {"/../private/secret.txt", "/%2e%2e/private/secret.txt", "/assets/%2E%2E/%2e%2e/private/secret.txt",
                             "/..%2fprivate%2fsecret.txt", "/link-out/secret.txt", "/assets%5c..%5c..%5cprivate%5csecret.txt",
                             "/%00/../private/secret.txt"}) {
    const std::string reply = RawGet(server->port(), target);
    EXPECT_EQ(reply.find("the secret"), std::string::npos) << target;
    // Any 4xx status will do, but the reply must begin with one, so a dropped connection does not
    // count as a refusal.
    EXPECT_NE(reply.rfind("HTTP/1.1 4", 0), std::string::npos) << target << ": " << reply.substr(0, 40);
  }
}

TEST_F(ServedPage, TheApiAnswersPagesFromAllowedOriginsOnly) {
  struct Case {
    const char* origin;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:8080", true},     {"http://localhost:5173", true},    {"http://localhost", true},
      {"https://play.example.com", true},  {"https://evil.example.com", false}, {"http://127.0.0.1.evil.com", false},
      {"http://localhost:80a", false},     {"null", false},
  };
  for (const auto& c : cases) {
    auto res = client->Get("/slots/country-code.php", {{"Origin", c.origin}});
    ASSERT_TRUE(res) << c.origin;
    // The reply repeats the caller's exact origin and not a wildcard. A missing header reads as an
    // empty string, which is what a refused origin expects.
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << c.origin;
    // Expected for refused origins too: the reply differs by origin, and a cache must not hand one
    // origin's copy to another.
    EXPECT_EQ(res->get_header_value("Vary"), "Origin") << c.origin;
  }
  // The leaderboard's header needs a preflight.
  auto pre = client->Options("/slots/leaderboard/top",
                             {{"Origin", "http://127.0.0.1:8080"}, {"Access-Control-Request-Method", "GET"},
                              {"Access-Control-Request-Headers", "x-leaderboard-code"}});
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->status, 204);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("X-Leaderboard-Code"), std::string::npos);
  // The page's own files are same-origin: no cross-origin headers on them.
  auto page = client->Get("/", {{"Origin", "http://127.0.0.1:8080"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Access-Control-Allow-Origin"), "");
}

TEST(WebFiles, OriginsOnTheCommandLineMustBeBareOrigins) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"https://play.example.com", true}, {"http://127.0.0.1:8080", true}, {"https://a-b.example:443", true},
      {"ftp://example.com", false},       {"https://", false},             {"https://example.com/", false},
      {"https://user@example.com", false}, {"https://example.com:", false}, {"https://example.com:123456", false},
      {"example.com", false},
  };
  // Browsers send Origin as scheme, host and optional port, with no path, so an entry with a
  // trailing slash could never equal one. The port 123456 is beyond the highest possible, 65535.
  for (const auto& c : cases) EXPECT_EQ(IsOrigin(c.text), c.ok) << c.text;
}
