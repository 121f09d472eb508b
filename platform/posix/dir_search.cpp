#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"

namespace platform {

// The whole directory is read when the search starts and the matches are
// yielded in ascending byte order, so that every run over the same files
// reads them in the same order and gives the same output.
struct DirSearch::State {
  std::vector<std::string> names;
  std::size_t next = 0;
};

DirSearch::DirSearch(const std::string& pattern) : state_(std::make_unique<State>()) {
  const std::string dir = DirectoryPart(pattern);
  const std::string namePattern = NamePart(pattern);
  DIR* stream = opendir(dir.empty() ? "." : dir.c_str());
  // A directory that is not there is a failure as much as one that cannot
  // be read: neither is an empty directory.
  if (stream == nullptr) throw EOSError(errno);
  const auto fail = [stream](int err) {
    closedir(stream);
    throw EOSError(err);
  };
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      if (errno != 0) fail(errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (!WildcardMatch(namePattern, name)) continue;
    std::string path = dir.empty() ? std::string(name) : dir + kDirSeparator + std::string(name);
    // stat follows a symbolic link to what it names: a link to a plain file
    // is read, a dangling link or a loop is passed over, and so is a link
    // into a place the user may not look. An entry of the directory itself
    // that cannot be looked at means the directory cannot be searched.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      const int err = errno;
      struct stat own {};
      if (err == EACCES && lstat(path.c_str(), &own) != 0) fail(err);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    state_->names.emplace_back(name);
  }
  closedir(stream);
  std::sort(state_->names.begin(), state_->names.end());
}

DirSearch::~DirSearch() = default;

bool DirSearch::Found() const noexcept {
  return state_->next < state_->names.size();
}

const std::string& DirSearch::Name() const noexcept {
  return state_->names[state_->next];
}

void DirSearch::Next() {
  if (Found()) ++state_->next;
}

}  // namespace platform
