// Reading content files from outside: every bad input is one ContentError
// naming the file and the place, never a library exception, a hang or a
// stack overflow.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/engine/json_content.hpp"
#include "platform/engine/resources.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;

std::string ParseError(const std::string& text, int maxDepth = eng::kMaxContentDepth) {
  try {
    eng::ParseJsonContent(text, "m.json", maxDepth);
  } catch (const eng::ContentError& e) {
    return e.what();
  }
  return "accepted";
}

std::string Nested(int depth, const std::string& inner = "") {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonContent, EveryLibraryErrorBecomesAContentErrorWithFileAndPlace) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // exact, or the start of it when it ends in "..."
  };
  const Case cases[] = {
      // The fuzzer's first finds on the reader as it was, minimised: the
      // library's overflow error escaped and ended the game.
      {"a bare number too large", "1e400",
       "m.json: line 1, column 1: number overflow parsing '1e400' (a number must fit a double, at most about "
       "1.8e308)"},
      {"an exponent too large", "3e7582328", "m.json: line 1, column 1: number overflow parsing '3e7582328'..."},
      {"number too large", "{\"machine\":\n  1e400}",
       "m.json: line 2, column 3: number overflow parsing '1e400' (a number must fit a double, at most about "
       "1.8e308)"},
      {"negative overflow in an array", "[1, -2e999]",
       "m.json: line 1, column 5: number overflow parsing '-2e999'..."},
      {"syntax", "{\"a\": 1,,}", "m.json: not valid JSON: parse error at line 1, column 9: ..."},
      {"trailing text", "{} {}", "m.json: not valid JSON: parse error at line 1, column 4: ..."},
      {"empty file", "", "m.json: not valid JSON: parse error at line 1, column 1: ..."},
      {"cut short", "{\"a\": [1, 2", "m.json: not valid JSON: parse error ..."},
      {"bad UTF-8", "{\"a\": \"\xff\"}", "m.json: not valid JSON: parse error ..."},
      {"one level too deep", Nested(257), "m.json: line 1, column 257: nested deeper than 256 levels of arrays and objects"},
      {"far too deep", Nested(100000),
       "m.json: line 1, column 257: nested deeper than 256 levels of arrays and objects"},
      {"deep objects on later lines", "\n\n  " + [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "{\"k\":";
         return s;
       }(),
       "m.json: line 3, column 1283: nested deeper than 256 levels of arrays and objects"},
      {"syntax error before the depth limit", "[[x" + Nested(300), "m.json: not valid JSON: parse error at line 1, column 3: ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string what = ParseError(c.text);
    if (c.message.size() > 3 && c.message.ends_with("...")) {
      EXPECT_EQ(what.rfind(c.message.substr(0, c.message.size() - 3), 0), 0u) << what;
    } else {
      EXPECT_EQ(what, c.message);
    }
  }
}

TEST(JsonContent, AcceptsWhatIsWithinTheBounds) {
  // Exactly the deepest nesting allowed, brackets inside texts not counted,
  // and the last of two equal keys winning as the library has it.
  const json deep = eng::ParseJsonContent(Nested(256, "7"), "m.json");
  const json* v = &deep;
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(v->is_array() && v->size() == 1);
    v = &(*v)[0];
  }
  EXPECT_EQ(*v, 7);
  EXPECT_EQ(eng::ParseJsonContent("{\"a\": \"" + std::string(1000, '[') + "\"}", "m.json")["a"].get<std::string>().size(),
            1000u);
  EXPECT_EQ(eng::ParseJsonContent(R"({"a": 1, "a": 2, "b": {"c": [true, null, -1, 18446744073709551615, 0.5]}})",
                                  "m.json"),
            json::parse(R"({"a": 2, "b": {"c": [true, null, -1, 18446744073709551615, 0.5]}})"));
  EXPECT_EQ(ParseError(Nested(4), 3), "m.json: line 1, column 4: nested deeper than 3 levels of arrays and objects");
}

