/*
 * Reads a fixed-record table into memory, or one record at a time through a cache, and writes
 * altered copies of it. Loading starts with the 32-byte header, which must pass the layout check
 * before its sizes are used for field decoding, allocation or seeking. After that, get_record
 * serves either a block in memory, owned or borrowed, or a buffer refilled from the file that
 * stays open. The write methods need the fields and the whole block; each describes its change in
 * an Output and leaves the copying to one shared routine. They reuse the object's own File base
 * for the output, which is free by then because a full load closes its input.
 */
#include "Engine/ilib/Db.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Mem.h"
#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/LittleEndian.h"

#include <cctype>
#include <cstring>

const char DB_TAG[] = "Engine\\ilib\\db";

namespace {

// Largest field count whose header size still fits its 16-bit field.
constexpr int kMaxFields = (0xFFFF - DB_HEADER_BYTES - 1) / DB_FIELD_BYTES;

}  // namespace

// Decodes byte by byte at fixed offsets instead of overlaying the struct, so neither padding nor
// the machine's byte order matters. The last 20 bytes are carried along so that a rewritten table
// keeps them.
void db_decode_header(const unsigned char* in, DbHeader* out) {
  out->version = in[0];
  std::memcpy(out->date, in + 1, 3);
  out->record_count = le32(in + 4);
  out->header_size = le16(in + 8);
  out->record_length = le16(in + 10);
  std::memcpy(out->reserved, in + 12, sizeof out->reserved);
}

void db_encode_header(const DbHeader& in, unsigned char* out) {
  out[0] = in.version;
  std::memcpy(out + 1, in.date, 3);
  put_le32(out + 4, in.record_count);
  put_le16(out + 8, in.header_size);
  put_le16(out + 10, in.record_length);
  std::memcpy(out + 12, in.reserved, sizeof in.reserved);
}

// The name is copied as all 11 bytes and may lack a terminator, so it must not be passed to plain
// string functions.
void db_decode_field(const unsigned char* in, DbField* out) {
  std::memcpy(out->name, in, sizeof out->name);
  out->type = static_cast<char>(in[11]);
  out->position = le32(in + 12);
  out->length = in[16];
  out->decimals = in[17];
  std::memcpy(out->reserved, in + 18, sizeof out->reserved);
}

void db_encode_field(const DbField& in, unsigned char* out) {
  std::memcpy(out, in.name, sizeof in.name);
  out[11] = static_cast<unsigned char>(in.type);
  put_le32(out + 12, in.position);
  out[16] = in.length;
  out[17] = in.decimals;
  std::memcpy(out + 18, in.reserved, sizeof in.reserved);
}

// For types other than 'N' the decimals byte is the high half of the length: bytes 0x2C and 0x01
// give 300. An 'N' field with the same bytes is 44 long with 1 decimal.
int db_field_bytes(const DbField& field) {
  return field.type == 'N' ? field.length : field.length | (field.decimals << 8);
}

// The result of open is dropped here. After a refused table both records and record_buffer are
// null, so get_record answers null.
Db::Db(const char* file_name, int read_all, int with_fields) {
  if (file_name) open(file_name, read_all, with_fields);
}

Db::~Db() { close(); }

// The records must lie within what the file or image holds; the end mark may be missing.
bool Db::check_layout(uint64_t available, const char* source) {
  // The first rule that fails names the problem.
  const char* problem = nullptr;
  // Computed in 64 bits, because a 32-bit count times a 16-bit length can exceed 32 bits. With
  // header size 65 and 3 records of 10 bytes the end is 95.
  const uint64_t end = header.header_size + static_cast<uint64_t>(header.record_count) * header.record_length;
  if (header.header_size < DB_HEADER_BYTES + 1)
    problem = "header too short";
  else if (header.record_length < 1)
    problem = "records of no length";
  else if (end > available || end > INT32_MAX)
    problem = "records beyond the end";
  if (!problem) return true;
  ErrorHandler::message_box("Table %s is damaged: %s.", source, problem);
  return false;
}

