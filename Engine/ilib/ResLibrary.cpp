/*
 * Serves named or numbered items from a library file whose index is loaded and checked once, at
 * init. Neighbouring index offsets give each item's size, so the index stays in file order and a
 * separate sorted copy maps names to item numbers. Calls by name go through find and then the
 * numbered form. The numbered read picks its source and destination from the mode set at init and
 * from the target that read_into sets for one call.
 */
#include "Engine/ilib/ResLibrary.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ar3d/Sysar.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdlib>
#include <cstring>

// The sort and the binary search both depend on this one order. Bytes count as unsigned, so 0xE9
// sorts after 'z', and a prefix comes first: "ab" against "abc" compares 0 with 'c' and gives -1.
int res_compare_names(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return *x < *y ? -1 : *x > *y ? 1 : 0;
}

int ResLibrary::compare_names(const void* a, const void* b) {
  return res_compare_names(static_cast<const ResIndexEntry*>(a)->name, static_cast<const ResIndexEntry*>(b)->name);
}

ResLibrary::ResLibrary(int count_bytes, int name_bytes, const char* tag)
    : count_bytes_(count_bytes), name_bytes_(name_bytes), tag_(tag) {}

ResLibrary::~ResLibrary() { deinit(); }

void ResLibrary::refuse(const char* why) { ErrorHandler::message_box("Library file %s is damaged: %s.", name, why); }

// Reads and checks the count and the index. Nothing is read unless the file holds it, so a
// truncated or damaged index never makes the reader pass the end of the file.
bool ResLibrary::load_index(uint32_t file_bytes) {
  if (file_bytes < static_cast<uint32_t>(count_bytes_)) {
    refuse("no item count");
    return false;
  }
  unsigned char head[4] = {};
  if (!File::read(head, count_bytes_)) return false;
  int64_t items;
  if (count_bytes_ == 4) {
    items = le32(head);
  } else {
    items = le_i16(head);
    if (items < 0) {
      refuse("negative item count");
      return false;
    }
  }
  const int record_bytes = name_bytes_ + 4;
  // Computed in 64 bits, so a huge count from a damaged file cannot wrap past the check below. The
  // extra record is the end marker: 3 items with a 2-byte count and 9-byte names need 2 + 13 * 4 =
  // 54 bytes.
  const int64_t header_bytes = count_bytes_ + record_bytes * (items + 1);
  if (header_bytes > file_bytes || items >= INT32_MAX) {
    refuse("index truncated");
    return false;
  }
  const size_t raw_bytes = static_cast<size_t>(header_bytes - count_bytes_);
  auto* raw = static_cast<unsigned char*>(Mem::alloc(raw_bytes, tag_, __LINE__));
  if (!File::read(raw, static_cast<int>(raw_bytes))) {
    Mem::del(raw, tag_, __LINE__);
    return false;
  }
  // Zeroed so that a 9-byte name leaves the rest of its 34-byte field zero.
  index = static_cast<ResIndexEntry*>(
      Mem::alloc_zeroed(sizeof(ResIndexEntry) * static_cast<size_t>(items + 1), tag_, __LINE__));
  const char* problem = nullptr;
  // Runs up to and including items, since the end marker needs the same checks. Offsets that never
  // fall keep the later size subtractions from wrapping.
  for (int64_t i = 0; i <= items && !problem; ++i) {
    const unsigned char* record = raw + i * record_bytes;
    if (!std::memchr(record, 0, static_cast<size_t>(name_bytes_))) {
      problem = "item name without terminator";
      break;
    }
    ResIndexEntry& entry = index[i];
    std::memcpy(entry.name, record, static_cast<size_t>(name_bytes_));
    entry.offset = le32(record + name_bytes_);
    // Items lie in index order between the index and the end of the file.
    if (i == 0 ? entry.offset < header_bytes : entry.offset < index[i - 1].offset)
      problem = "bad item offset";
    else if (entry.offset > file_bytes)
      problem = "item beyond the end of the file";
  }
  Mem::del(raw, tag_, __LINE__);
  if (problem) {
    refuse(problem);
    // Freed here because deinit does nothing while opened is 0.
    Mem::del(index, tag_, __LINE__);
    index = nullptr;
    return false;
  }
  count = static_cast<int>(items);
  return true;
}

