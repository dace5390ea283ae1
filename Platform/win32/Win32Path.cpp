#include "Platform/win32/Win32Path.h"

#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/Win32Internal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace win32 {
namespace {

// Bounds on the caches; when one is full it is simply emptied.
constexpr size_t kMaxResolved = 16384;
constexpr size_t kMaxListings = 1024;

// The names of one folder by their lower-case form. When several names differ only in
// case, the smallest (byte order) answers, so the choice never depends on readdir order.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  bool trusted = false;
  std::unordered_map<std::string, std::string> names;
};

struct Cache {
  std::mutex lock;
  std::unordered_map<std::string, std::string> resolved;  // path as asked -> existing path
  std::unordered_map<std::string, Listing> listings;      // existing folder -> its names
};

Cache& TheCache() {
  static Cache* cache = new Cache();
  return *cache;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool ReadListing(const std::string& folder, Listing& listing) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  listing.names.clear();
  while (dirent* entry = readdir(dir)) {
    std::string name(entry->d_name);
    if (name == "." || name == "..") continue;
    std::string key = LowerAscii(name);
    auto it = listing.names.find(key);
    if (it == listing.names.end() || name < it->second) listing.names[key] = name;
  }
  closedir(dir);
  listing.dev = info.st_dev;
  listing.ino = info.st_ino;
  listing.mtime = info.st_mtim;
  // A folder changed a moment ago may change again within the same time-stamp tick,
  // which its modification time would not show: such a listing is read again next time.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  listing.trusted = now.tv_sec - info.st_mtim.tv_sec >= 2;
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

enum class Lookup { Found, NotFound, NotAFolder };

// Finds the entry of folder whose name equals name but for case.
Lookup FindInFolder(const std::string& folder, const std::string& name, std::string& actual) {
  struct stat info;
  if (lstat(Join(folder, name).c_str(), &info) == 0) {
    actual = name;
    return Lookup::Found;
  }
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto it = cache.listings.find(folder);
  bool fresh = false;
  if (it != cache.listings.end() && it->second.trusted) {
    struct stat now;
    fresh = stat(folder.c_str(), &now) == 0 && now.st_dev == it->second.dev && now.st_ino == it->second.ino &&
            SameTime(now.st_mtim, it->second.mtime);
  }
  if (!fresh) {
    Listing listing;
    if (!ReadListing(folder, listing)) {
      if (it != cache.listings.end()) cache.listings.erase(it);
      return Lookup::NotAFolder;
    }
    if (cache.listings.size() >= kMaxListings) cache.listings.clear();
    it = cache.listings.insert_or_assign(folder, std::move(listing)).first;
  }
  auto found = it->second.names.find(LowerAscii(name));
  if (found == it->second.names.end()) return Lookup::NotFound;
  actual = found->second;
  return Lookup::Found;
}

void SplitInto(const std::string& path, std::vector<std::string>& components) {
  std::string current;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(current);
}

}  // namespace

PathState ResolvePath(const char* path, std::string& out) {
  out.clear();
  if (!path || !*path) return PathState::Invalid;

  // Build the absolute path by name first: "." and ".." are resolved lexically, as
  // Windows does, before anything is looked up.
  std::vector<std::string> components;
  size_t known = 0;  // leading components already spelled as on disk (the current folder)
  if (path[0] != '/' && path[0] != '\\') {
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size())) return PathState::Invalid;
    SplitInto(buffer.data(), components);
    known = components.size();
  }
  std::vector<std::string> given;
  SplitInto(path, given);
  for (const std::string& part : given) {
    if (part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      if (known > components.size()) known = components.size();
      continue;
    }
    components.push_back(part);
  }

  std::string lexical;
  for (const std::string& part : components) lexical += "/" + part;
  if (lexical.empty()) lexical = "/";
  // Keyed by the spelling asked for: an exact match wins over a match but for case.
  const std::string& key = lexical;
  {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.resolved.find(key);
    if (it != cache.resolved.end()) {
      out = it->second;
      return PathState::Exists;
    }
  }

  std::string current = "/";
  PathState state = PathState::Exists;
  for (size_t i = 0; i < components.size(); ++i) {
    std::string actual = components[i];
    if (state == PathState::Exists && i >= known) {
      Lookup found = FindInFolder(current, components[i], actual);
      if (found != Lookup::Found) {
        bool leaf = i + 1 == components.size() && found == Lookup::NotFound;
        state = leaf ? PathState::LeafMissing : PathState::ParentMissing;
        actual = components[i];
      }
    }
    current = Join(current, actual);
  }
  out = current;

  if (state == PathState::Exists) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    if (cache.resolved.size() >= kMaxResolved) cache.resolved.clear();
    cache.resolved[key] = out;
  }
  return state;
}

std::string ResolvePath(const char* path) {
  std::string out;
  ResolvePath(path, out);
  return out;
}

bool PathExists(const char* path) {
  std::string out;
  return ResolvePath(path, out) == PathState::Exists;
}

int CompareNamesNoCase(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(LowerAscii(a[i]));
    unsigned char cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Names equal but for case still get a fixed order.
  int raw = a.compare(b);
  return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

void NotePathCreated(const std::string& linuxPath) {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.listings.erase(ParentOf(linuxPath));
  cache.listings.erase(linuxPath);
}

FILE* OpenStdioFile(const char* path, const char* mode) {
  const std::string linuxPath = ResolvePath(path);
  if (linuxPath.empty()) return nullptr;
  FILE* f = std::fopen(linuxPath.c_str(), mode);
  if (f && mode[0] != 'r') NotePathCreated(linuxPath);
  return f;
}

void NotePathRemoved(const std::string& linuxPath) {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  // A removed folder takes every path below it along; removals are rare, so the whole
  // path cache goes rather than a search for the paths it held.
  cache.resolved.clear();
  cache.listings.erase(ParentOf(linuxPath));
  std::string below = linuxPath + "/";
  for (auto it = cache.listings.begin(); it != cache.listings.end();) {
    if (it->first == linuxPath || it->first.compare(0, below.size(), below) == 0) {
      it = cache.listings.erase(it);
    } else {
      ++it;
    }
  }
}

void ClearPathCache() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.resolved.clear();
  cache.listings.clear();
}

}  // namespace win32
