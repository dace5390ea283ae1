#include "Framework/Base/cDirectorySupport.h"

#include <sys/statvfs.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <unzip.h>
#include <zip.h>

#include "Framework/Base/cFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Shell.h"

namespace {

const char kGameTitle[] = "Quelmarch";

// Indexes 3 to 11, in index order.
const char* const kSubFolders[] = {
    "Saved Games", "Music", "Scenario", "CustomGameData", "HeightMaps", "ColorMaps", "Cache", "BlockingData", "temp"};

// Unzip copies in pieces of this size.
const int kCopyPiece = 1000;
// Entry names longer than this are refused rather than cut.
const int kMaxEntryName = 1000;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string CurrentFolder() {
  char buffer[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
  if (length == 0 || length >= sizeof(buffer)) return ".";
  return buffer;
}

std::string WithSeparator(const char* folder) {
  std::string result = folder ? folder : "";
  if (result.empty() || !IsSeparator(result.back())) result += '\\';
  return result;
}

// The canonical Linux path of an existing game path; empty when it does not exist.
std::string CanonicalPath(const char* path) {
  std::string resolved;
  if (win32::ResolvePath(path, resolved) != win32::PathState::Exists) return std::string();
  char real[PATH_MAX];
  if (!realpath(resolved.c_str(), real)) return std::string();
  return real;
}

// An archive entry name that stays below the destination: relative, without a drive and
// without a ".." component.
bool IsSafeEntryName(const char* name) {
  if (!name || !*name || IsSeparator(name[0])) return false;
  if (std::strchr(name, ':')) return false;
  const char* component = name;
  for (const char* p = name;; ++p) {
    if (*p == '\0' || IsSeparator(*p)) {
      if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
      if (*p == '\0') break;
      component = p + 1;
    }
  }
  return true;
}

// Path helpers share this buffer.
std::string g_PathResult;

const char* PathResult(const std::string& text) {
  g_PathResult = text;
  return g_PathResult.c_str();
}

// The position after the last separator (0 when there is none).
size_t NameStart(const std::string& path) {
  size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? 0 : last + 1;
}

// Directory searches through a handle slot.
_finddata_t g_FindRecord;
intptr_t g_DefaultFindSlot = -1;

// The tree walk: one search per depth, each first listing files, then sub-folders.
const int kMaxTreeDepth = 3;
enum TreePhase { kListFiles, kListFolders };
struct TreeWalk {
  bool active = false;
  std::string folder;
  std::string returnedFolder;
  std::string pattern;
  int depth = 0;
  intptr_t handles[kMaxTreeDepth + 1] = {-1, -1, -1, -1};
  TreePhase phases[kMaxTreeDepth + 1] = {kListFiles, kListFiles, kListFiles, kListFiles};
  bool started[kMaxTreeDepth + 1] = {false, false, false, false};
};
TreeWalk g_Tree;
_finddata_t g_TreeRecord;

void CloseTreeLevel(int depth) {
  if (g_Tree.handles[depth] != -1) _findclose(g_Tree.handles[depth]);
  g_Tree.handles[depth] = -1;
  g_Tree.started[depth] = false;
}

// Removes the last folder name (and its separator) from the walk's folder.
void LeaveTreeFolder() {
  std::string& folder = g_Tree.folder;
  if (!folder.empty()) folder.pop_back();
  while (!folder.empty() && !IsSeparator(folder.back())) folder.pop_back();
}

// The next entry of the search at this depth, started with pattern when not yet started.
bool NextTreeEntry(int depth, const std::string& pattern) {
  if (!g_Tree.started[depth]) {
    g_Tree.started[depth] = true;
    g_Tree.handles[depth] = _findfirst(pattern.c_str(), &g_TreeRecord);
    return g_Tree.handles[depth] != -1;
  }
  return g_Tree.handles[depth] != -1 && _findnext(g_Tree.handles[depth], &g_TreeRecord) == 0;
}

int32_t CapToInt32(unsigned long long value) { return value > INT32_MAX ? INT32_MAX : int32_t(value); }

bool DiskSpace(const char* root, unsigned long long* freeBytes, unsigned long long* totalBytes) {
  if (!root || !*root) return false;
  std::string path = root;
  // Drive C is the root of the one file system.
  if (path.size() >= 2 && path[1] == ':') {
    if (GetDriveKind(path[0]) == 0) return false;
    path = "/" + path.substr(2);
  }
  std::string resolved = win32::ResolvePath(path.c_str());
  struct statvfs info;
  if (resolved.empty() || statvfs(resolved.c_str(), &info) != 0) return false;
  *freeBytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
  *totalBytes = static_cast<unsigned long long>(info.f_blocks) * info.f_frsize;
  return true;
}

}  // namespace

// ---- The folder table ----

// English until the language folders say otherwise.
cDirectorySupport::cDirectorySupport() : m_Language(0) {}

cString* cDirectorySupport::GetDirectory(int index) {
  if (index < 0 || index >= kFolderCount) return nullptr;
  return &m_Folders[index];
}

const char* cDirectorySupport::FolderText(int index) {
  const cString* folder = GetInstance()->GetDirectory(index);
  return folder ? TextOf(*folder) : "";
}

bool cDirectorySupport::Init(bool userFolders) {
  std::string current = CurrentFolder();
  char shell[MAX_PATH];
  if (userFolders && SHGetSpecialFolderPathA(nullptr, shell, CSIDL_PERSONAL, TRUE)) {
    std::string user = std::string(shell) + "\\" + kGameTitle;
    CreateDirectoryA(user.c_str(), nullptr);
    m_Folders[kUserFolder] = user.c_str();
  } else {
    m_Folders[kUserFolder] = current.c_str();
  }
  if (userFolders && SHGetSpecialFolderPathA(nullptr, shell, CSIDL_INTERNET_CACHE, TRUE)) {
    m_Folders[kShellFolder] = shell;
  } else {
    m_Folders[kShellFolder] = current.c_str();
  }
  if (userFolders) CreateSubFolders();
  m_Folders[kGameFolder] = current.c_str();
  m_Folders[kUserFolder].Append("\\");
  ChooseLanguage();
  return true;
}

void cDirectorySupport::CreateSubFolders() {
  for (int i = 0; i < kFolderCount - kSavedGames; ++i) {
    // What the game can make again (the caches, the blocking data, scratch files) lives in the
    // cache folder, which a user may clear; what the player made lives in the user folder.
    const int index = kSavedGames + i;
    const bool remade = index == kCache || index == kBlockingData || index == kTemp;
    cString path;
    path.Format("%s\\%s\\", TextOf(m_Folders[remade ? kShellFolder : kUserFolder]), kSubFolders[i]);
    CreateDirectoryA(path.GetText(), nullptr);
    m_Folders[kSavedGames + i] = path;
    if (kSavedGames + i == kCache) {
      // The path finder's cache.
      path.Append("Path");
      CreateDirectoryA(path.GetText(), nullptr);
    }
  }
}

void cDirectorySupport::ChooseLanguage() {
  cTextLibrary* library = cTextLibrary::GetInstance();
  if (!library) return;
  int16_t selected = m_Language;
  int available = 0;
  cString name;
  for (int16_t i = 0; i < cTextLibrary::kLanguageCount; ++i) {
    library->GetLanguageName(name, i);
    name.Append("\\VQRText.xml");
    if (FileExists(name.GetText())) {
      library->SetLanguageAvailable(i);
      selected = i;
      ++available;
    }
  }
  if (available > 2 && library->IsLanguageAvailable(0)) selected = 0;

  // The application may name a language to prefer; the game names none, so the choice
  // above stands.
  const char* languageTag = "";
  for (int16_t i = 0; i < cTextLibrary::kLanguageCount; ++i) {
    if (!library->IsLanguageAvailable(i)) continue;
    if (std::strstr(languageTag, library->GetLanguageName(name, i).GetText())) {
      selected = i;
      break;
    }
  }
  m_Language = selected;
  library->SetLanguage(selected);
}

cString cDirectorySupport::GetLanguageName() {
  cString name;
  if (cTextLibrary* library = cTextLibrary::GetInstance()) library->GetLanguageName(name, -1);
  return name;
}

cString cDirectorySupport::GetLanguageCode() {
  cString code;
  if (cTextLibrary* library = cTextLibrary::GetInstance()) library->GetLanguageCode(code, -1);
  return code;
}

// ---- Archives ----

bool cDirectorySupport::ZipFolder(const cString& folder, const cString& zipName) {
  std::string zipPath = win32::ResolvePath(TextOf(zipName));
  if (zipPath.empty()) return false;
  zipFile archive = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  if (!archive) return false;
  win32::NotePathCreated(zipPath);
  std::string zipCanonical = CanonicalPath(TextOf(zipName));

  std::string searchFolder = WithSeparator(TextOf(folder));
  bool ok = true;
  for (const char* name = FindFirstInTree(searchFolder.c_str(), "*.*"); name && ok; name = FindNextInTree()) {
    std::string full = std::string(GetTreeFindFolder()) + name;
    if (DirectoryExists(full.c_str())) continue;
    // The archive being written is not part of its own contents.
    if (!zipCanonical.empty() && CanonicalPath(full.c_str()) == zipCanonical) continue;
    std::string entryName = full.substr(searchFolder.size());

    if (zipOpenNewFileInZip(archive, entryName.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK) {
      ok = false;
      break;
    }
    cFile file;
    if (file.Open(full.c_str(), kFileRead)) {
      int32_t size = file.GetSize();
      std::vector<uint8_t> contents(size > 0 ? size_t(size) : 0);
      int32_t got = size > 0 ? file.Read(contents.data(), size) : 0;
      file.Close();
      if (got > 0 && zipWriteInFileInZip(archive, contents.data(), unsigned(got)) != ZIP_OK) ok = false;
      if (got != size) ok = false;
    } else {
      ok = false;
    }
    if (zipCloseFileInZip(archive) != ZIP_OK) ok = false;
  }
  FindCloseTree();
  // A failed archive is still closed, so its file is not left open.
  if (zipClose(archive, nullptr) != ZIP_OK) ok = false;
  return ok;
}

bool cDirectorySupport::UnzipFile(const cString& zipName, const cString& folder, uint64_t maxBytes) {
  {
    cFile probe;
    if (!probe.Open(TextOf(zipName), kFileRead)) return false;
  }
  std::string zipPath = win32::ResolvePath(TextOf(zipName));
  unzFile archive = unzOpen(zipPath.c_str());
  if (!archive) return false;
  unz_global_info global;
  if (unzGetGlobalInfo(archive, &global) != UNZ_OK) {
    unzClose(archive);
    return false;
  }

  // Archives come from peers: every name is checked before anything is written.
  // So is the room they ask for: a small archive must not fill the disk.
  std::vector<std::string> names;
  char name[kMaxEntryName + 1];
  uint64_t declared = 0;
  for (uLong i = 0; i < global.number_entry; ++i) {
    unz_file_info info;
    if ((i == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive)) != UNZ_OK ||
        unzGetCurrentFileInfo(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename > kMaxEntryName || !IsSafeEntryName(name) ||
        (declared += info.uncompressed_size) > maxBytes) {
      unzClose(archive);
      return false;
    }
    names.push_back(name);
  }

  std::string destination = WithSeparator(TextOf(folder));
  CreateDirectoryTree(destination.c_str());
  bool ok = true;
  uint64_t written = 0;
  for (uLong i = 0; i < global.number_entry && ok; ++i) {
    if ((i == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive)) != UNZ_OK) {
      ok = false;
      break;
    }
    std::string target = destination + names[i];
    if (IsSeparator(target.back())) {
      // A folder entry, as other zip tools write them.
      CreateDirectoryTree(target.c_str());
      continue;
    }
    std::string targetFolder = GetFolderPart(target.c_str());
    CreateDirectoryTree(targetFolder.c_str());
    cFile file;
    if (!file.Open(target.c_str(), kFileWrite) || unzOpenCurrentFile(archive) != UNZ_OK) {
      ok = false;
      break;
    }
    uint8_t piece[kCopyPiece];
    int got;
    bool overflow = false;
    while ((got = unzReadCurrentFile(archive, piece, sizeof(piece))) > 0) {
      // An entry that unpacks to more than it declared is cut off at the limit, and goes.
      written += static_cast<uint64_t>(got);
      if (written > maxBytes) {
        overflow = true;
        got = -1;
        break;
      }
      if (file.Write(piece, got) != got) {
        got = -1;
        break;
      }
    }
    // A read error or a damaged entry ends the unzip instead of repeating or passing.
    if (got < 0) ok = false;
    if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
    file.Close();
    if (overflow) FileDelete(target.c_str());
  }
  unzClose(archive);
  return ok;
}

// ---- Folder trees ----

bool cDirectorySupport::IsDeletable(const char* folder) {
  size_t length = std::strlen(folder);
  if (length < 3) return false;
  bool onlySeparators = true;
  for (const char* p = folder; *p; ++p) onlySeparators = onlySeparators && IsSeparator(*p);
  if (onlySeparators || (length == 2 && folder[1] == ':')) return false;

  std::string target = CanonicalPath(folder);
  if (target.empty()) return false;
  for (int index : {kUserFolder, kShellFolder, kGameFolder}) {
    std::string root = CanonicalPath(TextOf(m_Folders[index]));
    if (root.size() <= 1) continue;
    if (target.size() > root.size() + 1 && target.compare(0, root.size(), root) == 0 && target[root.size()] == '/') {
      return true;
    }
  }
  return false;
}

bool cDirectorySupport::DeleteFolder(const cString& folder) {
  std::string path = TextOf(folder);
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  if (!IsDeletable(path.c_str())) return false;
  std::string from = path;
  from.push_back('\0');  // the list ends with an empty name
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  return SHFileOperationA(&operation) == 0;
}

bool cDirectorySupport::CopyFolder(const cString& source, const cString& destination) {
  std::string target = TextOf(destination);
  // Every folder along the destination is made. A dot in the last name ends the walk:
  // what follows it is a file name, not a folder. Dots in folder names above it (Linux
  // user folders such as ".local") do not.
  size_t lastSeparator = target.find_last_of("\\/");
  for (size_t i = 0; i < target.size(); ++i) {
    bool separator = IsSeparator(target[i]);
    bool fileDot = target[i] == '.' && (lastSeparator == std::string::npos || i > lastSeparator);
    if ((separator || fileDot) && i > 0) {
      std::string prefix = target.substr(0, i);
      if (!DirectoryExists(prefix.c_str())) CreateDirectoryA(prefix.c_str(), nullptr);
    }
    if (fileDot) break;
  }

  std::string from = TextOf(source);
  intptr_t search = -1;
  _finddata_t entry;
  for (const char* name = FindFirstEntry((from + "*.*").c_str(), &entry, &search); name;
       name = FindNextEntry(&entry, &search)) {
    if (entry.attrib & _A_SUBDIR) continue;  // sub-folders are not copied
    FileCopy((from + entry.name).c_str(), (target + entry.name).c_str());
  }
  FindCloseEntry(&search);
  return true;
}

// ---- Drives ----

int16_t GetDriveKind(char letter) {
  char upper = letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
  return upper == 'C' ? 3 : 0;
}

bool IsDriveReady(char letter) { return GetDriveKind(letter) != 0; }

char FindDriveWithFile(const char* path, int kindMask) {
  if (!path) return 0;
  static const struct {
    int kind;
    int bit;
  } kAccepted[] = {{4, 1}, {2, 2}, {3, 4}, {1, 8}, {5, 16}};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    int kind = GetDriveKind(letter);
    bool accepted = false;
    for (const auto& a : kAccepted) accepted = accepted || (kind == a.kind && (kindMask & a.bit));
    if (!accepted || !IsDriveReady(letter)) continue;
    // "C:\dir\file" is "/dir/file" on the one file system.
    std::string onDrive = std::string("/") + (IsSeparator(path[0]) ? path + 1 : path);
    if (win32::PathExists(onDrive.c_str())) return letter;
  }
  return 0;
}