// Counts and decodes the descriptors before the first one that begins with the end byte. Every
// field must lie within the record after its flag: callers index records by these positions.
bool Db::read_fields(const unsigned char* bytes, const char* source) {
  // Bounds the scan when the end byte is missing: a header size of 129 leaves room for 3
  // descriptors.
  const int room = (header.header_size - DB_HEADER_BYTES) / DB_FIELD_BYTES;
  int n = 0;
  while (n < room && bytes[n * DB_FIELD_BYTES] != DB_FIELDS_END) ++n;
  // The array belongs to the object from here on, so a failure below leaves it for the caller's
  // close() to free.
  fields = static_cast<DbField*>(Mem::alloc_zeroed(sizeof(DbField) * static_cast<size_t>(n), DB_TAG, __LINE__));
  n_fields = n;
  for (int i = 0; i < n; ++i) {
    db_decode_field(bytes + i * DB_FIELD_BYTES, &fields[i]);
    const uint64_t end = static_cast<uint64_t>(fields[i].position) + static_cast<uint64_t>(db_field_bytes(fields[i]));
    // Position 0 is the deletion flag, so data starts at 1. In a record of 21 bytes, a field at 14
    // may be at most 7 long.
    if (fields[i].position < 1 || end > header.record_length) {
      ErrorHandler::message_box("Table %s is damaged: %s.", source, "field outside the record");
      return false;
    }
  }
  return true;
}

// Until the fields are decoded nothing is allocated, so the early exits only close the file; later
// ones go through close(), which also frees the fields and records.
int Db::open(const char* file_name, int read_all, int with_fields) {
  close();
  if (!File::open(file_name, 1, 0)) return 0;
  const uint32_t available = static_cast<uint32_t>(File::size());
  unsigned char head[DB_HEADER_BYTES];
  if (available < DB_HEADER_BYTES) {
    ErrorHandler::message_box("Table %s is damaged: %s.", name, "header too short");
    File::close();
    return 0;
  }
  if (!File::read(head, DB_HEADER_BYTES)) {
    File::close();
    return 0;
  }
  db_decode_header(head, &header);
  if (!check_layout(available, name)) {
    File::close();
    return 0;
  }
  if (with_fields) {
    const int bytes = header.header_size - DB_HEADER_BYTES;
    auto* raw = static_cast<unsigned char*>(Mem::alloc(static_cast<size_t>(bytes), DB_TAG, __LINE__));
    bool ok = File::read(raw, bytes) != 0;
    if (ok) ok = read_fields(raw, name);
    // The descriptors were decoded into an array of their own, so the raw bytes go on success and
    // failure alike.
    Mem::del(raw, DB_TAG, __LINE__);
    if (!ok) {
      close();
      return 0;
    }
  }
  const int length = header.record_length;
  if (read_all) {
    // Each record's slot runs from the byte after its flag to the next flag or the end mark.
    const uint64_t bytes = static_cast<uint64_t>(header.record_count) * length;
    // Bytes in the file after the first record's flag. The test keeps the unsigned subtraction
    // from wrapping when an empty table ends right at its header.
    const uint64_t present = available - header.header_size - (available > header.header_size ? 1u : 0u);
    // With header size 65 and 3 records of 10, a 96-byte file yields all 30 bytes. Without the end
    // mark it has 95, so 29 are read and the last byte stays zero from the allocation.
    const uint64_t take = bytes < present ? bytes : present;
    auto* block = static_cast<unsigned char*>(Mem::alloc_zeroed(static_cast<size_t>(bytes), DB_TAG, __LINE__));
    // Ownership is recorded before the read, so that close() frees the block if the read fails.
    records = block;
    records_owned = 1;
    bool ok = File::seek(header.header_size + 1, 0) >= 0 && File::read(block, static_cast<int>(take));
    File::close();
    if (!ok) {
      close();
      return 0;
    }
  } else {
    // In this mode the file stays open, since get_record reads from it on demand.
    record_buffer = static_cast<unsigned char*>(Mem::alloc_zeroed(static_cast<size_t>(length), DB_TAG, __LINE__));
  }
  current_record = 1;
  cached_record = -1;
  return 1;
}

