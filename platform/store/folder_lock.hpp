#pragma once
// One game per data folder: an exclusive lock on <folder>/slots.lock, held
// while the game runs and let go by the system when the process ends, even
// when it is killed.
#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class FolderLock {
 public:
  // Nothing, with `*error` set, when another process holds the folder or the
  // lock file cannot be made.
  static std::unique_ptr<FolderLock> Take(const std::filesystem::path& folder, std::string* error);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace eng
