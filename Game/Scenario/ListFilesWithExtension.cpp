/*
 * Lists a folder's matching files through the Win32 find calls, gathering them in a local vector
 * that is sorted before it is appended, so entries already in the caller's list keep their place.
 */
#include "Game/Scenario/ListFilesWithExtension.h"

#include <algorithm>
#include <cstring>

#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32File.h"

void ListFilesWithExtension(std::vector<ListedFile>* out, const char* folder, const char* extension) {
  if (!out || !folder || !extension) return;
  const std::string base = folder;
  // The extension brings its own dot: "Maps" and ".sav" search for "Maps\*.sav".
  const std::string pattern = base + "\\*" + extension;
  std::vector<ListedFile> found;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    found.push_back({base + "\\" + data.cFileName, data.nFileSizeLow});
  } while (FindNextFileA(search, &data));
  FindClose(search);
  std::sort(found.begin(), found.end(), [](const ListedFile& a, const ListedFile& b) {
    const int folded = _stricmp(a.path.c_str(), b.path.c_str());
    // std::sort is not stable, so paths that differ only in case need the byte comparison to get a
    // fixed order.
    return folded != 0 ? folded < 0 : std::strcmp(a.path.c_str(), b.path.c_str()) < 0;
  });
  out->insert(out->end(), found.begin(), found.end());
}

void ListFilesWithExtension(std::vector<std::string>* out, const char* folder, const char* extension) {
  if (!out) return;
  std::vector<ListedFile> found;
  ListFilesWithExtension(&found, folder, extension);
  for (ListedFile& file : found) out->push_back(std::move(file.path));
}
