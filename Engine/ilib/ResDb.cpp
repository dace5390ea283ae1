/*
 * Fetches items from a data file by raw byte offset or by an offset held in a table record. An
 * open call settles which buffer is used, and close relies on that same mode to decide what to
 * free. Record lookups turn the field into an offset through item_offset, and read_at then checks
 * it against the file size before any item byte is read. Outside whole-file mode, the next read
 * may overwrite or move the item returned before.
 */
#include "Engine/ilib/ResDb.h"

#include "Engine/ilib/Db.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ar3d/Sysar.h"
#include "Platform/win32/LittleEndian.h"

#include <cstring>

const char RESDB_TAG[] = "Engine\\ilib\\resdb";

namespace {

bool all_blanks(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != ' ') return false;
  return true;
}

}  // namespace

ResDb::~ResDb() { close(); }

int ResDb::open_keyed(const char* file_name, Db* keys, int position, int share) {
  close();
  if (!File::open(file_name, 1, 0)) return 0;
  file_bytes_ = static_cast<uint32_t>(File::size());
  table = keys;
  field_position = position;
  shared = share;
  // A null data makes read_at allocate its own buffer on first use.
  data = share ? sys.read_buffer : nullptr;
  read_all = 0;
  opened = 1;
  return 1;
}

int ResDb::open(const char* file_name, int all, int share) {
  close();
  table = nullptr;
  field_position = 0;
  if (!File::open(file_name, 1, 0)) return 0;
  file_bytes_ = static_cast<uint32_t>(File::size());
  read_all = static_cast<unsigned char>(all != 0);
  if (read_all) {
    shared = 0;
    item_size = file_bytes_;
    data = static_cast<unsigned char*>(Mem::alloc(file_bytes_, RESDB_TAG, __LINE__));
    bool ok = File::read(data, static_cast<int>(file_bytes_)) != 0;
    File::close();
    if (!ok) {
      // opened is still 0 here, so close() would return early and leave this block allocated.
      Mem::del(data, RESDB_TAG, __LINE__);
      data = nullptr;
      return 0;
    }
  } else {
    shared = share;
    data = share ? sys.read_buffer : nullptr;
  }
  opened = 1;
  return 1;
}

void ResDb::close() {
  if (!opened) return;
  // The shared buffer is Sys's; ownership follows from the mode.
  if (data && (read_all || !shared)) Mem::del(data, RESDB_TAG, __LINE__);
  data = nullptr;
  capacity_ = 0;
  // A file read whole was already closed by open().
  if (!read_all) File::close();
  opened = 0;
}

// The offset stored in a table record. `blanks` bytes of blanks mean no item; only bytes within
// the record count.
bool ResDb::item_offset(const unsigned char* record, int blanks, uint32_t* offset) {
  const int length = table->data_length();
  // Compared by what is left of the record, so that no position can overflow the sum.
  if (!record || field_position < 0 || length < 4 || field_position > length - 4) return false;
  // Near the end of the record the blank test shrinks: with length 10 and position 6, a request
  // for 8 blanks checks 4.
  if (blanks > length - field_position) blanks = length - field_position;
  if (all_blanks(record + field_position, blanks)) return false;
  *offset = le32(record + field_position);
  return true;
}

unsigned char* ResDb::read_record(int n) {
  if (!opened || !table) return nullptr;
  uint32_t offset;
  if (!item_offset(table->get_record(n), 4, &offset)) return nullptr;
  return read_at(offset);
}

File* ResDb::seek_current() {
  if (!opened || !table || read_all) return nullptr;
  uint32_t offset;
  if (!item_offset(table->get_record(0), 8, &offset)) return nullptr;
  if (offset > file_bytes_ || file_bytes_ - offset < 4) return nullptr;
  if (File::seek(static_cast<int>(offset + 4), 0) < 0) return nullptr;
  return this;
}

unsigned char* ResDb::read_at(uint32_t offset) {
  if (!opened) return nullptr;
  // The size and the bytes it announces must lie within the file.
  if (offset > file_bytes_ || file_bytes_ - offset < 4) return nullptr;
  // Cannot wrap, as the check above left at least 4 bytes after the offset: a 100-byte file and
  // offset 90 give room for 6.
  const uint32_t room = file_bytes_ - offset - 4;
  if (read_all) {
    if (le32(data + offset) > room) return nullptr;
    return data + offset + 4;
  }
  unsigned char head[4];
  if (File::seek(static_cast<int>(offset), 0) < 0 || !File::read(head, 4)) return nullptr;
  const uint32_t bytes = le32(head);
  if (bytes > room) return nullptr;
  if (shared) {
    if (!sys.read_buffer) return nullptr;
    if (bytes > static_cast<uint32_t>(SYS_READ_BUFFER_SIZE)) {
      ErrorHandler::message_box("Item at %u of %s is larger than the shared read buffer.", offset, name);
      return nullptr;
    }
    data = sys.read_buffer;
  } else if (!data || capacity_ < bytes) {
    // The own buffer grows to exactly the size needed and never shrinks before close, so an
    // address from an earlier read may be stale after this.
    data = static_cast<unsigned char*>(data ? Mem::resize(data, bytes, RESDB_TAG, __LINE__)
                                            : Mem::alloc(bytes, RESDB_TAG, __LINE__));
    capacity_ = bytes;
  }
  item_size = bytes;
  return File::read(data, static_cast<int>(bytes)) ? data : nullptr;
}