int32_t GetDiskFreeBytes(const char* root) {
  unsigned long long freeBytes = 0, totalBytes = 0;
  return DiskSpace(root, &freeBytes, &totalBytes) ? CapToInt32(freeBytes) : 0;
}

int32_t GetDiskTotalBytes(const char* root) {
  unsigned long long freeBytes = 0, totalBytes = 0;
  return DiskSpace(root, &freeBytes, &totalBytes) ? CapToInt32(totalBytes) : 0;
}

// ---- Files and folders ----

bool FileExists(const char* name) {
  if (!name || !*name) return false;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool DirectoryExists(const char* path) {
  if (!path || !*path) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void CreateDirectoryTree(const char* path) {
  if (!path) return;
  char copy[1000];
  std::snprintf(copy, sizeof(copy), "%s", path);
  size_t length = std::strlen(copy);
  for (size_t i = 1; i <= length; ++i) {
    if (i < length && !IsSeparator(copy[i])) continue;
    char kept = copy[i];
    copy[i] = '\0';
    if (!DirectoryExists(copy)) CreateDirectoryA(copy, nullptr);
    copy[i] = kept;
  }
}

bool CreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }
bool RemoveFolder(const char* path) { return RemoveDirectoryA(path) != FALSE; }
bool FileMove(const char* from, const char* to) { return MoveFileA(from, to) != FALSE; }
bool FileCopy(const char* from, const char* to) { return CopyFileA(from, to, FALSE) != FALSE; }
bool FileDelete(const char* name) { return DeleteFileA(name) != FALSE; }

int32_t GetFileSizeByName(const char* name) {
  if (!name || !*name) return 0;
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size == INVALID_FILE_SIZE ? 0 : int32_t(size);
}

// ---- Directory searches ----

const char* FindFirstEntry(const char* pattern, _finddata_t* copy, intptr_t* slot) {
  intptr_t* handle = slot ? slot : &g_DefaultFindSlot;
  *handle = _findfirst(pattern, &g_FindRecord);
  if (*handle == -1) return nullptr;
  if (copy) *copy = g_FindRecord;
  return g_FindRecord.name;
}

const char* FindNextEntry(_finddata_t* copy, intptr_t* slot) {
  intptr_t* handle = slot ? slot : &g_DefaultFindSlot;
  if (*handle == -1 || _findnext(*handle, &g_FindRecord) != 0) return nullptr;
  if (copy) *copy = g_FindRecord;
  return g_FindRecord.name;
}

void FindCloseEntry(intptr_t* slot) {
  intptr_t* handle = slot ? slot : &g_DefaultFindSlot;
  if (*handle != -1) _findclose(*handle);
  *handle = -1;
}

// ---- Tree walk ----

const char* FindFirstInTree(const char* folder, const char* pattern) {
  FindCloseTree();
  g_Tree.active = true;
  g_Tree.folder = folder ? folder : "";
  g_Tree.pattern = pattern ? pattern : "*.*";
  g_Tree.depth = 0;
  g_Tree.phases[0] = kListFiles;
  return FindNextInTree();
}

const char* FindNextInTree() {
  while (g_Tree.active) {
    int depth = g_Tree.depth;
    if (g_Tree.phases[depth] == kListFiles) {
      if (NextTreeEntry(depth, g_Tree.folder + g_Tree.pattern)) {
        g_Tree.returnedFolder = g_Tree.folder;
        return g_TreeRecord.name;
      }
      CloseTreeLevel(depth);
      g_Tree.phases[depth] = kListFolders;
      continue;
    }
    bool found = NextTreeEntry(depth, g_Tree.folder + "*.");
    bool isFolder = found && (g_TreeRecord.attrib & _A_SUBDIR) && std::strcmp(g_TreeRecord.name, ".") != 0 &&
                    std::strcmp(g_TreeRecord.name, "..") != 0;
    if (found && !isFolder) continue;
    if (found && depth < kMaxTreeDepth) {
      g_Tree.folder += g_TreeRecord.name;
      g_Tree.folder += '\\';
      ++g_Tree.depth;
      g_Tree.phases[g_Tree.depth] = kListFiles;
      g_Tree.started[g_Tree.depth] = false;
      continue;
    }
    // No more sub-folders here, or one too deep to enter: back to the parent.
    CloseTreeLevel(depth);
    if (depth == 0) {
      g_Tree.active = false;
      return nullptr;
    }
    --g_Tree.depth;
    LeaveTreeFolder();
  }
  return nullptr;
}

const char* GetTreeFindFolder() { return g_Tree.returnedFolder.c_str(); }

void FindCloseTree() {
  for (int depth = 0; depth <= kMaxTreeDepth; ++depth) CloseTreeLevel(depth);
  g_Tree.active = false;
  g_Tree.depth = 0;
}

// ---- Path helpers ----

const char* GetFolderPart(const char* path) {
  std::string p = path ? path : "";
  return PathResult(p.substr(0, NameStart(p)));
}

const char* GetDrivePart(const char* path) {
  std::string p = path ? path : "";
  if (p.size() < 2) return PathResult(std::string());
  return PathResult(p[1] == ':' ? p.substr(0, 2) : p);
}

const char* GetPathWithoutDrive(const char* path) {
  std::string p = path ? path : "";
  if (p.size() < 2) return PathResult(std::string());
  std::string rest = p.substr(2);
  return PathResult(rest.substr(0, NameStart(rest)));
}

const char* GetBaseFileName(const char* path) {
  std::string p = path ? path : "";
  std::string name = p.substr(NameStart(p));
  size_t dot = name.find_last_of('.');
  // A name that starts with its only dot (".cfg") is all name.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return PathResult(name);
}

const char* GetExtension(const char* path) {
  std::string p = path ? path : "";
  size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || dot < NameStart(p)) return PathResult(std::string());
  return PathResult(p.substr(dot + 1));
}

const char* GetFileNamePart(const char* path) {
  std::string p = path ? path : "";
  return PathResult(p.substr(NameStart(p)));
}