int Db::attach(const void* image, uint32_t image_bytes, int with_fields) {
  close();
  if (!image || image_bytes < DB_HEADER_BYTES) {
    ErrorHandler::message_box("Table %s is damaged: %s.", "image", "header too short");
    return 0;
  }
  const auto* bytes = static_cast<const unsigned char*>(image);
  db_decode_header(bytes, &header);
  if (!check_layout(image_bytes, "image")) return 0;
  if (with_fields && !read_fields(bytes + DB_HEADER_BYTES, "image")) {
    close();
    return 0;
  }
  // Points into the caller's image just past the first flag. With records_owned at 0, close()
  // drops the pointer without freeing it.
  records = bytes + header.header_size + 1;
  records_owned = 0;
  current_record = 1;
  cached_record = -1;
  return 1;
}

// Can be called in any state, including twice, as each pointer is tested and then cleared. The
// header keeps its old values, but with both record sources gone get_record answers null.
void Db::close() {
  if (record_buffer) Mem::del(record_buffer, DB_TAG, __LINE__);
  record_buffer = nullptr;
  if (fields) Mem::del(fields, DB_TAG, __LINE__);
  fields = nullptr;
  n_fields = 0;
  if (records && records_owned) Mem::del(const_cast<unsigned char*>(records), DB_TAG, __LINE__);
  records = nullptr;
  records_owned = 0;
  cached_record = -1;
  File::close();
}

// Data in memory is not terminated: the byte after a record's data is normally the next record's
// flag or the end mark. Only the one-record buffer ends in a zero, so callers should go by
// data_length().
const unsigned char* Db::get_record(int n) {
  if (n < 1) n = current_record;
  if (n < 1 || static_cast<uint32_t>(n) > header.record_count) return nullptr;
  const int length = header.record_length;
  if (records) return records + static_cast<size_t>(n - 1) * length;
  if (!record_buffer) return nullptr;
  if (n == cached_record) return record_buffer;
  // Forgets the cached number before the buffer is overwritten; otherwise a failed read would
  // leave damaged bytes that pass for the earlier record.
  cached_record = -1;
  // Only the record's data is read: the last record may have no end mark behind it.
  const int64_t at = header.header_size + static_cast<int64_t>(n - 1) * length + 1;
  // The narrowing to int holds because check_layout refuses tables that end beyond INT32_MAX.
  // Record 3 of length 10 behind a 65-byte header is read at 86, 9 bytes long.
  if (File::seek(static_cast<int>(at), 0) < 0 || !File::read(record_buffer, length - 1)) return nullptr;
  record_buffer[length - 1] = 0;
  cached_record = n;
  return record_buffer;
}

const DbField* Db::field(int i) const {
  if (!fields || i < 0 || i >= n_fields) return nullptr;
  return &fields[i];
}

// Both names must end together, so "NAM" does not find "NAME"; a stored name of 11 full bytes
// counts as ended at its eleventh. Among duplicate names the first descriptor wins.
const DbField* Db::find_field(const char* field_name) const {
  if (!fields || !field_name) return nullptr;
  for (int i = 0; i < n_fields; ++i) {
    const char* stored = fields[i].name;
    size_t k = 0;
    while (k < sizeof fields[i].name && stored[k] && field_name[k] &&
           win32::LowerAscii(stored[k]) == win32::LowerAscii(field_name[k]))
      ++k;
    const char stored_end = k < sizeof fields[i].name ? stored[k] : 0;
    if (stored_end == 0 && field_name[k] == 0) return &fields[i];
  }
  return nullptr;
}

int Db::field_type(const char* field_name) const {
  if (!fields) return 0xFF;
  const DbField* f = find_field(field_name);
  return f ? static_cast<unsigned char>(f->type) : 0;
}

int Db::field_position(const char* field_name) const {
  const DbField* f = find_field(field_name);
  // A descriptor the caller made may hold any position; one that is no offset is absent.
  return f && f->position >= 1 && f->position <= INT32_MAX ? static_cast<int>(f->position - 1) : -1;
}

int Db::field_length(const char* field_name) const {
  const DbField* f = find_field(field_name);
  return f ? db_field_bytes(*f) : -1;
}

