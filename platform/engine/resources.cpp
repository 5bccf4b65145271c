/*
 * Maps relative resource names to paths below one root folder, and reads or lists what is there.
 * File access by name goes through Resolve, so a refused name ends as nothing, false or an empty
 * list. LoadText also looks among the generated texts held in memory, which Exists and List do
 * not.
 */
#include "platform/engine/resources.hpp"

#include "platform/engine/json_content.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {

Resources::Resources() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("SLOTS_ASSETS"); env && *env)
    root_ = env;
  else
    root_ = SLOTS_ASSETS_DIR;
}

std::optional<std::filesystem::path> Resources::Resolve(const std::string& name) const {
  std::filesystem::path rel(name);
  if (name.empty() || rel.is_absolute()) return std::nullopt;
  // Whole path parts are compared, so "a/../b" is refused while "a..b" is accepted.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  return root_ / rel;
}

bool Resources::Exists(const std::string& name) const {
  auto p = Resolve(name);
  std::error_code ec;
  return p && std::filesystem::is_regular_file(*p, ec);
}

std::optional<std::string> Resources::LoadText(const std::string& name) const {
  // Matched by exact name before Resolve, so a generated name need not be an acceptable path.
  if (const std::string* g = Generated(name)) return *g;
  auto p = Resolve(name);
  if (!p) return std::nullopt;
  // Regular files only, and no larger than a content file may be.
  try {
    return ReadContentFile(p->string());
  } catch (const ContentError&) {
    return std::nullopt;
  }
}

std::vector<std::string> Resources::List(const std::string& folder) const {
  std::vector<std::string> out;
  auto p = folder.empty() ? std::optional<std::filesystem::path>(root_) : Resolve(folder);
  std::error_code ec;
  if (!p || !std::filesystem::is_directory(*p, ec)) return out;
  for (const auto& e : std::filesystem::directory_iterator(*p, ec))
    if (e.is_regular_file(ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace eng
