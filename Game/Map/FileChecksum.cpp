/*
 * Sums a file's bytes, and for a scenario mixes that sum with those of the Lua scripts beside it.
 * Both functions return -1 when the main file cannot be read.
 */
#include "Game/Map/FileChecksum.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/win32/Win32File.h"

int32_t GetFileChecksum(const char* path) {
  if (!path || !*path) return -1;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // Unsigned, so that a large file wraps round without undefined behaviour.
  uint32_t sum = 0;
  uint8_t buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) {
      CloseHandle(file);
      return -1;
    }
    if (got == 0) break;
    for (DWORD i = 0; i < got; ++i) sum += buffer[i];
  }
  CloseHandle(file);
  return static_cast<int32_t>(sum);
}

int32_t GetScenarioChecksum(const char* path) {
  const int32_t file = GetFileChecksum(path);
  if (file == -1) return -1;
  const std::string text = path;
  const size_t slash = text.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  std::vector<std::string> scripts;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.lua").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) scripts.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // The search order depends on the file system, so the names are sorted without regard to case.
  std::sort(scripts.begin(), scripts.end(),
            [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  uint32_t sum = static_cast<uint32_t>(file);
  for (const std::string& script : scripts) {
    const int32_t part = GetFileChecksum((folder + script).c_str());
    // Multiplying makes the order count: a file sum of 10 with scripts of 5 and 7 gives (10 * 31 +
    // 5) * 31 + 7 = 9772. An unreadable script adds -1 and does not stop the sum.
    sum = sum * 31u + static_cast<uint32_t>(part);
  }
  // -1 stays the mark of an unreadable scenario.
  return sum == 0xFFFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(sum);
}
