/*
 * Keeps a registry of two trees in memory, each backed by a text file. Calls that reach a tree
 * take the registry's lock and go through OpenNode, which turns the handle into a store and a
 * path, lets Acquire reload a changed file, and walks to the key. Setters alter the tree and call
 * Changed, which marks the store unsaved; Save writes it later, from FlushRegistryIfDue, a flush
 * or the exit handler. Handles hold key paths rather than pointers, so a reload or a deletion
 * leaves none dangling.
 */
#include "Platform/win32/Win32Registry.h"

#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/Win32Internal.h"
#include "Platform/win32/Win32Shell.h"
#include "Platform/win32/LittleEndian.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

const char kHeader[] = "QUELMARCH-REGISTRY 1";
constexpr size_t kMaxFileSize = 16u << 20;
constexpr size_t kMaxValueSize = 1u << 20;
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// Data is held as raw bytes: a DWORD as four little-endian bytes, a text set through
// RegSetValueExA with its terminating zero. An empty name is the key's default value.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// Children are held by pointer, so a Key* survives when the vector grows or is sorted. Values lie
// in the vector itself: a Value* is good only until the next insertion, removal or sort.
struct Key {
  std::string name;
  std::vector<std::unique_ptr<Key>> children;
  std::vector<Value> values;
  FILETIME lastWrite{};
};

struct Store {
  Store(const char* root, const char* file) : rootName(root), fileName(file) {}
  const char* rootName;
  const char* fileName;
  std::string path;  // the file the memory copy came from
  bool loaded = false;
  // Set when a damaged file could not be moved aside. While that file stays the same, Acquire
  // answers ERROR_BADDB, so callers get no tree to change and nothing is saved over it.
  bool bad = false;
  bool unsaved = false;
  // When the store was last read or written (or a write was tried): changes wait at least a
  // second, so the settings a program writes as it starts are one write, made once it is up.
  std::chrono::steady_clock::time_point lastSave{};
  // These four fields identify the file the memory copy matches; a difference makes Acquire read
  // it again. A size of -1 stands for no file.
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  off_t size = -1;
  std::unique_ptr<Key> root;
};

struct Registry {
  // Guards both stores and their trees. It is not recursive: the helpers that take a Store expect
  // the caller to hold it, and a holder must not call FlushRegistry.
  std::mutex lock;
  // StoreIndex returns positions in this array, so the order here must match it.
  Store stores[2] = {Store("HKEY_CURRENT_USER", "registry-current-user.txt"),
                     Store("HKEY_LOCAL_MACHINE", "registry-local-machine.txt")};
};

// Built on first use, so static constructors elsewhere may read settings safely.
Registry& TheRegistry() {
  // Never deleted, so the flush that runs at exit still finds it, whatever the order of static
  // destructors.
  static Registry* registry = new Registry();
  return *registry;
}

// Set with the first change not yet written, so the message pump's check costs one load.
std::atomic<bool> g_Unsaved{false};
constexpr std::chrono::milliseconds kWriteInterval{1000};
std::atomic<std::chrono::steady_clock::time_point (*)()> g_Clock{nullptr};

std::chrono::steady_clock::time_point RegistryNow() {
  auto* clock = g_Clock.load(std::memory_order_relaxed);
  return clock ? clock() : std::chrono::steady_clock::now();
}

