// dBase III tables: a 32-byte header, 32-byte field descriptors ended by 0x0D, fixed-length
// records each led by a deletion flag, and the end mark 0x1A. A table is read from a file (all
// records at once, or one at a time through a one-record cache) or used in place from an image in
// memory, such as an item of a resource library. Records are handed out from the byte after their
// flag; the flag itself is ignored. The writers make modified copies of a table held in memory.
#pragma once

#include "Engine/ilib/File.h"

#include <cstdint>

constexpr int DB_HEADER_BYTES = 32;
constexpr int DB_FIELD_BYTES = 32;
constexpr unsigned char DB_FIELDS_END = 0x0D;
constexpr unsigned char DB_END_MARK = 0x1A;

// The header as stored; fields we do not interpret are kept as read and written back.
struct DbHeader {
  uint8_t version;
  uint8_t date[3];  // YY MM DD
  uint32_t record_count;
  uint16_t header_size;    // 32 + 32 x fields + 1
  uint16_t record_length;  // deletion flag included
  uint8_t reserved[20];
};

struct DbField {
  char name[11];      // zero-padded; 11 bytes without a terminator are a full name
  char type;          // 'N' numeric, 'C', 'D', 'L', ...
  uint32_t position;  // offset in the record, the deletion flag counted
  uint8_t length;     // low byte of the length
  uint8_t decimals;   // 'N': decimals; other types: high byte of the length
  uint8_t reserved[14];
};

void db_decode_header(const unsigned char* in, DbHeader* out);
void db_encode_header(const DbHeader& in, unsigned char* out);
void db_decode_field(const unsigned char* in, DbField* out);
void db_encode_field(const DbField& in, unsigned char* out);
// The field's length in bytes: byte 16 for 'N' fields, bytes 16-17 otherwise.
int db_field_bytes(const DbField& field);

class Db : public File {
public:
  DbHeader header = {};
  unsigned char* record_buffer = nullptr;  // one record, when reading one at a time
  int current_record = 0;
  int cached_record = -1;
  const unsigned char* records = nullptr;  // data of record 1, when all records are in memory
  unsigned char records_owned = 0;
  DbField* fields = nullptr;
  int n_fields = 0;

  // With a file name the table is opened.
  explicit Db(const char* file_name = nullptr, int read_all = 1, int with_fields = 1);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Opens a table file (closing this table first). A missing file stops the program through
  // File::open; a header or records that the file does not hold are reported and refused (0).
  int open(const char* file_name, int read_all, int with_fields);
  // Uses the table image of `image_bytes` bytes in place; the image must outlive the table. 0
  // (and the table closed) when the image does not hold the table its header describes.
  int attach(const void* image, uint32_t image_bytes, int with_fields);
  void close();

  // Data of record n (after its flag); n < 1 means the current record. Null outside the records
  // or when the read fails. From a file, valid until the next read.
  const unsigned char* get_record(int n);

  int data_length() const { return header.record_length - 1; }
  int field_count() const { return fields ? n_fields : -1; }
  const DbField* field(int i) const;

  // Lookups by field name, ignoring case.
  int field_type(const char* field_name) const;      // letter; 0 absent; 0xFF without fields
  int field_position(const char* field_name) const;  // offset in get_record's data; -1 absent
  int field_length(const char* field_name) const;    // -1 absent
  int field_decimals(const char* field_name) const;  // 'N' only; -1 otherwise

  // Each creates or replaces the named file; 1 on success, 0 when nothing or not all could be
  // written. The table needs its field block and all records in memory. The object keeps
  // describing the table it holds.
  int write(const char* file_name);
  int write_with_record(const void* record_data, const char* file_name);
  int write_without_record(int n, const char* file_name);
  int write_with_field(const DbField& descriptor, const char* file_name);
  int add_field(const char* field_name, char type, int length, const char* file_name);
  int write_without_field(const char* field_name, const char* file_name);

private:
  const DbField* find_field(const char* field_name) const;
  bool check_layout(uint64_t available, const char* source);
  bool read_fields(const unsigned char* bytes, const char* source);
  bool can_write();
  // Writes the header, descriptors and records of a table derived from this one.
  struct Output;
  int write_table(const char* file_name, const Output& out);
};

extern const char DB_TAG[];
