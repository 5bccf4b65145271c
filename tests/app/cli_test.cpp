// The slots command as a user runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/run_slots.hpp"
#include "platform/engine/json_content.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace {

using Result = testing_support::CommandResult;
using testing_support::RunSlots;
using testing_support::ReadFile;

// Names a folder without creating it, after deleting what an earlier run left under that name. The
// process id keeps test processes running side by side apart; within one process each test needs
// its own name, or it would delete another's folder.
std::string TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("slots-cli-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

}  // namespace

TEST(Cli, HelpListsTheCommands) {
  Result r = RunSlots("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* cmd : {"play", "simulate", "scene", "notifications"}) EXPECT_NE(r.out.find(cmd), std::string::npos) << cmd;
}

TEST(Cli, HeadlessPlayRunsAndExitsZero) {
  // The folder does not exist yet, so the command has to create it. Finding settings.db there
  // afterwards shows that the game kept its data where it was told to.
  std::string dir = TempDir("play");
  Result r = RunSlots("play --headless --seconds 5 --seed 3 --data-dir " + dir);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "settings.db"));
  std::filesystem::remove_all(dir);
}

TEST(Cli, MalformedSceneContentStopsWithOneLineNamingFileAndField) {
  namespace fs = std::filesystem;
  // This asset folder will hold nothing but the altered scene, and SLOTS_ASSETS points the command
  // at it, leaving the shipped assets untouched.
  fs::path assets = TempDir("assets");
  fs::create_directories(assets / "scenes");
  std::ifstream in(std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = text.find("\"spinSpeed\"");
  ASSERT_NE(at, std::string::npos);
  // Puts a wrong value in front of the real one and gives the real one a new key: "spinSpeed": 50
  // becomes "spinSpeed": "fast", "ignoredSpinSpeed": 50. The text stays valid JSON, so the fault
  // met is the field's type and not a parse error.
  text.insert(text.find(':', at) + 1, " \"fast\", \"ignoredSpinSpeed\":");
  std::ofstream(assets / "scenes" / "plomvale.json") << text;
  std::string dir = TempDir("bad-content");
  Result r = RunSlots("play --headless --scene Plomvale --seconds 1 --data-dir " + dir, "SLOTS_ASSETS=" + assets.string());
  EXPECT_EQ(r.code, 1) << r.out;
  // Counting newlines holds the output to a single line; a second message or a stack of errors
  // would fail here.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find("plomvale.json"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("spinSpeed"), std::string::npos) << r.out;
  fs::remove_all(assets);
  fs::remove_all(dir);
}

TEST(Cli, SceneCheckAndDumpRoundTripTheShippedScene) {
  namespace fs = std::filesystem;
  const std::string shipped = std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json";
  // The shipped file must pass on its own before it serves as the reference for the dump and as
  // the base of the faulty copy.
  Result ok = RunSlots("scene check " + shipped);
  EXPECT_EQ(ok.code, 0) << ok.out;
  EXPECT_NE(ok.out.find("ok, a scene of"), std::string::npos) << ok.out;

  // What the scene builds, written back, is the file it was built from.
  const fs::path dir = TempDir("scene-dump");
  fs::create_directories(dir);
  const std::string out = (dir / "plomvale.json").string();
  Result dump = RunSlots("scene dump Plomvale --out " + out);
  EXPECT_EQ(dump.code, 0) << dump.out;
  auto text = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Compared byte for byte, so key order, number format and spacing count too. A field that the
  // scene builds but the dump leaves out, or the reverse, shows up here.
  EXPECT_EQ(text(out), text(shipped));
  EXPECT_EQ(RunSlots("scene check " + out).code, 0);

  // A fault: one line naming the file and the field's path.
  std::string bad = text(shipped);
  const auto at = bad.find("\"spinSpeed\": 50");
  ASSERT_NE(at, std::string::npos);
  // The 15 characters replaced are the key with its quotes, the colon, the space and 50. The new
  // value, 500, lies above the upper limit of 200 while the JSON stays well formed.
  bad.replace(at, 15, "\"spinSpeed\": 500");
  std::ofstream(out) << bad;
  Result r = RunSlots("scene check " + out);
  EXPECT_EQ(r.code, 1) << r.out;
  // The whole output is compared, not a part of it, so any change to the wording, the object path
  // or the range has to be made here as well.
  EXPECT_EQ(r.out, "slots scene: plomvale.json: objects/SlotCamera/OrventSlots.spinSpeed: expected a number from 50 to 200, got 500\n");
  // An unknown scene name ends with status 1, like faulty content, and not with the 2 used for bad
  // arguments.
  EXPECT_EQ(RunSlots("scene dump Nowhere").code, 1);
  fs::remove_all(dir);
}

TEST(Cli, SimulateTakesAMachineFileAndRefusesABadOneWithTheFieldsPath) {
  namespace fs = std::filesystem;
  const fs::path dir = TempDir("machine");
  fs::create_directories(dir);
  const std::string machine = (dir / "machine.json").string();
  // The shipped scene's machine as a machine file.
  nlohmann::json doc = slots::MachineDocument(eng::LoadJsonFile(std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json"));
  std::ofstream(machine) << doc.dump();
  // Both simulators read the same machine file, so each has to accept it and, further down, refuse
  // the broken one with the same message.
  for (const char* mode : {"math", "game"}) {
    Result r = RunSlots(std::string("simulate --spins 20 --seed 2 --mode ") + mode + " --content " + machine);
    EXPECT_EQ(r.code, 0) << mode << ": " << r.out;
  }

  // Breaks one field deep inside a list, so that the message has to carry the index, iconInfo[3],
  // along with the field's name. The file is then written again over the good one.
  doc["machine"]["iconInfo"][3]["xFive"] = "abc";
  std::ofstream(machine) << doc.dump();
  for (const char* mode : {"math", "game"}) {
    Result r = RunSlots(std::string("simulate --spins 20 --mode ") + mode + " --content " + machine);
    EXPECT_NE(r.code, 0) << mode << ": " << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("machine.json: machine.iconInfo[3].xFive: expected a number from 0 to 1000, got \"abc\""),
              std::string::npos)
        << mode << ": " << r.out;
  }
  fs::remove_all(dir);
}

TEST(Cli, BadArgumentsGiveOneLineAndExitTwo) {
  // Four kinds of mistake: a value that is not a number, a command without its options, a value
  // outside the known choices, and an unknown command.
  for (const char* args : {"play --seconds banana", "simulate", "simulate --spins 10 --mode dream", "fly"}) {
    Result r = RunSlots(args);
    EXPECT_EQ(r.code, 2) << args << ": " << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
  }
}

namespace {

namespace fs = std::filesystem;


// Every file of a folder but the debug log, with its bytes.
std::map<std::string, std::string> Stored(const fs::path& dir) {
  // Keyed by path with the bytes as value, so comparing two of these maps notices a file that was
  // added, removed or changed. Folders are not recorded, so a new empty one goes unnoticed.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != "slots.log") out[e.path().string()] = ReadFile(e.path());
  return out;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, since it would match at every step
  // and the loop would keep inserting.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

}  // namespace

// Bad input from the command line or a content file: one clear line naming
// what was wrong, a non-zero status, and nothing stored changed. {data} is a
// data folder with a played game in it, {tmp} a scratch folder.
TEST(Cli, BadInputGivesOneLineAndChangesNothingStored) {
  const fs::path tmp = TempDir("bad-input");
  const fs::path data = tmp / "data";
  // Only the scratch folder is made here; the first game creates the data folder inside it.
  fs::create_directories(tmp);
  Result first = RunSlots("play --headless --scene Plomvale --seconds 3 --seed 5 --data-dir " + data.string());
  ASSERT_EQ(first.code, 0) << first.out;
  // Taken after a successful game and before the bad runs. The check that it is not empty matters
  // because two empty snapshots would be equal and prove nothing.
  const auto storedBefore = Stored(data);
  ASSERT_FALSE(storedBefore.empty());

  std::ofstream(tmp / "file.txt") << "not a folder";
  std::ofstream(tmp / "old.jsonl") << "an earlier log\n";
  // The number begins at column 13, after the 12 characters of the brace, the quoted key, the
  // colon and the space. The expected message below names that column.
  std::ofstream(tmp / "overflow.json") << "{\"machine\": 1e400}";
  // Far deeper than the 256 levels accepted. The fault is expected at column 257, the first
  // bracket over the limit, so the reader must stop there instead of descending through the rest.
  std::ofstream(tmp / "deep.json") << std::string(100000, '[') + std::string(100000, ']');
  {
    // A copy of the scene's content whose spin speed is a huge number.
    std::string text = ReadFile(std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json");
    const auto at = text.find("\"spinSpeed\"");
    ASSERT_NE(at, std::string::npos);
    // The same trick as with "fast" above, but 1e999 is too large for a double. The number already
    // fails while the text is parsed, so the expected message gives a line and not a field path.
    text.insert(text.find(':', at) + 1, " 1e999, \"ignoredSpinSpeed\":");
    std::ofstream(tmp / "huge.json") << text;
  }
  {
    // The first symbol made a scatter: free spins would keep winning more.
    std::string text =
        slots::MachineDocument(eng::LoadJsonFile(std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json")).dump();
    const auto at = text.find("\"iconType\":\"Normal\"");
    ASSERT_NE(at, std::string::npos);
    // The 19 characters are the key and value as dump() writes them, without a space after the
    // colon. Searching the scene file's own spaced text for this pattern would not find it.
    text.replace(at, 19, "\"iconType\":\"Scatter\"");
    std::ofstream(tmp / "endless.json") << text;
  }
  // Kept because one case names this file both as content and as spin log, with --force. The
  // comparison at the end shows that it was not overwritten.
  const std::string content = ReadFile(tmp / "huge.json");

  // says is a fragment, so a case can leave out the parts of the message that depend on the
  // machine, such as the full path of the scratch folder.
  struct Case {
    std::string args;
    int code;
    std::string says;  // a part of the one line
  };
  // Status 2 is expected throughout, for faulty content files given to simulate as well as for bad
  // options. Most entries have one fault and are otherwise valid, so that the message can be tied
  // to it. A new case should keep to that, because the command prints one line and a second fault
  // could hide the first.
  const Case cases[] = {
      // Unknown words are named, and the commands listed.
      {"foo", 2, "unknown command \"foo\"; the commands are play, simulate"},
      {"--bogus", 2, "unknown option \"--bogus\"; the commands are play, simulate"},
      {"", 2, "a command is required: play, simulate"},
      {"play --bogus --data-dir {data}", 2, "--bogus"},
      // Seeds outside 0 ... 2^64 - 1 never wrap around.
      {"play --headless --seconds 1 --seed -1 --data-dir {data}", 2,
       "--seed: wants a whole number from 0 to 18446744073709551615, got \"-1\""},
      {"play --headless --seconds 1 --seed 18446744073709551616 --data-dir {data}", 2, "got \"18446744073709551616\""},
      {"simulate --spins 1 --seed 99999999999999999999999", 2, "--seed: wants a whole number"},
      {"simulate --spins 1 --seed 0x10", 2, "--seed: wants a whole number"},
      // Folders.
      {"play --headless --seconds 1 --data-dir \"\"", 2, "--data-dir: wants a folder, got an empty value"},
      {"play --headless --seconds 1 --data-dir {tmp}/file.txt", 2, "file.txt\" is not a folder"},
      {"notifications --data-dir {tmp}/file.txt", 2, "file.txt\" is not a folder"},
      {"notifications --data-dir {tmp}/no-such-folder", 2, "no-such-folder\": no such folder"},
      {"notifications --data-dir \"\"", 2, "--data-dir: wants a folder, got an empty value"},
      // Options that would silently do nothing.
      {"play --screenshot {tmp}/shot.png --after 1 --spin-at 2 --data-dir {data}", 2,
       "--spin-at: 2 s is later than --after 1 s: the shot would be taken before the spin"},
      {"play --headless --seconds 1 --after 1 --data-dir {data}", 2, "--after requires --screenshot"},
      {"play --headless --seconds 1 --size 300x500 --data-dir {data}", 2, "--size: has no effect with --headless"},
      // Bad values.
      {"play --screenshot {tmp}/shot.png --size 0x0 --data-dir {data}", 2, "--size: wants WIDTHxHEIGHT"},
      {"play --screenshot {tmp}/shot.png --size 10x --data-dir {data}", 2, "got \"10x\""},
      {"play --screenshot {tmp}/shot.png --after soon --data-dir {data}", 2, "--after: wants a number of seconds"},
      {"simulate --spins 1 --lines 41", 2, "--lines must be from 1 to 40, got 41"},
      {"simulate --spins 1 --boost sideways", 2, "--boost: sideways not in {none,double,triple,more-bonus,more-scatter}"},
      {"simulate --spins 1 --mode math --bet 99", 2, "--bet must be from 0 to 11, got 99"},
      // The spin log never overwrites the content, nor an earlier log unasked.
      {"simulate --spins 1 --content {tmp}/huge.json --log {tmp}/huge.json --force", 2,
       "huge.json\" is the content file; the spin log would overwrite it"},
      {"simulate --spins 1 --log {tmp}/old.jsonl", 2, "old.jsonl\" already exists; add --force to replace it"},
      {"simulate --spins 1 --log --json", 2, "--log: wants a file name, got \"--json\""},
      {"simulate --spins 1 --content \"\"", 2, "--content: wants a file name, got an empty value"},
      {"simulate --spins 1 --log {tmp}/../tmp-link-missing/x.jsonl", 2, "cannot create the spin log"},
      // Content files, in both simulator modes and in the game.
      {"simulate --spins 1 --content /dev/zero", 2, "/dev/zero: not a regular file"},
      {"simulate --spins 1 --mode math --content /dev/zero", 2, "/dev/zero: not a regular file"},
      {"simulate --spins 1 --content {tmp}", 2, "is a folder, not a content file"},
      {"simulate --spins 1 --content {tmp}/overflow.json", 2,
       "overflow.json: line 1, column 13: number overflow parsing '1e400'"},
      {"simulate --spins 1 --mode math --content {tmp}/overflow.json", 2,
       "overflow.json: line 1, column 13: number overflow parsing '1e400'"},
      {"simulate --spins 1 --content {tmp}/deep.json", 2, "deep.json: line 1, column 257: nested deeper than 256"},
      {"simulate --spins 1 --mode math --content {tmp}/deep.json", 2, "nested deeper than 256"},
      {"simulate --spins 1 --mode math --content {tmp}/huge.json", 2, "huge.json: line "},
      {"simulate --spins 1 --content {tmp}/endless.json", 2,
       "endless.json: machine.iconInfo: free-spin series would never end: a free spin is expected to win 2.47"},
      {"simulate --spins 1 --mode math --content {tmp}/endless.json", 2, "free-spin series would never end"},
  };
  // The placeholders are filled in the arguments only. The expected text is compared as written,
  // so it has to name files without their folder.
  for (const Case& c : cases) {
    const std::string args =
        Replace(Replace(c.args, "{data}", data.string()), "{tmp}", tmp.string());
    SCOPED_TRACE(args);
    const Result r = RunSlots(args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // The C++ runtime prints these words when an exception is not caught. A message could contain
    // the right text and still come from a crash, which this rules out.
    EXPECT_EQ(r.out.find("terminate called"), std::string::npos) << r.out;
  }

  // The game with broken scene content stops before it plays.
  const fs::path assets = tmp / "assets";
  // A second asset folder whose scene is the file with the huge number, run against the data
  // folder that already holds a played game.
  fs::create_directories(assets / "scenes");
  fs::copy_file(tmp / "huge.json", assets / "scenes" / "plomvale.json");
  const Result game =
      RunSlots("play --headless --scene Plomvale --seconds 1 --data-dir " + data.string(), "SLOTS_ASSETS=" + assets.string());
  // Status 1, unlike the cases above: the arguments are right, and it is the game's own scene that
  // cannot be loaded.
  EXPECT_EQ(game.code, 1) << game.out;
  EXPECT_EQ(std::count(game.out.begin(), game.out.end(), '\n'), 1) << game.out;
  EXPECT_NE(game.out.find("plomvale.json: line "), std::string::npos) << game.out;

  // Compared once after all the runs, including the game with the broken scene. A difference
  // therefore shows that something was written, but not by which run.
  EXPECT_EQ(Stored(data), storedBefore);
  EXPECT_EQ(ReadFile(tmp / "huge.json"), content);
  EXPECT_EQ(ReadFile(tmp / "old.jsonl"), "an earlier log\n");
  // Several cases ask for this picture with a bad size or time, so its absence shows that they
  // were refused before anything was drawn to the file.
  EXPECT_FALSE(fs::exists(tmp / "shot.png"));
  fs::remove_all(tmp);
}
