/*
 * Picks per-user folders from the environment, remembers the game's folder, and deletes files and
 * trees only below some of them. The folder getters build path strings and touch no disk;
 * MakeFolders does the creating, which SHGetSpecialFolderPathA asks for only when its caller wants
 * it. SHFileOperationA works in two passes: it resolves and checks the whole list against the
 * data, cache and game folders, then removes the canonical paths it collected. The game folder is
 * the one piece of shared state here and is guarded by its own lock.
 */
#include "Platform/win32/Win32Shell.h"

#include "Platform/win32/Win32Internal.h"
#include "Platform/win32/Win32Path.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

// Reached from static constructors too (loggers), so built on first use.
struct GameFolder {
  std::mutex lock;
  // Empty means not determined yet, so setting an empty path makes GetGameFolder ask the system
  // again.
  std::string path;
};
GameFolder& TheGameFolder() {
  // Never deleted, so it can still be used while other static objects are being destroyed.
  static GameFolder* folder = new GameFolder();
  return *folder;
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // A relative HOME is passed over, since the result would then depend on the current directory;
  // the password database is asked next, and /tmp is the last resort.
  if (IsAbsolute(home)) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  // The strings that entry points to live in this buffer, so pw_dir has to be copied into the
  // returned string before the buffer goes.
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && IsAbsolute(found->pw_dir)) {
    return found->pw_dir;
  }
  return "/tmp";
}

// The folder for one kind: below QUELMARCH_HOME when set, else the XDG variable (taken
// only when absolute, as the XDG rules say) or its default below the home folder.
std::string UserFolder(const char* homeSub, const char* xdgVariable, const char* xdgDefault) {
  const char* home = std::getenv("QUELMARCH_HOME");
  if (home && *home) return std::string(home) + "/" + homeSub;
  const char* xdg = xdgVariable ? std::getenv(xdgVariable) : nullptr;
  // With XDG_CACHE_HOME unset or relative and HOME=/home/u, the cache folder becomes
  // /home/u/.cache/Quelmarch.
  std::string base = IsAbsolute(xdg) ? std::string(xdg) : HomeFolder() + "/" + xdgDefault;
  return base + "/Quelmarch";
}

// The canonical form of a path whose last component may be a link (kept as a link).
bool CanonicalKeepingLeaf(const std::string& path, std::string& out) {
  std::string parent = ParentOf(path);
  std::string leaf = LeafOf(path);
  char real[PATH_MAX];
  // Only the parent is resolved: for a link /d/x pointing to /etc the result stays /d/x, so the
  // later check and removal concern the link and not its target. A parent that does not exist
  // fails.
  if (!realpath(parent.c_str(), real)) return false;
  std::string base(real);
  if (leaf.empty()) {
    out = base;
  } else {
    out = base == "/" ? "/" + leaf : base + "/" + leaf;
  }
  return true;
}

bool IsStrictlyInside(const std::string& path, const std::string& folder) {
  // An unknown game folder arrives here as an empty string and must match nothing.
  if (folder.empty() || folder == "/") return false;
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return false;
  std::string root(real);
  if (root == "/") return false;
  // The path must already be canonical, as only the folder is resolved here. The separator test
  // keeps /u/database from passing as inside /u/data, and the size test excludes the folder
  // itself.
  return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

bool LooksLikeRoot(const std::string& given) {
  std::string trimmed = given;
  while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  if (trimmed.empty()) return true;                 // "/" or "\"
  return trimmed.size() == 2 && trimmed[1] == ':';  // a drive, "C:" or "C:\"
}

bool RemoveTree(const std::string& path) {
  struct stat info;
  // lstat reports a link as a link, so one that leads to a folder is unlinked below and never
  // descended into.
  if (lstat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) return unlink(path.c_str()) == 0;
  bool ok = true;
  if (DIR* dir = opendir(path.c_str())) {
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    // The names are collected and the directory closed before recursing, so a deep tree does not
    // hold one open descriptor per level.
    closedir(dir);
    // The recursive call stands before "&& ok" so that one failure does not stop the remaining
    // entries from being removed.
    for (const std::string& name : names) ok = RemoveTree(path + "/" + name) && ok;
  } else {
    ok = false;
  }
  return rmdir(path.c_str()) == 0 && ok;
}

}  // namespace

std::string GetUserDataFolder() { return UserFolder("data", "XDG_DATA_HOME", ".local/share"); }
std::string GetUserCacheFolder() { return UserFolder("cache", "XDG_CACHE_HOME", ".cache"); }
std::string GetUserConfigFolder() { return UserFolder("config", "XDG_CONFIG_HOME", ".config"); }

