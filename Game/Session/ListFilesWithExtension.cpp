/*
 * Collects one folder's matching files through the Win32 find calls, without entering subfolders.
 */
#include "Game/Session/ListFilesWithExtension.h"

#include "Platform/win32/Win32File.h"

void ListFilesWithExtension(std::vector<std::string>* out, const char* folder, const char* extension) {
  if (!out || !folder || !extension) return;
  const std::string base = folder;
  // Folder "maps" with extension ".scn" searches "maps\*.scn", so the extension must bring its own
  // dot.
  const std::string pattern = base + "\\*" + extension;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    out->push_back(base + "\\" + found.cFileName);
  } while (FindNextFileA(search, &found));
  // Reached only with a valid handle.
  FindClose(search);
}
