/*
 * Reads binary data from memory with the calls used for a disk file. The open and load functions
 * fill buffer, size and position; attach_file() leaves buffer null instead, and that together with
 * source_file sends the read, seek, tell and size calls to the attached File. Buffered block and
 * array reads hand file_blocks a MemSource view of this reader, while the integer getters use
 * copy_out() directly. A File or FileMem that was loaded from must stay alive until close(),
 * because close() moves its position.
 */
#include "Engine/ilib/FileMem.h"

#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileBlocks.h"
#include "Engine/ilib/Mem.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kFileMemTag = "Engine\\ilib\\FILEMEM";

// The view of an in-memory reader that the block reader works on.
struct MemSource {
  FileMem& m;
  int64_t raw(void* out, int64_t n) {
    int64_t before = m.position;
    // copy_out() returns 1 even when short, so the count comes from how far position moved: 3
    // bytes left and 8 requested gives 3.
    m.copy_out(out, static_cast<int>(n));
    return m.position - before;
  }
  bool skip(int64_t n) {
    m.position += n;
    return m.position <= m.size;
  }
  int64_t where() { return m.position; }
  void go(int64_t position) { m.position = position; }
  int64_t left() { return m.remaining(); }
  bool report() const { return m.report_errors != 0; }
  bool prefix() const { return m.prefix_mode != 0; }
  const char* file_name() const { return m.name; }
};

}  // namespace

FileMem::~FileMem() { close(); }

int64_t FileMem::remaining() const {
  if (position < 0 || position >= size) return 0;
  return size - position;
}

int FileMem::open(const char* file_name, int report, int prefix) {
  File file;
  // Opened before this reader closes, since the name may be the reader's own.
  if (!file.open(file_name, report, 0)) {
    close();
    return 0;
  }
  close();
  int bytes = file.size();
  auto* block = static_cast<unsigned char*>(Mem::alloc(bytes, kFileMemTag, __LINE__));
  if (!block) return 0;
  if (!file.read(block, bytes)) {
    Mem::del(block, kFileMemTag, __LINE__);
    return 0;
  }
  std::snprintf(name, sizeof name, "%s", file.name);
  report_errors = static_cast<unsigned char>(report != 0);
  prefix_mode = static_cast<unsigned char>(prefix != 0);
  buffer = block;
  size = bytes;
  owns_buffer = 1;
  position = 0;
  return 1;
}

int FileMem::open_memory(const void* image, int bytes, int report, int prefix) {
  close();
  if (bytes < 0 || (bytes > 0 && !image)) return 0;
  buffer = static_cast<const unsigned char*>(image);
  size = bytes;
  report_errors = static_cast<unsigned char>(report != 0);
  prefix_mode = static_cast<unsigned char>(prefix != 0);
  return 1;
}

// Clips the request to what is available: with 30 bytes left, -1 and 50 both give 30, and 10 gives
// 10. The result is the clipped count, so -1 is free to mean that no block was obtained.
int FileMem::load_bytes(int bytes, int available) {
  if (available < 0) available = 0;
  if (bytes < 0 || bytes > available) bytes = available;
  auto* block = static_cast<unsigned char*>(Mem::alloc(bytes, kFileMemTag, __LINE__));
  if (!block) return -1;
  buffer = block;
  size = bytes;
  owns_buffer = 1;
  position = 0;
  return bytes;
}

// Copies the rest of `source` (or `bytes` of it) from its current place into a buffer of our own,
// reading raw bytes whatever the source's prefix mode; the source is left where it was.
template <class Source>
int FileMem::copy_from(Source* source, int bytes, int source_size) {
  int start = source->tell();
  if (load_bytes(bytes, source_size - start) < 0) return 0;
  unsigned char saved_prefix = source->prefix_mode;
  source->prefix_mode = 0;
  int ok = source->read(const_cast<unsigned char*>(buffer), size);
  source->prefix_mode = saved_prefix;
  source->seek(start, 0);
  if (!ok) {
    // Neither source pointer is set yet, so this close() frees the block without moving the source
    // again.
    close();
    return 0;
  }
  std::snprintf(name, sizeof name, "%s", source->name);
  prefix_mode = saved_prefix;
  return 1;
}

