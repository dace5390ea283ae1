/*
 * Implements Win32 file, folder and search calls over POSIX descriptors. A call first turns its
 * name into a Linux path through the resolve helpers, which also set the last error; then it makes
 * the system call, and after a change it reports the path with NotePathCreated or NotePathRemoved.
 * Open files and searches live as FileObject and FindObject behind registered handles, so later
 * calls look the handle up by kind before using it. A search gathers and sorts its matches when it
 * opens, and the Win32 and C runtime variants share that list, differing in how they fill their
 * records and report errors.
 */
#include "Platform/win32/Win32File.h"

#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/Win32Internal.h"
#include "Platform/win32/Win32Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace win32 {
namespace {

// Owns its descriptor: releasing the handle deletes the object, and the destructor closes the
// file.
class FileObject : public KernelObject {
public:
  FileObject(int fd, bool canRead, bool canWrite)
      : KernelObject(Kind::File), m_fd(fd), m_canRead(canRead), m_canWrite(canWrite) {}
  ~FileObject() override {
    if (m_fd >= 0) close(m_fd);
  }
  int m_fd;
  // These record the access the caller asked for, which can be narrower than the descriptor's own
  // mode: CreateFileA may open read-write merely to truncate. TransferTarget therefore checks
  // these flags.
  bool m_canRead;
  bool m_canWrite;
};

// One match, held in a neutral form that both FillFindData overloads convert to their own record.
struct FoundEntry {
  std::string name;
  DWORD attributes = 0;
  timespec created{};
  timespec accessed{};
  timespec written{};
  uint64_t size = 0;
};

// A snapshot of the matches with a cursor. ListMatches fills m_entries before the first Next, and
// the vector must not change afterwards, since Next hands out pointers into it. Files created
// later do not show up in a running search.
class FindObject : public KernelObject {
public:
  FindObject() : KernelObject(Kind::Find) {}
  // The entry after the last one given, or null when all have been.
  const FoundEntry* Next() { return m_next < m_entries.size() ? &m_entries[m_next++] : nullptr; }
  std::vector<FoundEntry> m_entries;
  size_t m_next = 0;
};

// The downcast holds because LookupHandle returns an object only when its kind is File; otherwise
// the result is null and the last error is ERROR_INVALID_HANDLE.
FileObject* GetFile(HANDLE handle) { return static_cast<FileObject*>(LookupHandle(handle, KernelObject::Kind::File)); }

// What ReadFile and WriteFile check before moving a byte: the count starts at zero, the handle is an
// open file with the access the call needs, and the call is neither overlapped nor without a buffer.
FileObject* TransferTarget(HANDLE handle, const void* buffer, DWORD bytes, LPDWORD count, LPOVERLAPPED overlapped,
                           bool writing) {
  // Cleared before the handle is checked, so that each refusal below leaves the caller a count of
  // zero.
  if (count) *count = 0;
  FileObject* object = GetFile(handle);
  if (!object) return nullptr;
  // A null buffer is accepted for a transfer of zero bytes.
  if (overlapped || (!buffer && bytes > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(writing ? object->m_canWrite : object->m_canRead)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return object;
}

// Yields exactly one attribute. The folder test comes first, so a write-protected folder is
// reported as a folder and not as read-only. Read-only means that the owner's write bit is clear,
// whoever runs the program: mode 0444 gives READONLY, 0644 gives NORMAL.
DWORD AttributesOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if ((info.st_mode & S_IWUSR) == 0) return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

// Resolves a name whose folder must exist, the leaf itself perhaps not; Invalid, with Windows'
// error reported, when the folder is missing or the name is no path.
PathState ResolveInFolder(LPCSTR name, std::string& path) {
  const PathState state = ResolvePath(name, path);
  // Exists and LeafMissing both pass through, so callers that create something must tell them
  // apart themselves.
  if (state != PathState::Invalid && state != PathState::ParentMissing) return state;
  SetLastError(ERROR_PATH_NOT_FOUND);
  return PathState::Invalid;
}

// Resolves a name for a call that needs it to exist; reports Windows' error when not.
bool ResolveExisting(LPCSTR name, std::string& path, struct stat& info) {
  PathState state = ResolveInFolder(name, path);
  if (state == PathState::Invalid) return false;
  // stat follows links, so a link whose target is gone counts as not found here, even though its
  // own name exists.
  if (state == PathState::LeafMissing || stat(path.c_str(), &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

// An existing file that a call may only take as a file: a folder is refused, as Windows does.
bool ResolveExistingFile(LPCSTR name, std::string& path, struct stat& info) {
  if (!ResolveExisting(name, path, info)) return false;
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// The Dos kinds carry the looser Windows meaning that a wildcard or dot takes on from its
// neighbour in the pattern; MatchPattern picks them by looking one character ahead.
enum class Token { Literal, Star, DosStar, DosQuestion, DosDot };

// c matters for Literal alone, where it is already lower case; the other kinds carry 0.
struct PatternToken {
  Token kind;
  char c;
};

// Matches the tokens from t on against the name from position n on, by recursion: a star tries
// each length in turn and backs up when the rest fails. lastDot is the position of the last dot in
// the whole name, or npos, and stays the same through the recursion.
bool MatchTokens(const std::vector<PatternToken>& tokens, size_t t, const std::string& name, size_t n, size_t lastDot) {
  // The pattern must use up the whole name: "a" does not match "ab".
  if (t == tokens.size()) return n == name.size();
  switch (tokens[t].kind) {
    case Token::Star:
      for (size_t k = n; k <= name.size(); ++k) {
        if (MatchTokens(tokens, t + 1, name, k, lastDot)) return true;
      }
      return false;
    case Token::DosStar: {
      // Any run of characters that stops short of the name's last dot.
      size_t limit = (lastDot != std::string::npos && lastDot >= n) ? lastDot : name.size();
      for (size_t k = n; k <= limit; ++k) {
        if (MatchTokens(tokens, t + 1, name, k, lastDot)) return true;
      }
      return false;
    }
    case Token::DosQuestion:
      // One character, or none at the end of the name or before a dot.
      if (n < name.size() && name[n] != '.' && MatchTokens(tokens, t + 1, name, n + 1, lastDot)) return true;
      if (n == name.size() || name[n] == '.') return MatchTokens(tokens, t + 1, name, n, lastDot);
      return false;
    case Token::DosDot:
      // A dot, or nothing at the end of the name.
      if (n < name.size() && name[n] == '.' && MatchTokens(tokens, t + 1, name, n + 1, lastDot)) return true;
      // This branch lets "*.*" match "readme": the star takes all six characters, the dot matches
      // nothing at the end, and the last star takes an empty run.
      return n == name.size() && MatchTokens(tokens, t + 1, name, n, lastDot);
    case Token::Literal:
      return n < name.size() && name[n] == tokens[t].c && MatchTokens(tokens, t + 1, name, n + 1, lastDot);
  }
  return false;
}

// A found entry as a search reports it.
FoundEntry EntryOf(const std::string& name, const struct stat& info) {
  FoundEntry found;
  found.name = name;
  found.attributes = AttributesOf(info);
  // The creation time repeats the last-write time, in line with GetFileTime.
  found.created = info.st_mtim;
  found.accessed = info.st_atim;
  found.written = info.st_mtim;
  // A folder is given size 0, as its st_size describes the directory's own storage and not a
  // file's length.
  found.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
  return found;
}

// Lists the entries that match a search pattern ("folder\*.xml"), in the fixed order.
bool ListMatches(LPCSTR pattern, std::vector<FoundEntry>& entries) {
  // Returns true only with at least one entry in the list; FindFirstFileA and _findfirst rely on
  // this when they dereference the first Next without a check.
  entries.clear();
  if (!pattern || !*pattern) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string text(pattern);
  size_t cut = text.find_last_of("/\\");
  // The separator stays with the folder part, so "\*.xml" still names the root and not an empty
  // folder. "save\*.xml" splits into "save\" and "*.xml"; a bare "*.xml" searches ".".
  std::string folderPart = cut == std::string::npos ? std::string(".") : text.substr(0, cut + 1);
  std::string leaf = cut == std::string::npos ? text : text.substr(cut + 1);
  // A pattern that ends in a separator, such as "save\", names nothing to look for.
  if (leaf.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::string folder;
  struct stat info;
  if (ResolvePath(folderPart.c_str(), folder) != PathState::Exists || stat(folder.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // A plain name (no wildcard, no trailing dot that matches a missing extension) is looked up,
  // not matched against its whole folder: the loaders ask this of nearly every file they open.
  if (leaf.find_first_of("*?") == std::string::npos && leaf.back() != '.') {
    std::string full;
    struct stat entryInfo;
    if (ResolvePath((folder + "/" + leaf).c_str(), full) != PathState::Exists ||
        (stat(full.c_str(), &entryInfo) != 0 && lstat(full.c_str(), &entryInfo) != 0)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    // The name comes from the resolved path, not from the pattern, so the caller gets the spelling
    // the path layer settled on.
    entries.push_back(EntryOf(full.substr(full.find_last_of('/') + 1), entryInfo));
    return true;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  std::vector<std::string> names;
  // The root gets no dot entries, as a search of a drive's root on Windows shows none.
  if (folder != "/") {
    names.push_back(".");
    names.push_back("..");
  }
  while (dirent* entry = readdir(dir)) {
    std::string name(entry->d_name);
    // The dot entries were added by hand above; taking them from readdir as well would list them
    // twice.
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);

  for (const std::string& name : names) {
    if (!MatchPattern(leaf.c_str(), name.c_str())) continue;
    std::string full = folder == "/" ? "/" + name : folder + "/" + name;
    struct stat entryInfo;
    // A dangling link is listed as what it is rather than dropped.
    if (stat(full.c_str(), &entryInfo) != 0 && lstat(full.c_str(), &entryInfo) != 0) continue;
    entries.push_back(EntryOf(name, entryInfo));
  }
  // readdir promises no order, so the list is sorted: the dot entries first, then by name without
  // regard to case.
  std::sort(entries.begin(), entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
    bool aDots = a.name == "." || a.name == "..";
    bool bDots = b.name == "." || b.name == "..";
    if (aDots != bDots) return aDots;
    return CompareNamesNoCase(a.name, b.name) < 0;
  });
  if (entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

void FillFindData(const FoundEntry& entry, WIN32_FIND_DATAA* data) {
  // Clearing the record first leaves the reserved fields and the alternate name at zero, as
  // nothing below sets them.
  std::memset(data, 0, sizeof(*data));
  data->dwFileAttributes = entry.attributes;
  data->ftCreationTime = ToFileTime(entry.created);
  data->ftLastAccessTime = ToFileTime(entry.accessed);
  data->ftLastWriteTime = ToFileTime(entry.written);
  // The 64-bit size is split in two: 5 GiB is 0x140000000, giving a high part of 1 and a low part
  // of 0x40000000.
  data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
  // snprintf cuts a name that is too long for the field and still ends it with a zero.
  std::snprintf(data->cFileName, sizeof(data->cFileName), "%s", entry.name.c_str());
}

void FillFindData(const FoundEntry& entry, _finddata_t* data) {
  std::memset(data, 0, sizeof(*data));
  data->attrib = 0;
  // The attributes are built up from nothing, so an ordinary writable file ends with 0, which is
  // _A_NORMAL.
  if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) data->attrib |= _A_SUBDIR;
  if (entry.attributes & FILE_ATTRIBUTE_READONLY) data->attrib |= _A_RDONLY;
  // These fields count whole seconds, so the nanoseconds of the timespec are dropped here, unlike
  // in the Win32 record.
  data->time_create = entry.created.tv_sec;
  data->time_access = entry.accessed.tv_sec;
  data->time_write = entry.written.tv_sec;
  data->size = static_cast<_fsize_t>(entry.size & 0xFFFFFFFFu);
  std::snprintf(data->name, sizeof(data->name), "%s", entry.name.c_str());
}

// Writes all `count` bytes, past interrupted calls: 1 when all were written, 0 when the disk took
// no more, -1 on another failure (errno says which). *done counts the bytes written.
int WriteAll(int fd, const char* data, size_t count, size_t* done) {
  *done = 0;
  // write may take fewer bytes than asked, so each round goes on from *done. A count of zero skips
  // the loop and is a success.
  while (*done < count) {
    const ssize_t put = write(fd, data + *done, count - *done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put == 0 ? 0 : -1;
    *done += static_cast<size_t>(put);
  }
  return 1;
}

// Copies from both descriptors' current positions in blocks of up to 64 KiB. A short read is not
// the end of the file; only a read of 0 bytes is.
bool CopyContents(int from, int to) {
  std::vector<char> buffer(65536);
  for (;;) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    size_t done = 0;
    if (WriteAll(to, buffer.data(), static_cast<size_t>(got), &done) != 1) return false;
  }
}

// A search over what the pattern matches; null when nothing does.
FindObject* OpenSearch(LPCSTR pattern) {
  auto* search = new FindObject();
  if (ListMatches(pattern, search->m_entries)) return search;
  delete search;
  return nullptr;
}

// Copies a regular file, keeping its last-write time as Windows' copy does.
bool CopyRegularFile(const std::string& source, const std::string& target) {
  int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  struct stat info;
  fstat(from, &info);
  int to = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (to < 0) {
    // The error is taken before close(from), which could overwrite errno.
    SetLastError(ErrorFromErrno(errno));
    close(from);
    return false;
  }
  bool ok = CopyContents(from, to);
  // Saved at once, because the calls below may change errno before it is reported.
  int error = errno;
  if (ok) {
    // The times are set after the last write, since writing would move the modification time
    // forward again.
    timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(to, times);
  }
  close(from);
  // close can report a write that failed late, so its result decides whether the copy succeeded.
  // An earlier copy error keeps precedence.
  if (close(to) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // Reported even when the copy failed, because open has already created the target by then.
  NotePathCreated(target);
  if (!ok) SetLastError(ErrorFromErrno(error));
  return ok;
}

// The status of an open file's handle; false without one, the last error set when the system
// refused it.
bool StatHandle(HANDLE file, struct stat* info) {
  FileObject* object = GetFile(file);
  if (!object) return false;
  if (fstat(object->m_fd, info) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return true;
}

}  // namespace

// Works in two passes: the pattern is first split into tokens, each chosen with a look at the next
// character, then MatchTokens runs them over the lowered name. "*." becomes DosStar and DosDot:
// "readme" matches with the dot taking nothing, while "a.txt" fails because the star must stop at
// the dot and "txt" is left over. A null argument matches nothing.
bool MatchPattern(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  std::vector<PatternToken> tokens;
  for (const char* p = pattern; *p; ++p) {
    char next = p[1];
    if (*p == '*') {
      tokens.push_back({next == '.' ? Token::DosStar : Token::Star, 0});
    } else if (*p == '?') {
      tokens.push_back({Token::DosQuestion, 0});
    } else if (*p == '.' && (next == '\0' || next == '*' || next == '?')) {
      // Only a dot at the end or before a wildcard may match nothing. The dot of "*.xml" is
      // followed by a letter, so it stays a literal and needs a real dot.
      tokens.push_back({Token::DosDot, 0});
    } else {
      // Pattern and name are both lowered with LowerAscii, which makes the comparison blind to
      // case for ASCII letters.
      tokens.push_back({Token::Literal, LowerAscii(*p)});
    }
  }
  std::string lowered(name);
  for (char& c : lowered) c = LowerAscii(c);
  return MatchTokens(tokens, 0, lowered, 0, lowered.find_last_of('.'));
}

}  // namespace win32

using win32::PathState;

// Maps the disposition onto open flags after resolving the name, because the outcome and the
// reported error depend on whether the leaf exists. Share mode, security, flags and template have
// no effect. Failure returns INVALID_HANDLE_VALUE, not null.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD /*share*/, LPSECURITY_ATTRIBUTES /*security*/, DWORD disposition,
                   DWORD /*flags*/, HANDLE /*templateFile*/) {
  std::string path;
  PathState state = win32::ResolveInFolder(name, path);
  if (state == PathState::Invalid) return INVALID_HANDLE_VALUE;
  bool exists = state == PathState::Exists;
  struct stat info;
  // Folders are refused whatever the access asked for, since a read-only open would succeed on
  // Linux.
  if (exists && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  bool canRead = (access & GENERIC_READ) != 0;
  bool canWrite = (access & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC;
  bool truncate = false;
  switch (disposition) {
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      // O_EXCL makes the kernel refuse a file that appeared after the name was resolved, so
      // CREATE_NEW cannot open somebody else's file.
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      truncate = true;
      break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!canWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      truncate = true;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (truncate) flags |= O_TRUNC;
  // Truncating needs write access on Linux even when the caller only reads.
  if (canWrite || truncate) {
    // A read-only CREATE_ALWAYS has truncate set and canWrite clear, so it gets O_RDWR; the
    // FileObject still records no write access and WriteFile refuses it. Write access alone gives
    // O_WRONLY.
    flags |= canRead || !canWrite ? O_RDWR : O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    DWORD error = win32::ErrorFromErrno(errno);
    // Keeps the error of a lost CREATE_NEW race the same as that of the check above:
    // ERROR_FILE_EXISTS.
    SetLastError(error == ERROR_ALREADY_EXISTS ? static_cast<DWORD>(ERROR_FILE_EXISTS) : error);
    return INVALID_HANDLE_VALUE;
  }
  if (!exists) win32::NotePathCreated(path);
  HANDLE handle = win32::RegisterHandle(new win32::FileObject(fd, canRead, canWrite));
  // Success also sets the last error: for these two dispositions, ERROR_ALREADY_EXISTS tells the
  // caller that the file was there before. The call must come last, so that nothing after it
  // replaces the value.
  bool reportExisting = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Loops until the request is filled or the file ends. Reaching the end is a success with a smaller
// count: asking for 64 bytes with 10 left returns TRUE and 10, and the next call returns TRUE and
// 0.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  win32::FileObject* object = win32::TransferTarget(file, buffer, bytesToRead, bytesRead, overlapped, false);
  if (!object) return FALSE;
  DWORD done = 0;
  while (done < bytesToRead) {
    ssize_t got = read(object->m_fd, static_cast<char*>(buffer) + done, bytesToRead - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Bytes read before the failure are still counted, as they are in the buffer and the file
      // position has moved past them.
      if (bytesRead) *bytesRead = done;
      SetLastError(errno == EIO ? static_cast<DWORD>(ERROR_READ_FAULT) : win32::ErrorFromErrno(errno));
      return FALSE;
    }
    if (got == 0) break;
    done += static_cast<DWORD>(got);
  }
  if (bytesRead) *bytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  win32::FileObject* object = win32::TransferTarget(file, buffer, bytesToWrite, bytesWritten, overlapped, true);
  if (!object) return FALSE;
  size_t done = 0;
  const int written = win32::WriteAll(object->m_fd, static_cast<const char*>(buffer), bytesToWrite, &done);
  // Set before the outcome is judged, so a failed write still tells how much reached the file.
  if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
  if (written == 1) return TRUE;
  SetLastError(written == 0 ? static_cast<DWORD>(ERROR_DISK_FULL) : win32::ErrorFromErrno(errno));
  return FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  win32::FileObject* object = win32::GetFile(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  // With a high part, both halves are joined as unsigned bits, since a sign-extended low half
  // would overwrite the high one: high 1 and low 0xFFFFFFFF give 0x1FFFFFFFF, and high -1 with low
  // -16 gives -16. Without it, the distance is a signed 32-bit number.
  int64_t offset = distanceHigh
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                              static_cast<uint32_t>(distance))
                       : static_cast<int64_t>(distance);
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    // Seeking by 0 reads the current position without moving it.
    base = lseek(object->m_fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat info;
    base = fstat(object->m_fd, &info) == 0 ? info.st_size : -1;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // A negative base means that lseek or fstat failed, and errno still holds the reason.
  if (base < 0) {
    SetLastError(win32::ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + offset;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the position must fit 32 bits, as callers cannot see more.
  if (!distanceHigh && target > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(object->m_fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(win32::ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  // 0xFFFFFFFF can be a valid low part: callers tell success by the cleared error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(target) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  struct stat info;
  if (!win32::StatHandle(file, &info)) return INVALID_FILE_SIZE;
  uint64_t size = static_cast<uint64_t>(info.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE, so the cleared error is what marks success
  // in that case.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  struct stat info;
  if (!win32::StatHandle(file, &info)) return FALSE;
  // Linux keeps no creation time in stat; the last-write time stands in for it.
  if (creation) *creation = win32::ToFileTime(info.st_mtim);
  if (lastAccess) *lastAccess = win32::ToFileTime(info.st_atim);
  if (lastWrite) *lastWrite = win32::ToFileTime(info.st_mtim);
  return TRUE;
}

// Joins the halves into 64-bit numbers and compares them unsigned, giving -1, 0 or 1. Both
// pointers must be valid.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}

BOOL DeleteFileA(LPCSTR name) {
  std::string path;
  struct stat info;
  if (!win32::ResolveExistingFile(name, path, info)) return FALSE;
  if (unlink(path.c_str()) != 0) {
    SetLastError(win32::ErrorFromErrno(errno));
    return FALSE;
  }
  // Reported only after unlink succeeded, so the path layer is not told of a removal that did not
  // happen.
  win32::NotePathRemoved(path);
  return TRUE;
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists) {
  std::string from;
  struct stat info;
  if (!win32::ResolveExistingFile(existing, from, info)) return FALSE;
  std::string to;
  PathState state = win32::ResolveInFolder(target, to);
  if (state == PathState::Invalid) return FALSE;
  // An existing target is overwritten unless failIfExists is set, a folder stands there, or it is
  // the source itself.
  if (state == PathState::Exists) {
    struct stat targetInfo;
    if (failIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (stat(to.c_str(), &targetInfo) == 0) {
      if (S_ISDIR(targetInfo.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      // Copying a file onto itself would empty it before reading it.
      if (targetInfo.st_dev == info.st_dev && targetInfo.st_ino == info.st_ino) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
      }
    }
  }
  return win32::CopyRegularFile(from, to) ? TRUE : FALSE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR target) {
  std::string from;
  struct stat info;
  if (!win32::ResolveExisting(existing, from, info)) return FALSE;
  std::string to;
  PathState state = win32::ResolveInFolder(target, to);
  if (state == PathState::Invalid) return FALSE;
  if (state == PathState::Exists) {
    struct stat targetInfo;
    // Device and inode together identify a file, so this recognises the source even when the two
    // names are spelled differently.
    bool same =
        stat(to.c_str(), &targetInfo) == 0 && targetInfo.st_dev == info.st_dev && targetInfo.st_ino == info.st_ino;
    if (!same) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // The same entry under another case: a rename of its case, which Windows allows.
    std::string leaf = win32::GivenLeaf(target);
    if (leaf.empty() || leaf == "." || leaf == "..") {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
    // Resolving the target found the existing entry, so its path carries the old spelling. Putting
    // the caller's leaf back turns a move of "Data.txt" to "data.txt" into a real rename; if the
    // spelling is the same too, nothing is left to do.
    to = win32::ParentOf(to) == "/" ? "/" + leaf : win32::ParentOf(to) + "/" + leaf;
    if (to == from) return TRUE;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    int error = errno;
    // rename cannot cross file systems, so a regular file is copied and the source unlinked.
    // CopyRegularFile reports the new path itself, which leaves only the old one to report here. A
    // folder gets the error instead.
    if (error == EXDEV && S_ISREG(info.st_mode)) {
      if (!win32::CopyRegularFile(from, to)) return FALSE;
      unlink(from.c_str());
      win32::NotePathRemoved(from);
      return TRUE;
    }
    // rename gives EINVAL when a folder would move into its own subtree.
    SetLastError(error == EINVAL ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : win32::ErrorFromErrno(error));
    return FALSE;
  }
  win32::NotePathRemoved(from);
  win32::NotePathCreated(to);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES /*security*/) {
  std::string resolved;
  PathState state = win32::ResolveInFolder(path, resolved);
  if (state == PathState::Invalid) return FALSE;
  if (state == PathState::Exists) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (mkdir(resolved.c_str(), 0777) != 0) {
    SetLastError(win32::ErrorFromErrno(errno));
    return FALSE;
  }
  win32::NotePathCreated(resolved);
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
  std::string resolved;
  struct stat info;
  if (!win32::ResolveExisting(path, resolved, info)) return FALSE;
  struct stat linkInfo;
  // stat follows links, so a link to a folder looks like one; lstat exposes the link, which rmdir
  // would not remove.
  if (!S_ISDIR(info.st_mode) || (lstat(resolved.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (rmdir(resolved.c_str()) != 0) {
    // POSIX lets rmdir report a folder with entries as EEXIST or ENOTEMPTY; the first is
    // translated here, where it cannot mean that a name is taken.
    SetLastError(errno == EEXIST ? static_cast<DWORD>(ERROR_DIR_NOT_EMPTY) : win32::ErrorFromErrno(errno));
    return FALSE;
  }
  win32::NotePathRemoved(resolved);
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::vector<char> cwd(4096);
  if (!getcwd(cwd.data(), cwd.size())) {
    SetLastError(win32::ErrorFromErrno(errno));
    return 0;
  }
  DWORD length = static_cast<DWORD>(std::strlen(cwd.data()));
  // Too small a buffer gets the size it needs, terminator included.
  if (!buffer || bufferLength < length + 1) return length + 1;
  std::memcpy(buffer, cwd.data(), length + 1);
  return length;
}

DWORD GetFileAttributesA(LPCSTR name) {
  std::string path;
  struct stat info;
  if (!win32::ResolveExisting(name, path, info)) return INVALID_FILE_ATTRIBUTES;
  return win32::AttributesOf(info);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  win32::FindObject* search = win32::OpenSearch(pattern);
  if (!search) return INVALID_HANDLE_VALUE;
  // OpenSearch returns a search only when it has a match, so the first Next is not null.
  win32::FillFindData(*search->Next(), data);
  // From here the handle table owns the search, and FindClose deletes it.
  return win32::RegisterHandle(search);
}

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data) {
  auto* object = static_cast<win32::FindObject*>(win32::LookupHandle(search, win32::KernelObject::Kind::Find));
  if (!object) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const win32::FoundEntry* entry = object->Next();
  if (!entry) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  win32::FillFindData(*entry, data);
  return TRUE;
}

BOOL FindClose(HANDLE search) { return win32::ReleaseHandle(search, win32::KernelObject::Kind::Find) ? TRUE : FALSE; }

// The C runtime form of FindFirstFileA: the same search object and handle table, with the handle
// carried as an integer. Whatever made the search fail, errno becomes ENOENT.
intptr_t _findfirst(const char* pattern, _finddata_t* data) {
  if (!data || !pattern) {
    errno = EINVAL;
    return -1;
  }
  win32::FindObject* search = win32::OpenSearch(pattern);
  if (!search) {
    errno = ENOENT;
    return -1;
  }
  win32::FillFindData(*search->Next(), data);
  return reinterpret_cast<intptr_t>(win32::RegisterHandle(search));
}

int _findnext(intptr_t search, _finddata_t* data) {
  auto* object = static_cast<win32::FindObject*>(
      win32::LookupHandle(reinterpret_cast<HANDLE>(search), win32::KernelObject::Kind::Find));
  if (!object || !data) {
    errno = EINVAL;
    return -1;
  }
  const win32::FoundEntry* entry = object->Next();
  if (!entry) {
    // The end of the list is told apart from a bad handle or null record by errno: ENOENT here,
    // EINVAL above.
    errno = ENOENT;
    return -1;
  }
  win32::FillFindData(*entry, data);
  return 0;
}

int _findclose(intptr_t search) {
  if (!win32::ReleaseHandle(reinterpret_cast<HANDLE>(search), win32::KernelObject::Kind::Find)) {
    errno = EINVAL;
    return -1;
  }
  return 0;
}
