// The common reader of the two resource library formats. A library is a count, count + 1 index
// records (a zero-terminated name and the absolute file position of the item's first byte; the
// last record only marks the end of the last item) and the item data in index order. RESLX
// (`ResLx`) has a 4-byte count and 34-byte names, resx (`ResX`) a signed 2-byte count and
// 9-byte names; everything else is shared here.
//
// Three ways to read: the whole data at `init` (every read is a pointer into it), on demand into
// the shared read buffer, or on demand into an own buffer that grows and keeps the last item.
#pragma once

#include "Engine/ilib/File.h"

#include <cstdint>

// Bytes of the longest name field (RESLX); resx names use the first 9.
constexpr int RES_NAME_BYTES = 34;

struct ResIndexEntry {
  char name[RES_NAME_BYTES];  // zero-terminated, zero-padded
  // Absolute file position of the item's first byte; in the sorted copy, the 0-based position
  // of the item in the index.
  uint32_t offset;
};

class ResLibrary : public File {
public:
  ResIndexEntry* index = nullptr;   // count + 1 records in file order
  unsigned char* data = nullptr;    // whole data, the shared read buffer, or the own buffer
  uint32_t data_capacity = 0;       // bytes of the own buffer
  ResIndexEntry* sorted = nullptr;  // count records by name
  unsigned char opened = 0;
  unsigned char read_all = 0;
  unsigned char shared = 0;
  int count = 0;                    // items, numbered 1 .. count
  int last_read = -1;               // 0-based item held in the own buffer, -1 for none
  unsigned char* target = nullptr;  // the caller's buffer of read_into
  uint32_t target_capacity = 0;
  int target_skip = 0;

  ~ResLibrary();
  ResLibrary(const ResLibrary&) = delete;
  ResLibrary& operator=(const ResLibrary&) = delete;

  using File::read;
  using File::seek;
  using File::size;

  // Opens the library (closing it first when open). A missing file stops the program through
  // File::open; a file whose count or index does not fit it is reported and refused: the result
  // is 0 and the library stays closed. 1 when open.
  int init(const char* file_name, int read_all, int shared);
  void deinit();

  // 1-based item number, 0 when absent. Names compare byte by byte, case-sensitive.
  int find(const char* name) const;
  // The item's bytes; null for a number outside 1 .. count, an absent name, a failed read, an
  // item that does not fit the target, or a shared-mode item larger than the shared buffer.
  unsigned char* read(int number);
  unsigned char* read(const char* name);
  // Reads the item into the caller's buffer after skipping `skip` bytes of it; 1 when it was
  // found and fitted.
  int read_into(const char* name, void* buffer, uint32_t capacity, int skip);
  // Item size in bytes; 0 when absent or out of range.
  uint32_t size(int number) const;
  uint32_t size(const char* name) const;
  // Positions the library's file on the item's first byte and stores its size; the library as a
  // File to read the item from. Null when absent, out of range or when the library was read whole
  // (its file is closed).
  File* seek(int number, uint32_t* out_size);
  File* seek(const char* name, uint32_t* out_size);
  // The stored name of item `number` in file order; null outside 1 .. count.
  const char* entry_name(int number) const;

  void set_target(void* buffer, uint32_t capacity, int skip);
  void clear_target();

  // Orders index records by name: -1, 0 or 1 as the first differing byte compares (unsigned).
  static int compare_names(const void* a, const void* b);

protected:
  // count_bytes: 4 (unsigned) or 2 (signed); name_bytes: stored width of a name; tag: the
  // source tag of this format's blocks.
  ResLibrary(int count_bytes, int name_bytes, const char* tag);
  void sort_index();

private:
  int count_bytes_;
  int name_bytes_;
  const char* tag_;

  bool load_index(uint32_t file_bytes);
  void refuse(const char* why);
  unsigned char* read_to_target(uint32_t offset, uint32_t len);
};

// Compares two zero-terminated names byte by byte as unsigned values: -1, 0 or 1.
int res_compare_names(const char* a, const char* b);
