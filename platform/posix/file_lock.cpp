#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/platform.h"

namespace platform {

FileLock::FileLock(const std::string& name) : FileLock(name, true) {}

FileLock::FileLock(const std::string& name, bool wait) : handle_(-1) {
  // Read only: flock needs no more, and a lock file that another user made
  // may be locked all the same. Non-blocking, so that a FIFO by that name
  // cannot hold the open up; the lock's own wait is flock's.
  int fd;
  do {
    fd = open(name.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EOSError(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    throw EOSError(err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    throw EOSError(EINVAL, "Not a regular file");
  }
  for (;;) {
    if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) break;
    const int err = errno;
    if (err == EINTR) continue;
    close(fd);
    if (!wait && err == EWOULDBLOCK) return;
    throw EOSError(err);
  }
  handle_ = fd;
}

std::unique_ptr<FileLock> FileLock::TryToTake(const std::string& name) {
  std::unique_ptr<FileLock> lock(new FileLock(name, false));
  if (lock->handle_ < 0) return nullptr;
  return lock;
}

FileLock::~FileLock() {
  if (handle_ < 0) return;
  // Closing lets go as well; said first, so that the lock is gone even if
  // the descriptor were shared.
  flock(static_cast<int>(handle_), LOCK_UN);
  close(static_cast<int>(handle_));
}

}  // namespace platform
