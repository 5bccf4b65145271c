#pragma once
// Named resources below the assets folder (scene content, art, fonts).
// Names are relative paths with '/' separators; names that would leave the
// folder ("..", absolute paths) are refused.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Resources {
 public:
  Resources();  // the build's assets folder, or $SLOTS_ASSETS when set
  explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

  // Full path of a resource, or nothing when the name is not acceptable.
  std::optional<std::filesystem::path> Resolve(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The text of a resource; nothing when it is missing, not a regular file
  // or larger than eng::kMaxContentBytes.
  std::optional<std::string> LoadText(const std::string& name) const;
  // File names (without folder) in a folder, in ascending byte order of
  // their names, so listings never depend on the file system's order.
  std::vector<std::string> List(const std::string& folder) const;

  // Resources made while the game runs (pictures fetched from the game's
  // server): kept in memory under a name of their own, found before files.
  void PutGenerated(const std::string& name, std::string text) { generated_[name] = std::move(text); }
  const std::string* Generated(const std::string& name) const {
    auto it = generated_.find(name);
    return it == generated_.end() ? nullptr : &it->second;
  }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::string, std::less<>> generated_;
};

}  // namespace eng