std::string GetUserRuntimeFolder() {
  const char* home = std::getenv("QUELMARCH_HOME");
  if (home && *home) return std::string(home) + "/run";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsAbsolute(runtime)) return std::string(runtime) + "/Quelmarch";
  return GetUserCacheFolder() + "/run";
}

std::string GetGameFolder() {
  GameFolder& folder = TheGameFolder();
  std::lock_guard<std::mutex> guard(folder.lock);
  if (folder.path.empty()) {
    char exe[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for it. If it fails, the path stays
    // empty and the next call tries again.
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length > 0) {
      exe[length] = '\0';
      folder.path = ParentOf(exe);
    }
  }
  return folder.path;
}

void SetGameFolder(const std::string& linuxPath) {
  GameFolder& folder = TheGameFolder();
  std::lock_guard<std::mutex> guard(folder.lock);
  folder.path = linuxPath;
}

bool MakeFolders(const std::string& linuxPath) {
  if (linuxPath.empty()) return false;
  // Each prefix ending before a slash or at the end is tried in turn: "/a/b" gives "/a" at i = 2
  // and "/a/b" at i = 4. Starting at 1 skips the leading slash.
  for (size_t i = 1; i <= linuxPath.size(); ++i) {
    if (i < linuxPath.size() && linuxPath[i] != '/') continue;
    std::string prefix = linuxPath.substr(0, i);
    // A failed mkdir is passed over because the folder may simply exist already; the stat at the
    // end decides the result.
    if (mkdir(prefix.c_str(), 0777) == 0) NotePathCreated(prefix);
  }
  struct stat info;
  return stat(linuxPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace win32

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, LPSTR path, int folder, BOOL create) {
  if (!path) return FALSE;
  path[0] = '\0';
  bool makeIt = create || (folder & CSIDL_FLAG_CREATE) != 0;
  std::string result;
  // The mask drops CSIDL_FLAG_CREATE (0x8000), which was read above, and leaves the folder id.
  switch (folder & 0xFF) {
    case CSIDL_PERSONAL:
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: result = win32::GetUserDataFolder(); break;
    case CSIDL_INTERNET_CACHE: result = win32::GetUserCacheFolder(); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  // A length equal to MAX_PATH is refused too, because the terminator needs the last byte.
  if (result.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  struct stat info;
  bool exists = stat(result.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  if (!exists && (!makeIt || !win32::MakeFolders(result))) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::memcpy(path, result.c_str(), result.size() + 1);
  return TRUE;
}

int SHFileOperationA(LPSHFILEOPSTRUCTA operation) {
  if (!operation) return ERROR_INVALID_PARAMETER;
  operation->fAnyOperationsAborted = FALSE;
  if (operation->wFunc != FO_DELETE || !operation->pFrom) return ERROR_INVALID_PARAMETER;

  std::vector<std::string> given;
  // Steps over each name and its terminator until it meets the empty name: "a\0b\0\0" gives "a"
  // and "b".
  for (const char* name = operation->pFrom; *name; name += std::strlen(name) + 1) given.push_back(name);
  if (given.empty()) return ERROR_ACCESS_DENIED;

  // Every name is checked before anything is deleted, so a refused list loses nothing.
  const std::string allowed[] = {win32::GetUserDataFolder(), win32::GetUserCacheFolder(), win32::GetGameFolder()};
  std::vector<std::string> targets;
  for (const std::string& name : given) {
    if (win32::LooksLikeRoot(name)) return ERROR_ACCESS_DENIED;
    std::string resolved;
    win32::PathState state = win32::ResolvePath(name.c_str(), resolved);
    // One missing name fails the whole call, with nothing deleted yet.
    if (state != win32::PathState::Exists) return ERROR_FILE_NOT_FOUND;
    std::string canonical;
    if (!win32::CanonicalKeepingLeaf(resolved, canonical) || canonical == "/") return ERROR_ACCESS_DENIED;
    bool inside = false;
    for (const std::string& folder : allowed) inside = inside || win32::IsStrictlyInside(canonical, folder);
    if (!inside) return ERROR_ACCESS_DENIED;
    targets.push_back(canonical);
  }
  int result = 0;
  // A target that cannot be fully removed sets the error result, but the ones after it are still
  // attempted.
  for (const std::string& target : targets) {
    if (!win32::RemoveTree(target)) {
      result = ERROR_ACCESS_DENIED;
      operation->fAnyOperationsAborted = TRUE;
    }
    win32::NotePathRemoved(target);
  }
  return result;
}