int ResLibrary::init(const char* file_name, int all, int share) {
  deinit();
  if (!File::open(file_name, 1, 0)) return 0;
  read_all = static_cast<unsigned char>(all != 0);
  shared = static_cast<unsigned char>(share != 0);
  data = nullptr;
  data_capacity = 0;
  target = nullptr;
  target_capacity = 0;
  target_skip = 0;
  last_read = -1;
  count = 0;
  if (!load_index(static_cast<uint32_t>(File::size()))) {
    count = 0;
    File::close();
    return 0;
  }
  sort_index();
  if (read_all) {
    // The end marker's offset minus the first item's is the size of the data area. The block
    // starts at index[0].offset, so later reads subtract that base.
    const uint32_t bytes = index[count].offset - index[0].offset;
    data = static_cast<unsigned char*>(Mem::alloc(bytes, tag_, __LINE__));
    bool ok = File::seek(static_cast<int>(index[0].offset), 0) >= 0 && File::read(data, static_cast<int>(bytes));
    File::close();
    if (!ok) {
      opened = 1;  // so that deinit gives everything back
      deinit();
      return 0;
    }
  } else if (shared) {
    data = sys.read_buffer;
  }
  opened = 1;
  return 1;
}

void ResLibrary::deinit() {
  if (!opened) return;
  if (sorted) Mem::del(sorted, tag_, __LINE__);
  if (index) Mem::del(index, tag_, __LINE__);
  sorted = nullptr;
  index = nullptr;
  // The shared buffer is Sys's; whether data is ours follows from the mode, so a library that
  // outlives Sys at exit still gives back only its own block.
  if (data && (read_all || !shared)) Mem::del(data, tag_, __LINE__);
  data = nullptr;
  data_capacity = 0;
  // A library read whole had its file closed during init.
  if (!read_all) File::close();
  count = 0;
  last_read = -1;
  opened = 0;
}

void ResLibrary::sort_index() {
  sorted = static_cast<ResIndexEntry*>(
      Mem::alloc_zeroed(sizeof(ResIndexEntry) * static_cast<size_t>(count), tag_, __LINE__));
  for (int i = 0; i < count; ++i) {
    sorted[i] = index[i];
    sorted[i].offset = static_cast<uint32_t>(i);
  }
  if (count > 1) std::qsort(sorted, static_cast<size_t>(count), sizeof(ResIndexEntry), &ResLibrary::compare_names);
}

int ResLibrary::find(const char* wanted) const {
  if (!opened || count == 0 || !wanted) return 0;
  int lo = 0, hi = count - 1;
  // mid falls strictly between lo and hi, so the first and last names are compared only after the
  // loop. With A, C, E and E wanted, mid 1 moves lo to 1, the loop ends, and hi at 2 matches.
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (res_compare_names(sorted[mid].name, wanted) <= 0)
      lo = mid;
    else
      hi = mid;
  }
  // Adding 1 turns the 0-based index position into an item number and keeps 0 free for an absent
  // name.
  if (res_compare_names(sorted[lo].name, wanted) == 0) return static_cast<int>(sorted[lo].offset) + 1;
  if (res_compare_names(sorted[hi].name, wanted) == 0) return static_cast<int>(sorted[hi].offset) + 1;
  return 0;
}

