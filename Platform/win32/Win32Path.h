// Path layer: the game names files as Windows' file system does ("Assets\Scripts",
// "assets/scripts" for the same folder). Both separators split components, "." and ".."
// are resolved by name (as Windows does), and every component is looked up
// case-insensitively against what exists. Components that do not exist keep the case
// given, so new files are created as named.
#pragma once

#include <cstdio>
#include <string>

namespace win32 {

enum class PathState {
  Exists,         // every component was found
  LeafMissing,    // the folder exists, the last component does not
  ParentMissing,  // a folder on the way does not exist
  Invalid         // null or empty path
};

// Resolves a game path to the absolute Linux path of what exists (missing components as
// given). Relative paths start at the current folder.
PathState ResolvePath(const char* path, std::string& out);

// The Linux path for a game path, whether or not it exists (empty for an empty path).
std::string ResolvePath(const char* path);

// True when ResolvePath finds every component.
bool PathExists(const char* path);

// ASCII case-insensitive comparison, the way Windows' file system compares names.
int CompareNamesNoCase(const std::string& a, const std::string& b);

// Keep the resolution cache right after a change on disk. The file and folder calls of
// this layer call these themselves; code that changes the disk by other means calls them too.
void NotePathCreated(const std::string& linuxPath);
void NotePathRemoved(const std::string& linuxPath);
void ClearPathCache();

// fopen of a game path; a file opened to write or append is noted as created. Null for an
// empty path.
FILE* OpenStdioFile(const char* path, const char* mode);

}  // namespace win32