TEST(JsonContent, ReadsRegularFilesOnlyAndUpToTheCap) {
  testing_support::TempDir dir("json-content");
  const auto file = (dir.path() / "m.json").string();
  { std::ofstream(file) << "{\"machine\": [1, 2, 3]}"; }
  EXPECT_EQ(eng::LoadJsonFile(file)["machine"].size(), 3u);
  const auto fifo = (dir.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::string path;
    std::size_t cap;
    std::string message;
  };
  const Case cases[] = {
      {dir.path().string() + "/missing.json", eng::kMaxContentBytes, ": cannot open the file (no such file)"},
      {dir.path().string(), eng::kMaxContentBytes, ": is a folder, not a content file"},
      {"/dev/zero", eng::kMaxContentBytes, ": not a regular file (content is read from regular files only)"},
      {fifo, eng::kMaxContentBytes, ": not a regular file (content is read from regular files only)"},
      {file, 10, ": larger than the 10 bytes a content file may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      eng::LoadJsonFile(c.path, {c.cap, eng::kMaxContentDepth});
      ADD_FAILURE() << "accepted";
    } catch (const eng::ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + c.message);
    }
  }
  EXPECT_EQ(eng::ReadContentFile(file, 22), "{\"machine\": [1, 2, 3]}");  // exactly the cap

  // Resources read their texts the same way: a pipe among them is no text.
  const eng::Resources resources(dir.path());
  EXPECT_EQ(resources.LoadText("m.json"), std::optional<std::string>("{\"machine\": [1, 2, 3]}"));
  EXPECT_EQ(resources.LoadText("pipe"), std::nullopt);

  // The default cap is 16 MiB: one byte more is refused before parsing.
  const auto big = (dir.path() / "big.json").string();
  std::filesystem::resize_file((std::ofstream(big), big), eng::kMaxContentBytes + 1);
  try {
    eng::LoadJsonFile(big);
    ADD_FAILURE() << "accepted";
  } catch (const eng::ContentError& e) {
    EXPECT_EQ(std::string(e.what()), big + ": larger than the 16 MiB a content file may have");
  }
}

TEST(JsonContent, DescribeQuotesAShortPrefixOfAnyValue) {
  struct Case {
    json value;
    std::string shown;
  };
  std::string badUtf8 = std::string(50, 'a') + "\xff";
  const Case cases[] = {
      {json("abc"), "\"abc\""},
      {json(2.5), "2.5"},
      {json::parse("[1,2,3,4,5,10,15,20,25,50,75,100]"), "[1,2,3,4,5,10,15,20,25,50,75,100]"},
      {json::parse(R"({"b": [1, {"c": null}], "a": "x"})"), R"({"a":"x","b":[1,{"c":null}]})"},
      {json::parse("[1,2,3,4,5,10,15,20,25,50,75,100,125,150]"), "[1,2,3,4,5,10,15,20,25,50,75,100,125,..."},
      {json(std::string(100000, 'x')), "\"" + std::string(36, 'x') + "..."},
      {json(std::string(30, 'a') + "\xff"), "\"" + std::string(30, 'a') + "\xEF\xBF\xBD\""},
      {json(badUtf8), "\"" + std::string(36, 'a') + "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::DescribeJson(c.value), c.shown);
    // The same as cutting the library's full rendering.
    std::string full = c.value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (full.size() > 40) full = full.substr(0, 37) + "...";
    EXPECT_EQ(c.shown, full);
  }

  // A value nested far deeper than any file may hold (built in code) is
  // quoted without walking it all, and a field error about it stays short.
  json deep = 1;
  for (int i = 0; i < 200000; ++i) deep = json::array({std::move(deep)});
  EXPECT_EQ(eng::DescribeJson(deep), std::string(37, '[') + "...");
  try {
    eng::JsonField(deep, "m.json", "machine.iconsPerReel").Int(3, 100);
    ADD_FAILURE() << "accepted";
  } catch (const eng::ContentError& e) {
    EXPECT_EQ(std::string(e.what()),
              "m.json: machine.iconsPerReel: expected an integer from 3 to 100, got " + std::string(37, '[') + "...");
  }
}

}  // namespace