int Db::field_decimals(const char* field_name) const {
  const DbField* f = find_field(field_name);
  // For other types this byte is part of the length, so it is not reported as decimals.
  return f && f->type == 'N' ? f->decimals : -1;
}

// --- Writers --------------------------------------------------------------------------------

// What a written table differs in from this one.
struct Db::Output {
  // Either the table's own array or a temporary one that the calling method frees after
  // write_table returns.
  const DbField* fields;
  int n_fields;
  int skip_record = 0;                          // 1-based record left out, 0 for none
  // Must hold data_length() bytes in the present layout. It is copied without cut or padding, so
  // it is not to be combined with cut_at or pad.
  const unsigned char* extra_record = nullptr;  // data of a record appended
  int cut_at = -1;                              // data offset of a field left out
  int cut_length = 0;
  int pad = 0;  // blanks appended to every record
};

// A table opened one record at a time fails here too, since its records pointer is null.
bool Db::can_write() {
  if (fields && n_fields > 0 && records) return true;
  ErrorHandler::fatal("Cannot write DataBase");
  return false;
}

int Db::write_table(const char* file_name, const Output& out) {
  const int old_length = header.record_length;
  const int new_length = old_length - out.cut_length + out.pad;
  uint32_t new_count = header.record_count - (out.skip_record ? 1u : 0u);
  if (out.extra_record) ++new_count;
  if (!File::create(file_name, 1, 0)) return 0;

  // Version, date and reserved bytes carry over unchanged; only the three values that depend on
  // the new layout are replaced. The header size is computed afresh, so extra bytes the source had
  // between its end byte and its records are not copied.
  DbHeader written = header;
  written.record_count = new_count;
  written.header_size = static_cast<uint16_t>(DB_FIELD_BYTES * out.n_fields + DB_HEADER_BYTES + 1);
  written.record_length = static_cast<uint16_t>(new_length);
  unsigned char bytes[DB_HEADER_BYTES];
  db_encode_header(written, bytes);
  bool ok = File::write(bytes, DB_HEADER_BYTES) != 0;
  // The header's buffer is reused, as a descriptor is also 32 bytes. Once a write fails, ok skips
  // the remaining ones, yet the record buffer is still freed and the file closed.
  for (int i = 0; ok && i < out.n_fields; ++i) {
    db_encode_field(out.fields[i], bytes);
    ok = File::write(bytes, DB_FIELD_BYTES) != 0;
  }
  const unsigned char fields_end = DB_FIELDS_END;
  ok = ok && File::write(&fields_end, 1);

  auto* record = static_cast<unsigned char*>(Mem::alloc(static_cast<size_t>(new_length), DB_TAG, __LINE__));
  // Set once and kept for the whole loop: each record goes out with a blank flag, whatever flag
  // the source had.
  record[0] = ' ';
  const int data_bytes = old_length - 1;
  for (uint32_t r = 1; ok && r <= header.record_count; ++r) {
    // Numbering starts at 1, so a skip_record of 0 matches nothing.
    if (static_cast<int64_t>(r) == out.skip_record) continue;
    const unsigned char* data = records + static_cast<size_t>(r - 1) * old_length;
    unsigned char* at = record + 1;
    // Joins the data before and after the removed field. With 20 data bytes, a cut of 5 at offset
    // 8 copies 8 bytes, then the 7 from offset 13, making a 16-byte record with the flag.
    if (out.cut_at >= 0) {
      std::memcpy(at, data, static_cast<size_t>(out.cut_at));
      at += out.cut_at;
      const int after = out.cut_at + out.cut_length;
      std::memcpy(at, data + after, static_cast<size_t>(data_bytes - after));
      at += data_bytes - after;
    } else {
      std::memcpy(at, data, static_cast<size_t>(data_bytes));
      at += data_bytes;
    }
    std::memset(at, ' ', static_cast<size_t>(out.pad));
    ok = File::write(record, new_length) != 0;
  }
  if (ok && out.extra_record) {
    std::memcpy(record + 1, out.extra_record, static_cast<size_t>(data_bytes));
    ok = File::write(record, new_length) != 0;
  }
  Mem::del(record, DB_TAG, __LINE__);
  const unsigned char end_mark = DB_END_MARK;
  ok = ok && File::write(&end_mark, 1);
  File::close();
  return ok ? 1 : 0;
}