unsigned char* ResLibrary::read_to_target(uint32_t offset, uint32_t len) {
  uint32_t skip = target_skip > 0 ? static_cast<uint32_t>(target_skip) : 0;
  // Only what remains after the skip has to fit: a 100-byte item with skip 20 needs a capacity of
  // 80. Testing skip first keeps the unsigned subtraction from wrapping; a negative skip counts as
  // 0.
  if (skip > len || len - skip > target_capacity) return nullptr;
  len -= skip;
  offset += skip;
  if (read_all) {
    std::memcpy(target, data + (offset - index[0].offset), len);
    return target;
  }
  if (File::seek(static_cast<int>(offset), 0) < 0) return nullptr;
  return File::read(target, static_cast<int>(len)) ? target : nullptr;
}

unsigned char* ResLibrary::read(int number) {
  if (!opened || number < 1 || number > count) return nullptr;
  const int i = number - 1;
  const uint32_t offset = index[i].offset;
  const uint32_t len = index[i + 1].offset - offset;
  // A read-all library copies into a target too, so that read_into always fills the caller's
  // buffer when it reports success.
  if (target) return read_to_target(offset, len);
  if (read_all) return data + (offset - index[0].offset);
  // Only the own buffer can answer a repeated read; the shared one may have been overwritten by
  // another reader since.
  if (!shared && i == last_read) return data;
  if (shared) {
    if (!sys.read_buffer) return nullptr;
    if (len > static_cast<uint32_t>(SYS_READ_BUFFER_SIZE)) {
      ErrorHandler::message_box("Item %s of library %s is larger than the shared read buffer.", index[i].name, name);
      return nullptr;
    }
    data = sys.read_buffer;
    if (File::seek(static_cast<int>(offset), 0) < 0) return nullptr;
    return File::read(data, static_cast<int>(len)) ? data : nullptr;
  }
  if (!data || data_capacity < len) {
    data = static_cast<unsigned char*>(data ? Mem::resize(data, len, tag_, __LINE__) : Mem::alloc(len, tag_, __LINE__));
    data_capacity = len;
  }
  // Dropped before the read, so that a failure partway is not taken for a held item on the next
  // call; it is set again only after success.
  last_read = -1;
  if (File::seek(static_cast<int>(offset), 0) < 0) return nullptr;
  if (!File::read(data, static_cast<int>(len))) return nullptr;
  last_read = i;
  return data;
}

unsigned char* ResLibrary::read(const char* wanted) {
  int number = find(wanted);
  return number ? read(number) : nullptr;
}

int ResLibrary::read_into(const char* wanted, void* buffer, uint32_t capacity, int skip) {
  int number = find(wanted);
  if (!number || !buffer) return 0;
  set_target(buffer, capacity, skip);
  unsigned char* got = read(number);
  // Without this, a later plain read would still write into the caller's buffer.
  clear_target();
  return got ? 1 : 0;
}

uint32_t ResLibrary::size(int number) const {
  if (!opened || number < 1 || number > count) return 0;
  // number is 1-based, so index[number] is the record after the item's own; for the last item that
  // is the end marker.
  return index[number].offset - index[number - 1].offset;
}

uint32_t ResLibrary::size(const char* wanted) const {
  int number = find(wanted);
  return number ? size(number) : 0;
}

File* ResLibrary::seek(int number, uint32_t* out_size) {
  if (!opened || read_all || number < 1 || number > count) return nullptr;
  if (File::seek(static_cast<int>(index[number - 1].offset), 0) < 0) return nullptr;
  // Written only once the seek has succeeded, so a failed call leaves the caller's value alone.
  if (out_size) *out_size = size(number);
  return this;
}

File* ResLibrary::seek(const char* wanted, uint32_t* out_size) {
  int number = find(wanted);
  return number ? seek(number, out_size) : nullptr;
}

const char* ResLibrary::entry_name(int number) const {
  if (!opened || number < 1 || number > count) return nullptr;
  return index[number - 1].name;
}

void ResLibrary::set_target(void* buffer, uint32_t capacity, int skip) {
  target = static_cast<unsigned char*>(buffer);
  target_capacity = capacity;
  target_skip = skip;
}

// target_skip may keep its old value, as it is used only while a target is set.
void ResLibrary::clear_target() {
  target = nullptr;
  target_capacity = 0;
}
