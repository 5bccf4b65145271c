/*
 * Moves an unreadable file and its companions to a shared new name beside the original, picking a
 * name that is free for all of them, since a POSIX rename silently replaces an existing target.
 */
#include "platform/engine/corrupt_file.hpp"

#include <chrono>
#include <ctime>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

std::string UtcStampForFileName() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
  return buf;
}

std::optional<fs::path> MoveAsideCorrupt(const fs::path& file,
                                         std::initializer_list<std::string_view> companionSuffixes,
                                         std::string* error) {
  const std::string base = file.string() + ".corrupt-" + UtcStampForFileName();
  auto taken = [&](const std::string& name) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken.
    if (fs::exists(fs::symlink_status(name, ec))) return true;
    for (auto suffix : companionSuffixes) {
      if (fs::exists(fs::symlink_status(name + std::string(suffix), ec))) return true;
    }
    return false;
  };
  std::string target = base;
  // If base is taken, base-2 is tried, then base-3; a leftover companion under a name rules it out
  // too.
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

  std::error_code ec;
  // The main file goes first: if this fails, nothing has moved. A later failure leaves it, and the
  // companions already moved, under the new name.
  fs::rename(file, target, ec);
  if (ec) {
    if (error) *error = "could not move " + file.string() + " to " + target + ": " + ec.message();
    return std::nullopt;
  }
  for (auto suffix : companionSuffixes) {
    const fs::path from = file.string() + std::string(suffix);
    std::error_code st;
    if (!fs::exists(fs::symlink_status(from, st))) continue;
    fs::rename(from, target + std::string(suffix), ec);
    if (ec) {
      if (error) {
        *error = "moved " + file.string() + " to " + target + " but could not move " +
                 from.string() + ": " + ec.message();
      }
      return std::nullopt;
    }
  }
  return fs::path(target);
}

}  // namespace eng