int FileMem::load_from_file(File* source, int bytes) {
  close();
  if (!source || !source->is_open()) return 0;
  if (!copy_from(source, bytes, source->size())) return 0;
  report_errors = static_cast<unsigned char>(source->report_errors != 0);
  source_file = source;
  return 1;
}

int FileMem::load_from_filemem(FileMem* source, int bytes) {
  close();
  if (!source || source == this) return 0;
  if (!copy_from(source, bytes, source->get_size())) return 0;
  report_errors = source->report_errors;
  source_filemem = source;
  return 1;
}

int FileMem::attach_file(File* file) {
  close();
  if (!file || !file->is_open()) return 0;
  std::snprintf(name, sizeof name, "%s", file->name);
  report_errors = static_cast<unsigned char>(file->report_errors != 0);
  prefix_mode = file->prefix_mode;
  size = file->size();
  // buffer stays null, which is what makes is_pass_through() true. Reads then move the File's own
  // position, so close() has nothing to hand back.
  source_file = file;
  return 1;
}

void FileMem::close() {
  if (buffer) {
    // A reader loaded from a source hands back what it consumed.
    int consumed = static_cast<int>(position < 0 ? 0 : position > size ? size : position);
    if (source_file) source_file->seek(consumed, 1);
    if (source_filemem) source_filemem->seek(consumed, 1);
    if (owns_buffer) Mem::del(const_cast<unsigned char*>(buffer), kFileMemTag, __LINE__);
  }
  name[0] = '\0';
  prefix_mode = report_errors = owns_buffer = 0;
  position = 0;
  buffer = nullptr;
  size = 0;
  source_file = nullptr;
  source_filemem = nullptr;
}

int FileMem::copy_out(void* out, int bytes) {
  int64_t n = remaining();
  if (bytes < n) n = bytes;
  if (n > 0) {
    engine_copy(out, buffer + position, static_cast<size_t>(n));
    position += n;
  }
  return 1;
}

int FileMem::read(void* out, int bytes) {
  if (is_pass_through()) return source_file->read(out, bytes);
  MemSource src{*this};
  return file_blocks::read_block(src, out, bytes);
}

int FileMem::read_array(void* out, int count, int record_size) {
  if (is_pass_through()) return source_file->read_array(out, count, record_size);
  MemSource src{*this};
  return file_blocks::read_array(src, out, count, record_size);
}

uint16_t FileMem::get_u16() {
  if (is_pass_through()) return source_file->get_u16();
  // Zeroed first, so bytes missing at the end of the data read as 0. With report_errors clear, a
  // short read shows only in how far position moved.
  unsigned char b[2] = {0, 0};
  int64_t before = position;
  copy_out(b, 2);
  if (position - before < 2 && report_errors) ErrorHandler::fatal("Error reading file %s", name);
  return file_blocks::le16(b);
}

uint32_t FileMem::get_u32() {
  if (is_pass_through()) return source_file->get_u32();
  unsigned char b[4] = {0, 0, 0, 0};
  int64_t before = position;
  copy_out(b, 4);
  if (position - before < 4 && report_errors) ErrorHandler::fatal("Error reading file %s", name);
  return file_blocks::le32(b);
}

// Origins -1 and 0 count from the start, 1 from the position and 2 from the end: size 100 with
// offset -4 and origin 2 gives 96. The position is not clamped; an unknown origin gives -1 and
// moves nothing.
int FileMem::seek(int offset, int origin) {
  if (is_pass_through()) return source_file->seek(offset, origin);
  switch (origin) {
    case -1:
    case 0: position = offset; break;
    case 1: position += offset; break;
    case 2: position = static_cast<int64_t>(size) + offset; break;
    default: return -1;
  }
  return static_cast<int>(position);
}

int FileMem::tell() {
  if (is_pass_through()) return source_file->tell();
  return static_cast<int>(position);
}

int FileMem::get_size() {
  if (is_pass_through()) return source_file->size();
  return size;
}
