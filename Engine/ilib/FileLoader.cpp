/*
 * Performs a blocking file load and keeps the outcome for later: read() opens, sizes, reads and
 * closes the file in one call, then leaves its verdict in done, error and bytes_read for the owner
 * to inspect. set_path() has to come first, because read() opens whatever path holds. The buffer
 * is either the caller's or one from allocate(), and owns_buffer decides whether release() deletes
 * it.
 */
#include "Engine/ilib/FileLoader.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/Win32File.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

unsigned char error_of_last_failure() {
  return GetLastError() == ERROR_FILE_NOT_FOUND ? FILELOADER_NOT_FOUND : FILELOADER_FAILED;
}

}  // namespace

FileLoader::FileLoader()
    : path(),
      path_extra(0),
      done(0),
      error(0),
      owns_buffer(0),
      buffer(nullptr),
      require_data(0),
      size(0),
      bytes_read(0),
      priority(0),
      callback(nullptr),
      user(nullptr) {}

FileLoader::~FileLoader() { release(); }

bool FileLoader::set_path(const char* file_path) {
  std::snprintf(path, sizeof path, "%s", file_path ? file_path : "");
  path_extra = 0;
  if (!Util::file_exists(path)) {
    ErrorHandler::fatal("Cannot open %s", path);
    return false;
  }
  return true;
}

void FileLoader::allocate(int n) {
  if (n < 0) n = 0;
  if (owns_buffer && buffer && allocated == n) return;
  release();
  buffer = new unsigned char[n > 0 ? n : 1];
  allocated = n;
  owns_buffer = 1;
}

void FileLoader::release() {
  if (owns_buffer) delete[] buffer;
  if (owns_buffer) buffer = nullptr;
  owns_buffer = 0;
  allocated = 0;
}

int FileLoader::read(void* target, int require, int bytes, Callback done_routine, void* user_value) {
  bool own = target == nullptr;
  if (!own) {
    // Frees an own block from an earlier load before its pointer is overwritten; otherwise it
    // would leak.
    release();
    buffer = static_cast<unsigned char*>(target);
  } else if (bytes != -1) {
    allocate(bytes);
  }
  require_data = require;
  size = bytes;
  callback = done_routine;
  user = user_value;
  bytes_read = 0;
  done = 0;
  error = FILELOADER_OK;
  priority = 100;

  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = error_of_last_failure();
    done = 1;
    return 1;
  }
  if (size == -1) {
    DWORD high = 0;
    // 0xFFFFFFFF is both the failure value and a possible low half of a huge size, so the last
    // error is cleared to tell the two apart.
    SetLastError(ERROR_SUCCESS);
    DWORD low = GetFileSize(file, &high);
    if ((low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)) {
      error = error_of_last_failure();
      done = 1;
      CloseHandle(file);
      return 1;
    }
    if (high != 0 || low > 0x7FFFFFFFu) {
      // Larger than a read can report.
      error = FILELOADER_FAILED;
      done = 1;
      CloseHandle(file);
      return 1;
    }
    size = static_cast<int>(low);
    if (own) allocate(size);
  }
  if (size < 0) size = 0;
  DWORD got = 0;
  BOOL ok = ReadFile(file, buffer, static_cast<DWORD>(size), &got, nullptr);
  if (!ok || (got == 0 && require_data)) {
    // The last error has to be read before CloseHandle, which may replace it. An empty file with
    // require set ends as FILELOADER_FAILED although ReadFile succeeded.
    error = ok ? static_cast<unsigned char>(FILELOADER_FAILED) : error_of_last_failure();
  } else {
    bytes_read = static_cast<int>(got);
    error = FILELOADER_OK;
  }
  done = 1;
  CloseHandle(file);
  return 1;
}
