// Reads one whole binary file into a buffer and records how that went, so that its owner can
// treat the data as a finished load and call the completion routine later.
#pragma once

#include "Engine/ilib/File.h"

// Outcomes in `error`.
enum {
  FILELOADER_OK = 0,
  FILELOADER_NOT_FOUND = 1,
  FILELOADER_FAILED = 2,
};

class FileLoader {
public:
  typedef void (*Callback)(void* user, void* buffer, int bytes_read);

  char path[FILE_NAME_MAX + 1];
  unsigned char path_extra;
  unsigned char done;
  unsigned char error;
  unsigned char owns_buffer;
  unsigned char* buffer;  // own buffers come from operator new
  int require_data;       // a read of 0 bytes is an error
  int size;               // bytes to read, -1 = the whole file (then its size)
  int bytes_read;
  int priority;
  Callback callback;
  void* user;

  FileLoader();
  ~FileLoader();
  FileLoader(const FileLoader&) = delete;
  FileLoader& operator=(const FileLoader&) = delete;

  // Stores the path (cut to 260 characters); a path that matches no file is the fatal report
  // "Cannot open %s".
  bool set_path(const char* file_path);
  // Reads into the caller's buffer, or into an own one when it is null; with size -1 the whole
  // file (a caller's buffer must then hold it). Always 1: the outcome is in done, error and
  // bytes_read. The callback is only stored.
  int read(void* target, int require, int bytes, Callback done_routine, void* user_value);
  int set_priority(int value) { return priority = value; }

  // An own buffer of n bytes (kept when it has that size already).
  void allocate(int n);
  void release();

private:
  int allocated = 0;
};