int Db::write(const char* file_name) {
  if (!can_write()) return 0;
  Output out{fields, n_fields};
  return write_table(file_name, out);
}

int Db::write_with_record(const void* record_data, const char* file_name) {
  // A full count is refused because adding one would wrap it to 0.
  if (!can_write() || !record_data || header.record_count == UINT32_MAX) return 0;
  Output out{fields, n_fields};
  out.extra_record = static_cast<const unsigned char*>(record_data);
  return write_table(file_name, out);
}

int Db::write_without_record(int n, const char* file_name) {
  if (!can_write()) return 0;
  if (n < 1 || static_cast<uint32_t>(n) > header.record_count) return 0;
  Output out{fields, n_fields};
  out.skip_record = n;
  return write_table(file_name, out);
}

// The new bytes go at the end of each record, so the descriptor's position must equal the present
// record_length to address them; it is written as given.
int Db::write_with_field(const DbField& descriptor, const char* file_name) {
  if (!can_write()) return 0;
  const int added = db_field_bytes(descriptor);
  // Both limits keep the written header's 16-bit sizes from being cut off; at most 2046
  // descriptors fit.
  if (n_fields + 1 > kMaxFields || header.record_length + added > 0xFFFF) return 0;
  auto* all = static_cast<DbField*>(Mem::alloc(sizeof(DbField) * static_cast<size_t>(n_fields + 1), DB_TAG, __LINE__));
  std::memcpy(all, fields, sizeof(DbField) * static_cast<size_t>(n_fields));
  all[n_fields] = descriptor;
  Output out{all, n_fields + 1};
  out.pad = added;
  int result = write_table(file_name, out);
  Mem::del(all, DB_TAG, __LINE__);
  return result;
}

int Db::add_field(const char* field_name, char type, int length, const char* file_name) {
  if (!can_write()) return 0;
  // A numeric length is one byte (the next holds the decimals); other types keep all 16 bits,
  // as field_length reads them back.
  if (!field_name || length < 1 || length > (type == 'N' ? 0xFF : 0xFFFF)) return 0;
  DbField descriptor;
  std::memset(&descriptor, 0, sizeof descriptor);
  std::strncpy(descriptor.name, field_name, sizeof descriptor.name - 1);  // stays terminated
  descriptor.type = type;
  // The flag is counted in both values, so the old record length is the offset of the first byte
  // behind the record.
  descriptor.position = header.record_length;
  // A 'C' field of 300 stores 44 here and 1 in the decimals byte. For 'N' the decimals stay 0 from
  // the memset.
  descriptor.length = static_cast<uint8_t>(length);
  if (type != 'N') descriptor.decimals = static_cast<uint8_t>(length >> 8);
  return write_with_field(descriptor, file_name);
}

int Db::write_without_field(const char* field_name, const char* file_name) {
  if (!can_write()) return 0;
  const DbField* gone = find_field(field_name);
  if (!gone) return 0;
  const int length = db_field_bytes(*gone);
  const int64_t start = static_cast<int64_t>(gone->position) - 1;
  // A descriptor that does not lie within the record cannot be cut out of it.
  if (start < 0 || start + length > data_length()) return 0;
  auto* kept = static_cast<DbField*>(Mem::alloc(sizeof(DbField) * static_cast<size_t>(n_fields), DB_TAG, __LINE__));
  int n = 0;
  for (int i = 0; i < n_fields; ++i) {
    // Compares addresses, not names, so another field with the same name is kept.
    if (&fields[i] == gone) continue;
    kept[n] = fields[i];
    // Fields behind the removed one move up, so the written table addresses them right.
    if (kept[n].position > gone->position) kept[n].position -= static_cast<uint32_t>(length);
    ++n;
  }
  Output out{kept, n};
  out.cut_at = static_cast<int>(start);
  out.cut_length = length;
  int result = write_table(file_name, out);
  Mem::del(kept, DB_TAG, __LINE__);
  return result;
}
