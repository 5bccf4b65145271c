/*
 * Claims a data folder for one process by opening a lock file and taking a non-blocking flock on
 * it; the FolderLock keeps the descriptor open, and closing it in the destructor ends the claim.
 */
#include "platform/store/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

std::unique_ptr<FolderLock> FolderLock::Take(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / "slots.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A folder that cannot take even the lock file cannot be shared either;
    // the store says what it can of it.
    if (errno == EROFS || errno == EACCES) return std::unique_ptr<FolderLock>(new FolderLock(-1));
    if (error) *error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept because close may change errno, and the message depends on it: EWOULDBLOCK means that
    // another open of the file holds the lock.
    const int e = errno;
    ::close(fd);
    if (error) {
      *error = e == EWOULDBLOCK ? "another game is running on the data folder " + folder.string()
                                : "cannot lock the data folder " + folder.string() + ": " + std::strerror(e);
    }
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace eng
