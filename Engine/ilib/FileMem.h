// The reading interface of `File` over memory: a whole file read into an own block, a caller's
// memory image, the next bytes of an open File or FileMem, or straight through to an open File.
#pragma once

#include "Engine/ilib/File.h"

#include <cstdint>

class FileMem {
public:
  char name[FILE_NAME_MAX + 1] = {};
  unsigned char prefix_mode = 0;
  unsigned char report_errors = 0;
  unsigned char owns_buffer = 0;
  // Read offset into the data. It may be moved outside it by `seek`; reads there give nothing.
  int64_t position = 0;
  const unsigned char* buffer = nullptr;
  int size = 0;
  File* source_file = nullptr;        // read through (pass-through) or loaded from
  FileMem* source_filemem = nullptr;  // loaded from

  FileMem() = default;
  ~FileMem();
  FileMem(const FileMem&) = delete;
  FileMem& operator=(const FileMem&) = delete;

  // The whole file in an own block (read without prefixes); 1 on success.
  int open(const char* file_name, int report = 1, int prefix = 0);
  // Reads the caller's image, which stays the caller's.
  int open_memory(const void* image, int bytes, int report = 0, int prefix = 0);
  // The source's next `bytes` bytes (all remaining for -1 or more than remain) in an own block;
  // the source stays where it was until this reader is closed, which moves it on by the bytes
  // consumed.
  int load_from_file(File* source, int bytes = -1);
  int load_from_filemem(FileMem* source, int bytes = -1);
  // Every operation goes to the open File.
  int attach_file(File* file);
  void close();

  int read(void* out, int bytes);
  int read_array(void* out, int count, int record_size);
  uint16_t get_u16();
  int16_t get_i16() { return static_cast<int16_t>(get_u16()); }
  uint32_t get_u32();
  int seek(int offset, int origin);
  int tell();
  int get_size();
  // The raw read: copies what is left of `bytes` and moves on; always 1.
  int copy_out(void* out, int bytes);

  bool is_pass_through() const { return source_file && !buffer; }
  // Bytes from the read offset to the end of the data.
  int64_t remaining() const;

private:
  int load_bytes(int bytes, int available);
  template <class Source>
  int copy_from(Source* source, int bytes, int source_size);
};
