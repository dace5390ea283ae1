// Reader of a data file of sized items at byte offsets: each item is a 4-byte size followed by
// that many bytes. The offsets come from the caller or, in the keyed form, from a dBase table
// whose records hold an item's offset as a 4-byte binary value at a fixed position; four blanks
// there mean the record has no item. Items are read into the shared read buffer, into an own
// buffer that grows, or the whole file is read at once.
#pragma once

#include "Engine/ilib/File.h"

#include <cstdint>

class Db;

class ResDb : public File {
public:
  unsigned char opened = 0;
  Db* table = nullptr;     // not owned
  int field_position = 0;  // of the item offset in Db::get_record's data
  int shared = 0;
  unsigned char* data = nullptr;  // shared read buffer, own buffer, or the whole file
  uint32_t item_size = 0;         // of the last item read; of the whole file when read whole
  unsigned char read_all = 0;

  ResDb() = default;
  ~ResDb();
  ResDb(const ResDb&) = delete;
  ResDb& operator=(const ResDb&) = delete;

  using File::open;
  // Each closes this reader first. A missing file stops the program through File::open. 1 when
  // open.
  int open_keyed(const char* file_name, Db* keys, int position, int share);
  int open(const char* file_name, int all, int share);
  void close();

  // The item of table record n (n < 1: the current record); null when the record is absent or
  // has no item, or when the item does not lie within the file (or does not fit the shared
  // buffer).
  unsigned char* read_record(int n);
  // This reader positioned on the first data byte of the item of the table's current record;
  // null when there is none.
  File* seek_current();
  // The item at a byte offset of the data file; read whole, a pointer into the data.
  unsigned char* read_at(uint32_t offset);

private:
  uint32_t file_bytes_ = 0;
  uint32_t capacity_ = 0;  // of the own buffer
  bool item_offset(const unsigned char* record, int blanks, uint32_t* offset);
};

extern const char RESDB_TAG[];
