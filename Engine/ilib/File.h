// The engine's binary file. `report_errors` decides whether failures stop the program with a box
// (or offer a retry) or come back as results; `prefix_mode` makes every block carry its length
// and every array its count and record size, so that a reader built for one record size reads
// files written with another. Stored values are little-endian.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <cstdint>

// Longest file name, without the terminator.
constexpr int FILE_NAME_MAX = 260;

class File {
public:
  char name[FILE_NAME_MAX + 1] = {};
  HANDLE handle = INVALID_HANDLE_VALUE;
  int report_errors = 0;
  unsigned char prefix_mode = 0;

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Each returns 1 once the file is open; a name longer than 260 characters or a file that cannot
  // be opened is a fatal report ("Error opening file %s." whatever `report` says). A file still
  // open is closed first.
  int open(const char* file_name, int report = 1, int prefix = 0);     // existing, read, shared
  int open_rw(const char* file_name, int report = 1, int prefix = 0);  // existing, read and write
  int create(const char* file_name, int report = 1, int prefix = 0);   // new or emptied, write
  int append(const char* file_name, int report = 1, int prefix = 0);   // write at the end
  void close();
  bool is_open() const { return handle != INVALID_HANDLE_VALUE; }

  // Blocks and arrays: 1 on success, 0 on failure. With `prefix_mode` a block carries a u16
  // length and an array its count and record size; a stored block or array of another size is
  // cut or zero-extended to what the caller asks.
  int write(const void* buffer, int bytes);
  int read(void* buffer, int bytes);
  int write_array(const void* buffer, int count, int record_size);
  int read_array(void* buffer, int count, int record_size);

  // Single values, never prefixed. A failed get gives 0.
  int put_u16(uint16_t value);
  int put_u32(uint32_t value);
  uint16_t get_u16();
  uint32_t get_u32();

  // Origin -1 or 0 from the start, 1 from the current position, 2 from the end; gives the new
  // position, -1 when the seek failed.
  int seek(int offset, int origin);
  int tell();
  int size();

private:
  int open_with(const char* file_name, int report, int prefix, int how);
  int write_bytes(const void* buffer, int64_t bytes);
  void write_failed();
  // Reads n bytes of a single value; false after reporting, where errors are reported.
  bool read_value(unsigned char* b, int n);
};

// Deletes a file; 1 on success.
int delete_file(const char* file_name);
