// The slots command as a user runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "platform/engine/json_content.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace {

struct Result {
  int code;
  std::string out;
};

Result RunSlots(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + std::string(SLOTS_BINARY_DIR) + "/slots " + args + " 2>&1";
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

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
  std::string dir = TempDir("play");
  Result r = RunSlots("play --headless --seconds 5 --seed 3 --data-dir " + dir);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "settings.db"));
  std::filesystem::remove_all(dir);
}

TEST(Cli, MalformedSceneContentStopsWithOneLineNamingFileAndField) {
  namespace fs = std::filesystem;
  fs::path assets = TempDir("assets");
  fs::create_directories(assets / "scenes");
  std::ifstream in(std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = text.find("\"spinSpeed\"");
  ASSERT_NE(at, std::string::npos);
  text.insert(text.find(':', at) + 1, " \"fast\", \"ignoredSpinSpeed\":");
  std::ofstream(assets / "scenes" / "plomvale.json") << text;
  std::string dir = TempDir("bad-content");
  Result r = RunSlots("play --headless --seconds 1 --data-dir " + dir, "SLOTS_ASSETS=" + assets.string());
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find("plomvale.json"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("spinSpeed"), std::string::npos) << r.out;
  fs::remove_all(assets);
  fs::remove_all(dir);
}

TEST(Cli, SceneCheckAndDumpRoundTripTheShippedScene) {
  namespace fs = std::filesystem;
  const std::string shipped = std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json";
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
  EXPECT_EQ(text(out), text(shipped));
  EXPECT_EQ(RunSlots("scene check " + out).code, 0);

  // A fault: one line naming the file and the field's path.
  std::string bad = text(shipped);
  const auto at = bad.find("\"spinSpeed\": 50");
  ASSERT_NE(at, std::string::npos);
  bad.replace(at, 15, "\"spinSpeed\": 500");
  std::ofstream(out) << bad;
  Result r = RunSlots("scene check " + out);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(r.out, "slots scene: plomvale.json: objects/SlotCamera/OrventSlots.spinSpeed: expected a number from 50 to 200, got 500\n");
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
  for (const char* mode : {"math", "game"}) {
    Result r = RunSlots(std::string("simulate --spins 20 --seed 2 --mode ") + mode + " --content " + machine);
    EXPECT_EQ(r.code, 0) << mode << ": " << r.out;
  }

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
  for (const char* args : {"play --seconds banana", "simulate", "simulate --spins 10 --mode dream", "fly"}) {
    Result r = RunSlots(args);
    EXPECT_EQ(r.code, 2) << args << ": " << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
  }
}