// What an open handle stands for. The path is walked again at each use, so a handle outlives a
// reload of its store and reports ERROR_KEY_DELETED once its key is gone.
class KeyObject : public KernelObject {
public:
  KeyObject() : KernelObject(Kind::RegistryKey) {}
  int store = 0;
  std::vector<std::string> path;
  REGSAM access = 0;
};

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Orders names by the same folded letters SameName compares, so names that count as equal have no
// order between them. Unsigned bytes keep characters above 0x7F after ASCII, and a prefix comes
// first: "Key" before "Key2".
bool LessName(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(LowerAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(LowerAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

FILETIME FileTimeNow() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return ToFileTime(now);
}

Key* Child(Key* key, const std::string& name) {
  for (auto& child : key->children) {
    if (SameName(child->name, name)) return child.get();
  }
  return nullptr;
}

Value* FindValue(Key* key, const std::string& name) {
  for (Value& value : key->values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

// Control characters are refused because a key name is written unescaped in its section line; a
// line break would split that line in two.
bool ValidKeyName(const std::string& name) {
  if (name.empty() || name.size() > kMaxKeyNameLength) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Splits a sub-key path at "\" (a "/" is an ordinary character in key names).
bool SplitKeyPath(LPCSTR subKey, std::vector<std::string>& parts) {
  parts.clear();
  if (!subKey) return true;
  std::string current;
  for (const char* p = subKey;; ++p) {
    if (*p == '\\' || *p == '\0') {
      // Empty parts are dropped, so "A\\B\" gives A and B just as "A\B" does.
      if (!current.empty()) {
        if (!ValidKeyName(current)) return false;
        parts.push_back(current);
      }
      current.clear();
      if (*p == '\0') break;
    } else {
      current += *p;
    }
  }
  return true;
}

// ---- Text form ----

void AppendQuoted(std::string& out, const uint8_t* data, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < size; ++i) {
    uint8_t c = data[i];
    // Quotes, backslashes and control bytes are escaped so that a text stays on one line and
    // ParseQuoted can find its end. Bytes above 0x7F pass through unchanged.
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Writes one line in a form ParseValueLine reads. The readable forms are used just where they lose
// nothing; other types and odd sizes go out as hex with the type number.
void AppendValue(std::string& out, const Value& value) {
  static const char kHex[] = "0123456789abcdef";
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, reinterpret_cast<const uint8_t*>(value.name.data()), value.name.size());
  }
  out += '=';
  // The terminator is left out and added again on reading: the bytes 'H', 'i', 0 become sz:"Hi".
  // Data without one takes the hex form, since reading it back as sz would lengthen it.
  if (value.type == REG_SZ && !value.data.empty() && value.data.back() == 0) {
    out += "sz:";
    AppendQuoted(out, value.data.data(), value.data.size() - 1);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    const uint32_t number = le32(value.data.data());
    char text[16];
    std::snprintf(text, sizeof(text), "dword:%08x", number);
    out += text;
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      char text[24];
      std::snprintf(text, sizeof(text), "hex(%x):", static_cast<unsigned>(value.type));
      out += text;
    }
    for (size_t i = 0; i < value.data.size(); ++i) {
      if (i > 0) out += ',';
      out += kHex[value.data[i] >> 4];
      out += kHex[value.data[i] & 15];
    }
  }
  out += '\n';
}

// Writes a key, then its children depth first, each section with its full path. Sorting works on
// the tree itself, not on a copy, so a Value* taken before a save must not be used after it.
void AppendKey(std::string& out, Key* key, const std::string& path) {
  std::sort(key->values.begin(), key->values.end(),
            [](const Value& a, const Value& b) { return LessName(a.name, b.name); });
  std::sort(key->children.begin(), key->children.end(),
            [](const std::unique_ptr<Key>& a, const std::unique_ptr<Key>& b) { return LessName(a->name, b->name); });
  // A named key is written even when empty, or it would vanish at the next load. The root gets a
  // section only for values of its own, as "[]", which ParseStore reads as the root again.
  if (!path.empty() || !key->values.empty()) {
    out += "\n[" + path + "]\n";
    for (const Value& value : key->values) AppendValue(out, value);
  }
  for (auto& child : key->children) AppendKey(out, child.get(), path.empty() ? child->name : path + "\\" + child->name);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at pos (which must hold '"'); pos ends after the closing quote.
bool ParseQuoted(const std::string& line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) return false;
    switch (line[pos]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Both digits must lie on the line. "\x1b" gives 1 * 16 + 11 = 27; the loop's own step
        // then passes the last digit.
        if (pos + 2 >= line.size()) return false;
        int high = HexDigit(line[pos + 1]);
        int low = HexDigit(line[pos + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        pos += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// On false the value may be half filled, so the caller must drop it. The line must not be empty;
// ParseStore skips empty ones before coming here.
bool ParseValueLine(const std::string& line, Value& value) {
  size_t pos = 0;
  if (line[0] == '@') {
    value.name.clear();
    pos = 1;
  } else if (!ParseQuoted(line, pos, value.name) || value.name.empty() || value.name.size() > kMaxValueNameLength) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  std::string rest = line.substr(pos + 1);
  if (rest.compare(0, 3, "sz:") == 0) {
    size_t at = 3;
    std::string text;
    if (!ParseQuoted(rest, at, text) || at != rest.size()) return false;
    value.type = REG_SZ;
    value.data.assign(text.begin(), text.end());
    value.data.push_back(0);
  } else if (rest.compare(0, 6, "dword:") == 0) {
    // Six characters of prefix and exactly eight digits: dword:10 is refused, dword:00000010 gives
    // 16.
    if (rest.size() != 14) return false;
    uint32_t number = 0;
    for (size_t i = 6; i < 14; ++i) {
      int digit = HexDigit(rest[i]);
      if (digit < 0) return false;
      number = number * 16 + static_cast<uint32_t>(digit);
    }
    value.type = REG_DWORD;
    value.data.clear();
    append_le32(value.data, number);
  } else if (rest.compare(0, 3, "hex") == 0) {
    size_t at = 3;
    value.type = REG_BINARY;
    if (at < rest.size() && rest[at] == '(') {
      uint32_t type = 0;
      size_t digits = 0;
      // At most eight digits are taken, as many as 32 bits hold; a ninth then stands where ')'
      // must be and the line is refused.
      for (++at; at < rest.size() && HexDigit(rest[at]) >= 0 && digits < 8; ++at, ++digits) {
        type = type * 16 + static_cast<uint32_t>(HexDigit(rest[at]));
      }
      if (digits == 0 || at >= rest.size() || rest[at] != ')') return false;
      value.type = type;
      ++at;
    }
    if (at >= rest.size() || rest[at] != ':') return false;
    ++at;
    value.data.clear();
    // Pairs of digits with single commas between: "0a,ff" gives the bytes 10 and 255. An odd
    // digit, a missing comma or a trailing one fails, while nothing after the colon is valid empty
    // data.
    while (at < rest.size()) {
      if (at + 2 > rest.size()) return false;
      int high = HexDigit(rest[at]);
      int low = HexDigit(rest[at + 1]);
      if (high < 0 || low < 0 || value.data.size() >= kMaxValueSize) return false;
      value.data.push_back(static_cast<uint8_t>(high * 16 + low));
      at += 2;
      if (at < rest.size()) {
        if (rest[at] != ',' || at + 1 == rest.size()) return false;
        ++at;
      }
    }
  } else {
    return false;
  }
  return true;
}

// Parses the whole file; on any fault reports the line and leaves root untouched.
bool ParseStore(const std::string& text, std::unique_ptr<Key>& root, std::string& fault) {
  auto result = std::make_unique<Key>();
  Key* current = nullptr;
  size_t start = 0;
  int number = 0;
  FILETIME now = FileTimeNow();
  result->lastWrite = now;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const char* why) {
      fault = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (number == 1) {
      if (line != kHeader) return fail("not a registry store of this version");
      continue;
    }
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("key line without a closing ]");
      std::vector<std::string> parts;
      std::string path = line.substr(1, line.size() - 2);
      // A zero byte is caught here because SplitKeyPath reads a C string and would take the name
      // to end there.
      if (path.find('\0') != std::string::npos || !SplitKeyPath(path.c_str(), parts)) return fail("bad key name");
      // Each section starts from the root, so sections may come in any order, repeat, or name a
      // key whose parents have no section.
      current = result.get();
      for (const std::string& part : parts) {
        Key* child = Child(current, part);
        if (!child) {
          current->children.push_back(std::make_unique<Key>());
          child = current->children.back().get();
          child->name = part;
          child->lastWrite = now;
        }
        current = child;
      }
      continue;
    }
    if (!current) return fail("value before any key");
    Value value;
    if (!ParseValueLine(line, value)) return fail("malformed value");
    if (Value* existing = FindValue(current, value.name)) {
      *existing = value;  // a hand-edited duplicate: the later line wins
    } else {
      current->values.push_back(value);
    }
  }
  // A text of no bytes is a fault rather than an empty store, so Acquire sets such a file aside.
  if (number == 0) {
    fault = "empty file";
    return false;
  }
  root = std::move(result);
  return true;
}

// ---- Store files ----

std::string StorePath(const Store& store) { return GetUserConfigFolder() + "/" + store.fileName; }

// Brings the memory copy up to date with the file; ERROR_BADDB when the file is unreadable.
LONG Save(Store& store);

// Call with the lock held before touching store.root. A reload destroys the old tree, so Key
// pointers from an earlier call are then dead. A missing file is an empty store and a success; the
// first save creates it.
LONG Acquire(Store& store) {
  std::string path = StorePath(store);
  // Changes not written yet are newer than the file: they stay, and the next write keeps them.
  if (store.loaded && store.unsaved) {
    if (store.path == path) return ERROR_SUCCESS;
    Save(store);  // to the file they came from, before another folder's store is read
  }
  struct stat info;
  bool exists = stat(path.c_str(), &info) == 0;
  if (store.loaded && store.path == path) {
    // A file that was missing and still is counts as unchanged, which keeps the tree in memory.
    bool same = exists ? (info.st_dev == store.dev && info.st_ino == store.ino && info.st_size == store.size &&
                          info.st_mtim.tv_sec == store.mtime.tv_sec && info.st_mtim.tv_nsec == store.mtime.tv_nsec)
                       : store.size < 0;
    if (same) return store.bad ? ERROR_BADDB : ERROR_SUCCESS;
  }
  store.path = path;
  store.loaded = true;
  store.bad = false;
  store.unsaved = false;
  // An empty tree is in place before the read can fail, so store.root is not null once Acquire has
  // run, whatever it returned.
  store.root = std::make_unique<Key>();
  store.root->lastWrite = FileTimeNow();
  store.size = -1;
  store.lastSave = RegistryNow();
  if (!exists) return ERROR_SUCCESS;
  store.dev = info.st_dev;
  store.ino = info.st_ino;
  store.mtime = info.st_mtim;
  store.size = info.st_size;
  std::string fault;
  std::string text;
  if (!S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kMaxFileSize) {
    fault = "not a file of a sensible size";
  } else if (FILE* file = std::fopen(path.c_str(), "rb")) {
    text.resize(static_cast<size_t>(info.st_size));
    size_t got = text.empty() ? 0 : std::fread(&text[0], 1, text.size(), file);
    std::fclose(file);
    // The file shrank after stat or the read failed. A shortened text might still parse, so it is
    // refused outright.
    if (got != text.size()) fault = "cannot be read";
  } else {
    fault = "cannot be opened";
  }
  std::unique_ptr<Key> root;
  if (fault.empty() && ParseStore(text, root, fault)) {
    store.root = std::move(root);
    return ERROR_SUCCESS;
  }
  // Refused, never read in part. The damaged file is set aside for the player to mend and a
  // fresh store takes its place, so later changes are kept instead of lost against it.
  std::string backup = path + ".damaged";
  // Tries .damaged, then .damaged-1 up to .damaged-99, so that earlier copies are kept.
  for (int i = 1; i < 100 && access(backup.c_str(), F_OK) == 0; ++i) backup = path + ".damaged-" + std::to_string(i);
  // Checked once more because the loop also ends when all these names are taken, and rename would
  // replace the last of them.
  if (access(backup.c_str(), F_OK) != 0 && rename(path.c_str(), backup.c_str()) == 0) {
    // No file is left at the path, so -1 matches what the next Acquire sees: this call reports
    // ERROR_BADDB, later ones work on the empty tree.
    store.size = -1;
    std::fprintf(stderr, "Registry store %s (%s) is refused: %s; kept as %s, starting afresh\n", path.c_str(),
                 store.rootName, fault.c_str(), backup.c_str());
    return ERROR_BADDB;
  }
  // It cannot be set aside: it is kept as it is, and nothing will overwrite it.
  store.bad = true;
  std::fprintf(stderr, "Registry store %s (%s) is refused: %s\n", path.c_str(), store.rootName, fault.c_str());
  return ERROR_BADDB;
}

// Writes a temporary file and renames it over the store, so a reader sees either the old or the
// new text in full, and a failed write leaves the old file as it was. The lock must be held.
LONG Save(Store& store) {
  if (!store.root) {
    store.unsaved = false;
    return ERROR_SUCCESS;
  }
  std::string text = std::string(kHeader) + "\n; " + store.rootName +
                     " of Quelmarch: one [key] per section, values as \"name\"=sz:\"text\", dword:hex or hex:bytes\n";
  AppendKey(text, store.root.get(), "");
  // Set before the first step that can fail, so a failed write stays pending. The fresh lastSave
  // makes FlushRegistryIfDue wait an interval before it tries again, not retry at each call.
  store.unsaved = true;
  store.lastSave = RegistryNow();
  if (!MakeFolders(ParentOf(store.path))) return ERROR_PATH_NOT_FOUND;
  // The process id keeps two running programs from writing the same temporary file. Lying in the
  // store's own folder, it can be renamed without crossing file systems.
  std::string temporary = store.path + ".tmp" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return static_cast<LONG>(ErrorFromErrno(errno));
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(put);
  }
  // Syncing before the rename keeps a crash from leaving the store's name on data that never
  // reached the disk. Here and below the call stands before ok, so that it runs even after a
  // failed write and the descriptor is closed.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), store.path.c_str()) != 0) {
    unlink(temporary.c_str());
    return ERROR_WRITE_FAULT;
  }
  struct stat info;
  // Records the file just written, so the next Acquire takes it as unchanged instead of parsing
  // our own output.
  if (stat(store.path.c_str(), &info) == 0) {
    store.dev = info.st_dev;
    store.ino = info.st_ino;
    store.mtime = info.st_mtim;
    store.size = info.st_size;
  }
  store.unsaved = false;
  return ERROR_SUCCESS;
}

void FlushAtExit() { FlushRegistry(); }

// A change held in memory: written by the message pump a second after the last write at the
// earliest (a burst of settings becomes one write), when a screen closes, on a flush and at exit.
LONG Changed(Store& store) {
  store.unsaved = true;
  // A folder that cannot take the store is said at once, so the caller can tell the player; the
  // change still holds in memory for this run.
  const std::string folder = ParentOf(store.path);
  if (!MakeFolders(folder)) return ERROR_PATH_NOT_FOUND;
  if (access(folder.c_str(), W_OK) != 0) return ERROR_ACCESS_DENIED;
  // Just the change that turns the flag on goes further, and the static registers the handler once
  // in the life of the process.
  if (!g_Unsaved.exchange(true)) {
    static const bool registered = std::atexit(&FlushAtExit) == 0;
    (void)registered;
  }
  return ERROR_SUCCESS;
}

int StoreIndex(HKEY root) {
  if (root == HKEY_CURRENT_USER) return 0;
  if (root == HKEY_LOCAL_MACHINE) return 1;
  return -1;
}

// The handle's store and path; for the predefined roots a temporary object.
bool Resolve(HKEY key, KeyObject& out) {
  int index = StoreIndex(key);
  // The predefined roots have no object in the handle table, so they get full rights and an empty
  // path here.
  if (index >= 0) {
    out.store = index;
    out.path.clear();
    out.access = KEY_ALL_ACCESS;
    return true;
  }
  auto* object = static_cast<KeyObject*>(LookupHandle(key, KernelObject::Kind::RegistryKey));
  if (!object) return false;
  out.store = object->store;
  out.path = object->path;
  out.access = object->access;
  return true;
}

Key* Walk(Key* from, const std::vector<std::string>& path) {
  Key* key = from;
  for (const std::string& part : path) {
    key = Child(key, part);
    if (!key) return nullptr;
  }
  return key;
}

// Under the registry's lock: the open key of a handle, or an error code. A handle opened without
// every right in `needed` is refused once the key is found.
LONG OpenNode(HKEY handle, KeyObject& object, Key*& node, REGSAM needed = 0) {
  node = nullptr;
  if (!Resolve(handle, object)) return ERROR_INVALID_HANDLE;
  Store& store = win32::TheRegistry().stores[object.store];
  LONG error = Acquire(store);
  if (error != ERROR_SUCCESS) return error;
  // Acquire may have replaced the tree, so the walk comes after it. The node is good while the
  // lock is held and until the next Acquire.
  node = Walk(store.root.get(), object.path);
  if (!node) return ERROR_KEY_DELETED;
  return (object.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Opens a path below key, or with create makes each missing part: for "A\B\C" where A exists, B
// and C are added. No parts at all gives a new handle on the key itself.
LONG OpenOrCreate(HKEY key, LPCSTR subKey, REGSAM access, PHKEY result, LPDWORD disposition, bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::string> parts;
  if (!SplitKeyPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  KeyObject parent;
  Key* node = nullptr;
  LONG error = OpenNode(key, parent, node);
  if (error != ERROR_SUCCESS) return error;
  Store& store = win32::TheRegistry().stores[parent.store];
  std::vector<std::string> path = parent.path;
  bool created = false;
  for (const std::string& part : parts) {
    Key* child = Child(node, part);
    if (!child) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      // The first missing part decides, before anything is added, so a refusal leaves no half-made
      // path.
      if ((parent.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
      node->children.push_back(std::make_unique<Key>());
      child = node->children.back().get();
      child->name = part;
      child->lastWrite = FileTimeNow();
      node->lastWrite = child->lastWrite;
      created = true;
    }
    path.push_back(child->name);
    node = child;
  }
  if (created) Changed(store);
  auto* object = new KeyObject();
  object->store = parent.store;
  object->path = path;
  object->access = access;
  *result = static_cast<HKEY>(RegisterHandle(object));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

}  // namespace

std::string RegistryFilePath(HKEY root) {
  int index = StoreIndex(root);
  return index < 0 ? std::string() : StorePath(win32::TheRegistry().stores[index]);
}

// Tries both stores even if the first fails, and returns the first error. A store that could not
// be written stays unsaved and keeps the flag set for a later try.
LONG FlushRegistry() {
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  LONG result = ERROR_SUCCESS;
  bool left = false;
  for (Store& store : TheRegistry().stores) {
    if (!store.unsaved) continue;
    const LONG error = Save(store);
    if (error != ERROR_SUCCESS && result == ERROR_SUCCESS) result = error;
    left = left || store.unsaved;
  }
  g_Unsaved = left;
  return result;
}

// With the last write at 0 ms and changes at 200 and 700 ms, calls before 1000 ms write nothing
// and the first one from then on writes both changes at once.
void FlushRegistryIfDue() {
  if (!g_Unsaved.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  const auto now = RegistryNow();
  bool left = false;
  for (Store& store : TheRegistry().stores) {
    // The result is not needed: unsaved tells whether the write worked, and a failure has moved
    // lastSave on.
    if (store.unsaved && now - store.lastSave >= kWriteInterval) Save(store);
    left = left || store.unsaved;
  }
  g_Unsaved = left;
}

void SetRegistryClockForTesting(std::chrono::steady_clock::time_point (*clock)()) { g_Clock = clock; }

void ForgetRegistry() {
  // Nothing is lost: what waits is written first.
  FlushRegistry();
  // Taken only now because FlushRegistry locks the same mutex itself; holding it across that call
  // would deadlock.
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  for (Store& store : TheRegistry().stores) {
    store.loaded = false;
    store.unsaved = false;  // what could not be written goes with the memory copy
    store.lastSave = {};
    store.root.reset();
  }
}

}  // namespace win32

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*className*/, DWORD /*options*/, REGSAM access,
                     LPSECURITY_ATTRIBUTES /*security*/, PHKEY result, LPDWORD disposition) {
  return win32::OpenOrCreate(key, subKey, access, result, disposition, true);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
  return win32::OpenOrCreate(key, subKey, access, result, nullptr, false);
}

// With data null just the type and size are given, so a caller can ask for the size first. A
// text's size counts its stored terminator: "abc" gives 4.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  win32::KeyObject object;
  win32::Key* node = nullptr;
  LONG error = win32::OpenNode(key, object, node, KEY_QUERY_VALUE);
  if (error != ERROR_SUCCESS) return error;
  win32::Value* value = win32::FindValue(node, valueName ? valueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  DWORD size = static_cast<DWORD>(value->data.size());
  if (data) {
    // Nothing is copied when the buffer is short; the size needed goes back, and the type has
    // already been set.
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    if (size > 0) std::memcpy(data, value->data.data(), size);
  }
  if (dataSize) *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize) {
  if ((!data && dataSize > 0) || dataSize > win32::kMaxValueSize) return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && dataSize != 4) return ERROR_INVALID_PARAMETER;
  std::string name = valueName ? valueName : "";
  if (name.size() > win32::kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  win32::KeyObject object;
  win32::Key* node = nullptr;
  LONG error = win32::OpenNode(key, object, node, KEY_SET_VALUE);
  if (error != ERROR_SUCCESS) return error;
  win32::Value value;
  value.name = name;
  value.type = type;
  if (dataSize > 0) value.data.assign(data, data + dataSize);
  // Texts are kept terminated, so what is read back is always a complete text.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && (value.data.empty() || value.data.back() != 0)) {
    // Two bytes of text without a terminator are stored as three; an empty text becomes a single
    // zero.
    value.data.push_back(0);
  }
  if (win32::Value* existing = win32::FindValue(node, name)) {
    // The name keeps the spelling it was first stored with.
    existing->type = value.type;
    existing->data = value.data;
  } else {
    node->values.push_back(value);
  }
  node->lastWrite = win32::FileTimeNow();
  return win32::Changed(win32::TheRegistry().stores[object.store]);
}

// The handle's own key cannot be deleted, hence the refusal of an empty path. Handles still open
// on the deleted key get ERROR_KEY_DELETED from OpenNode, unless a key of that path is made again.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  std::vector<std::string> parts;
  if (!win32::SplitKeyPath(subKey, parts) || parts.empty()) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  win32::KeyObject object;
  win32::Key* node = nullptr;
  LONG error = win32::OpenNode(key, object, node);
  if (error != ERROR_SUCCESS) return error;
  std::string leaf = parts.back();
  parts.pop_back();
  win32::Key* parent = win32::Walk(node, parts);
  win32::Key* target = parent ? win32::Child(parent, leaf) : nullptr;
  if (!target) return ERROR_FILE_NOT_FOUND;
  if (!target->children.empty()) return ERROR_ACCESS_DENIED;
  auto& siblings = parent->children;
  // Matches by address. Erasing destroys the key along with its values, so target is dead
  // afterwards.
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [target](const std::unique_ptr<win32::Key>& child) { return child.get() == target; }),
                 siblings.end());
  parent->lastWrite = win32::FileTimeNow();
  return win32::Changed(win32::TheRegistry().stores[object.store]);
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  win32::KeyObject object;
  win32::Key* node = nullptr;
  LONG error = win32::OpenNode(key, object, node, KEY_SET_VALUE);
  if (error != ERROR_SUCCESS) return error;
  std::string name = valueName ? valueName : "";
  auto& values = node->values;
  auto it = std::find_if(values.begin(), values.end(),
                         [&name](const win32::Value& value) { return win32::SameName(value.name, name); });
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  values.erase(it);
  node->lastWrite = win32::FileTimeNow();
  return win32::Changed(win32::TheRegistry().stores[object.store]);
}

// Each output pointer may be null. Lengths are in bytes: names are counted without a terminator,
// value data as stored, so with a text's terminator.
LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classLength, LPDWORD /*reserved*/, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime) {
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  win32::KeyObject object;
  win32::Key* node = nullptr;
  LONG error = win32::OpenNode(key, object, node, KEY_QUERY_VALUE);
  if (error != ERROR_SUCCESS) return error;
  // Keys have no class text here.
  if (className && classLength && *classLength > 0) className[0] = '\0';
  if (classLength) *classLength = 0;
  if (maxClassLength) *maxClassLength = 0;
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  DWORD longestKey = 0;
  for (auto& child : node->children) longestKey = std::max(longestKey, static_cast<DWORD>(child->name.size()));
  DWORD longestName = 0;
  DWORD longestData = 0;
  for (const win32::Value& value : node->values) {
    longestName = std::max(longestName, static_cast<DWORD>(value.name.size()));
    longestData = std::max(longestData, static_cast<DWORD>(value.data.size()));
  }
  if (subKeys) *subKeys = static_cast<DWORD>(node->children.size());
  if (maxSubKeyLength) *maxSubKeyLength = longestKey;
  if (values) *values = static_cast<DWORD>(node->values.size());
  if (maxValueNameLength) *maxValueNameLength = longestName;
  if (maxValueLength) *maxValueLength = longestData;
  if (lastWriteTime) *lastWriteTime = node->lastWrite;
  return ERROR_SUCCESS;
}

// Writes just the store this key belongs to, without waiting for the interval. g_Unsaved stays as
// it is; the next FlushRegistryIfDue or FlushRegistry sets it right.
LONG RegFlushKey(HKEY key) {
  std::lock_guard<std::mutex> guard(win32::TheRegistry().lock);
  win32::KeyObject object;
  win32::Key* node = nullptr;
  LONG error = win32::OpenNode(key, object, node);
  if (error != ERROR_SUCCESS) return error;
  win32::Store& store = win32::TheRegistry().stores[object.store];
  return store.unsaved ? win32::Save(store) : ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // Predefined roots have no entry in the handle table, so closing one succeeds without a lookup
  // there.
  if (win32::StoreIndex(key) >= 0 || key == HKEY_CLASSES_ROOT || key == HKEY_USERS) return ERROR_SUCCESS;
  return win32::ReleaseHandle(key, win32::KernelObject::Kind::RegistryKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
