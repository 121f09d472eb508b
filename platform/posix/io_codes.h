// How a POSIX errno becomes the code of an input/output error, so that the
// message table reads as a user expects.
#pragma once

#include <errno.h>

namespace platform::posix {

// `creating` tells a missing directory on create (ENOENT there means a
// directory of the path is missing) from a missing file on open.
inline int InOutCode(int err, bool creating) {
  switch (err) {
    case ENOENT:
      return creating ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    // A directory where a file is asked for: Windows calls that access
    // denied too.
    case EISDIR:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case 0:
      // A call that failed without telling why.
      return 101;
    case EIO:
      // errno 5 would read as "File access denied"; report the device error
      // under the code Windows gives it.
      return 1117;
    default:
      return err;
  }
}

}  // namespace platform::posix
