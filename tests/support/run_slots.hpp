#pragma once
// Runs the built `slots` program with arguments and returns its exit code and all it printed.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

struct CommandResult {
  int code;
  std::string out;
};

// `env` is put before the command (e.g. "SLOTS_ASSETS=/x"); stderr is folded into `out`.
inline CommandResult RunSlots(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " " + std::string(SLOTS_BINARY_DIR) + "/slots " + args + " 2>&1";
  CommandResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support
