#include "Game/Map/FileChecksum.h"

#include "Platform/win32/Win32File.h"

int32_t GetFileChecksum(const char* path) {
  if (!path || !*path) return -1;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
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
