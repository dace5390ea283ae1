/*
 * Turns Linux results into the forms Windows callers expect: errno values into Win32 error codes,
 * time stamps into FILETIME. The rest cuts paths at their separators, purely as text. None of it
 * keeps state or looks at the disk.
 */
#include "Platform/win32/Win32Internal.h"

#include <cerrno>
#include <cstring>

namespace win32 {

// Several errno values share one code, such as EROFS and EBUSY with access denied, so the mapping
// cannot be reversed.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_GEN_FAILURE;
  }
}

FILETIME ToFileTime(const timespec& time) {
  // Seconds between 1601-01-01 and 1970-01-01.
  const int64_t kEpochDelta = 11644473600LL;
  // The start of 1970 gives 116444736000000000 ticks, split below into high 0x019DB1DE and low
  // 0xD53E8000.
  int64_t ticks = (static_cast<int64_t>(time.tv_sec) + kEpochDelta) * 10000000LL + time.tv_nsec / 100;
  // A time before 1601 would become a huge unsigned number below, so it counts as 0.
  if (ticks < 0) ticks = 0;
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return result;
}

std::string ParentOf(const std::string& linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // The last slash is the leading one, as in "/a", so the parent is the root.
  if (slash == 0) return "/";
  return linuxPath.substr(0, slash);
}

std::string LeafOf(const std::string& linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  return slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
}

// "a\b/c" gives "c" and "a\b/" gives ""; null counts as empty.
std::string GivenLeaf(const char* gamePath) {
  if (!gamePath) return std::string();
  const char* leaf = gamePath;
  for (const char* p = gamePath; *p; ++p) {
    if (*p == '/' || *p == '\\') leaf = p + 1;
  }
  return std::string(leaf);
}

}  // namespace win32
