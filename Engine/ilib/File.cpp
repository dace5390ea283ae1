/*
 * Binary file access in two layers: small wrappers that turn the platform's handle calls into
 * 64-bit sizes and positions, and the File methods that add names, error reports and length
 * prefixes. The four ways to open share open_with, which leaves the handle either open or
 * INVALID_HANDLE_VALUE, the state is_open tests. Prefixes are written here, but blocks and arrays
 * are read back by the file_blocks templates through a FileSource view, so both sides must keep
 * the same format. Nothing is buffered here: reads and writes work at the handle's current
 * position.
 */
#include "Engine/ilib/File.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileBlocks.h"

#include <cstring>

// --- Platform file calls ----------------------------------------------------------------------
// Every name goes through the platform's file layer (either separator, any case).
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"

namespace {

enum OpenHow { kOpenRead, kOpenReadWrite, kOpenCreate, kOpenAppend };

// Share mode 0 asks for sole use of the file in the three writing modes; only plain reading lets
// other readers in. kOpenCreate empties an existing file, while kOpenAppend keeps its contents and
// starts at position 0.
HANDLE os_open(const char* name, OpenHow how) {
  switch (how) {
    case kOpenRead:
      return CreateFile(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    case kOpenReadWrite:
      return CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    case kOpenCreate: return CreateFile(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    case kOpenAppend: return CreateFile(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return INVALID_HANDLE_VALUE;
}

// Bytes read, -1 on failure.
int64_t os_read(HANDLE handle, void* out, int64_t bytes) {
  int64_t got = 0;
  while (got < bytes) {
    // The platform takes a 32-bit count, so large requests go in pieces of at most 1 GiB: 2.5 GiB
    // becomes 1, 1 and 0.5.
    DWORD piece = bytes - got > 0x40000000 ? 0x40000000u : static_cast<DWORD>(bytes - got);
    DWORD read = 0;
    if (!ReadFile(handle, static_cast<char*>(out) + got, piece, &read, nullptr)) return -1;
    // Zero bytes read means the end of the file, so the caller gets a count smaller than it asked
    // for, not -1.
    if (read == 0) break;
    got += read;
  }
  return got;
}

bool os_write(HANDLE handle, const void* data, int64_t bytes) {
  int64_t put = 0;
  while (put < bytes) {
    DWORD piece = bytes - put > 0x40000000 ? 0x40000000u : static_cast<DWORD>(bytes - put);
    DWORD written = 0;
    // A successful call that wrote nothing counts as failure, since the loop would otherwise never
    // advance.
    if (!WriteFile(handle, static_cast<const char*>(data) + put, piece, &written, nullptr) || written == 0)
      return false;
    put += written;
  }
  return true;
}

// New position, -1 on failure. origin: 0 start, 1 current, 2 end.
int64_t os_seek(HANDLE handle, int64_t offset, int origin) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // The 64-bit offset travels as two halves, and the call puts the upper half of the new position
  // back into high. An offset of -1 gives -1 in both halves.
  LONG high = static_cast<LONG>(offset >> 32);
  SetLastError(ERROR_SUCCESS);
  DWORD low = SetFilePointer(handle, static_cast<LONG>(offset & 0xFFFFFFFF), &high,
                             origin == 1   ? FILE_CURRENT
                             : origin == 2 ? FILE_END
                                           : FILE_BEGIN);
  // 0xFFFFFFFF is also a valid low half, as in position 0x1FFFFFFFF, so only the last error,
  // cleared before the call, tells failure from success.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

int64_t os_size(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  DWORD low = GetFileSize(handle, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

void os_close(HANDLE handle) { CloseHandle(handle); }

bool os_delete(const char* name) { return DeleteFile(name) != 0; }

}  // namespace
// ----------------------------------------------------------------------------------------------

namespace {

bool name_too_long(const char* file_name) {
  if (std::strlen(file_name) <= static_cast<size_t>(FILE_NAME_MAX)) return false;
  ErrorHandler::fatal("File : file name is too long.");
  return true;
}

// The view of an open File that the block reader works on.
struct FileSource {
  File& f;
  int64_t raw(void* out, int64_t n) { return f.is_open() ? os_read(f.handle, out, n) : -1; }
  bool skip(int64_t n) {
    int64_t at = os_seek(f.handle, n, 1);
    // Seeking past the end succeeds, so the new position is checked against the size. At position
    // 6 of a 10-byte file, skipping 4 passes and skipping 5 fails, with the position already
    // moved.
    return at >= 0 && at <= os_size(f.handle);
  }
  int64_t where() { return os_seek(f.handle, 0, 1); }
  void go(int64_t position) {
    // A failed where() gives -1, which is ignored here.
    if (position >= 0) os_seek(f.handle, position, 0);
  }
  int64_t left() {
    int64_t at = where(), size = os_size(f.handle);
    return at < 0 || size < at ? 0 : size - at;
  }
  bool report() const { return f.report_errors != 0; }
  bool prefix() const { return f.prefix_mode != 0; }
  const char* file_name() const { return f.name; }
};

}  // namespace

File::~File() { close(); }

int File::open_with(const char* file_name, int report, int prefix, int how) {
  if (!file_name) file_name = "";
  // Checked before close(), so a name that is too long leaves the current file open and its
  // settings unchanged.
  if (name_too_long(file_name)) return 0;
  // The name may be this file's own.
  char given[FILE_NAME_MAX + 1];
  std::snprintf(given, sizeof given, "%s", file_name);
  close();
  std::memcpy(name, given, sizeof name);
  report_errors = report;
  prefix_mode = static_cast<unsigned char>(prefix != 0);
  handle = os_open(name, static_cast<OpenHow>(how));
  if (handle == INVALID_HANDLE_VALUE) {
    switch (how) {
      case kOpenCreate: ErrorHandler::fatal("Error creating file %s", name); break;
      case kOpenAppend: ErrorHandler::fatal("Error appending file %s.", name); break;
      default: ErrorHandler::fatal("Error opening file %s.", name); break;
    }
    return 0;
  }
  // Without this move, the first write would overwrite the start of an existing file. It happens
  // once, so a later seek changes where writes land.
  if (how == kOpenAppend) os_seek(handle, 0, 2);
  return 1;
}

int File::open(const char* file_name, int report, int prefix) {
  return open_with(file_name, report, prefix, kOpenRead);
}
int File::open_rw(const char* file_name, int report, int prefix) {
  return open_with(file_name, report, prefix, kOpenReadWrite);
}
int File::create(const char* file_name, int report, int prefix) {
  return open_with(file_name, report, prefix, kOpenCreate);
}
int File::append(const char* file_name, int report, int prefix) {
  return open_with(file_name, report, prefix, kOpenAppend);
}

void File::close() {
  if (handle != INVALID_HANDLE_VALUE) os_close(handle);
  // Resetting the handle makes a second close, such as the destructor's, do nothing.
  handle = INVALID_HANDLE_VALUE;
}

void File::write_failed() {
  if (report_errors) ErrorHandler::fatal("Error writing file %s", name);
}

int File::write_bytes(const void* buffer, int64_t bytes) {
  // An empty write succeeds before the buffer or handle is looked at, so a null buffer is allowed
  // with zero bytes.
  if (bytes == 0) return 1;
  if (!buffer || !is_open() || !os_write(handle, buffer, bytes)) {
    write_failed();
    return 0;
  }
  return 1;
}

int File::write(const void* buffer, int bytes) {
  if (bytes < 0) return 0;
  if (prefix_mode) {
    unsigned char len[2];
    // A block of 70000 bytes stores length 0, which makes the reader trust the size its caller
    // asks for; such a block must be read with the size it was written with.
    put_le(len, bytes <= 0xFFFF ? static_cast<uint32_t>(bytes) : 0u, 2);
    if (!write_bytes(len, 2)) return 0;
  }
  return write_bytes(buffer, bytes);
}

int File::write_array(const void* buffer, int count, int record_size) {
  if (count < 0 || record_size < 0) return 0;
  // Widened before multiplying, so 100000 records of 50000 bytes are refused by the limit below
  // instead of wrapping.
  int64_t bytes = static_cast<int64_t>(count) * record_size;
  if (bytes > INT32_MAX) return 0;
  if (prefix_mode) {
    unsigned char head[12];
    int head_size;
    // Two zero u16 values mark the long header, so an array with count and record size both 0 must
    // use it too. 3 records of 20 bytes take the 4-byte header; 70000 records of 4 take the
    // 12-byte one.
    if (count > 0xFFFF || record_size > 0xFFFF || (count == 0 && record_size == 0)) {
      put_le(head, 0, 4);
      put_le(head + 4, static_cast<uint32_t>(count), 4);
      put_le(head + 8, static_cast<uint32_t>(record_size), 4);
      head_size = 12;
    } else {
      put_le(head, static_cast<uint32_t>(count), 2);
      put_le(head + 2, static_cast<uint32_t>(record_size), 2);
      head_size = 4;
    }
    if (!write_bytes(head, head_size)) return 0;
  }
  return write_bytes(buffer, bytes);
}

int File::read(void* buffer, int bytes) {
  FileSource src{*this};
  return file_blocks::read_block(src, buffer, bytes);
}

int File::read_array(void* buffer, int count, int record_size) {
  FileSource src{*this};
  return file_blocks::read_array(src, buffer, count, record_size);
}

int File::put_u16(uint16_t value) {
  unsigned char b[2];
  put_le(b, value, 2);
  return write_bytes(b, 2);
}

int File::put_u32(uint32_t value) {
  unsigned char b[4];
  put_le(b, value, 4);
  return write_bytes(b, 4);
}

bool File::read_value(unsigned char* b, int n) {
  // A short read is a failure too, and the bytes it did get stay consumed.
  if (is_open() && os_read(handle, b, n) == n) return true;
  if (report_errors) ErrorHandler::fatal("Error reading file %s", name);
  return false;
}

uint16_t File::get_u16() {
  unsigned char b[2];
  return read_value(b, 2) ? file_blocks::le16(b) : 0;
}

uint32_t File::get_u32() {
  unsigned char b[4];
  return read_value(b, 4) ? file_blocks::le32(b) : 0;
}

int File::seek(int offset, int origin) {
  if (origin == -1) origin = 0;
  // Another origin is refused without moving the position.
  if (origin < 0 || origin > 2) return -1;
  return static_cast<int>(os_seek(handle, offset, origin));
}

int File::tell() { return static_cast<int>(os_seek(handle, 0, 1)); }

int File::size() {
  int64_t bytes = os_size(handle);
  // A failed size query, as on a closed file, gives 0, the same as an empty file.
  return bytes < 0 ? 0 : static_cast<int>(static_cast<uint32_t>(bytes));
}

int delete_file(const char* file_name) { return file_name && os_delete(file_name) ? 1 : 0; }
