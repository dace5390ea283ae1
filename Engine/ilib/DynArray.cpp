/*
 * Keeps byte-copied records in one block resized in growth steps, with count marking the live part
 * and a 1-based cursor that searches and insertions move. Adding a record makes room through
 * grow_to, which relies on set_capacity, and then copies through put. Ordered insertion finds its
 * place by binary search, so it needs elements that are already in that order. Reading from a file
 * has two stages: read_image checks and loads a fresh block, and take_image swaps it in. A file
 * list is the same array holding FileListEntry records.
 */
#include "Engine/ilib/DynArray.h"

#include "Engine/ilib/File.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char DYNARRAY_TAG[] = "Engine\\ilib\\dynarr";

namespace {

// Fields may sit at any byte offset within a record, so they are copied out instead of read
// through a typed pointer that could be misaligned.
template <class T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Order of two sort keys of the given type; texts compare as unsigned bytes.
int compare_keys(const unsigned char* a, const unsigned char* b, int type, int room) {
  switch (type) {
    case DYNARRAY_KEY_INT: {
      int32_t x = load<int32_t>(a), y = load<int32_t>(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case DYNARRAY_KEY_SHORT: {
      int16_t x = load<int16_t>(a), y = load<int16_t>(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case DYNARRAY_KEY_CHAR: {
      signed char x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case DYNARRAY_KEY_TEXT_POINTER: {
      const char* x = load<const char*>(a);
      const char* y = load<const char*>(b);
      // Null text pointers sort as empty texts.
      return std::strcmp(x ? x : "", y ? y : "");
    }
    case DYNARRAY_KEY_TEXT:
      // The limit is the bytes left in the element, so a text that fills its field without a
      // terminator is not read past the end.
      return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b),
                          static_cast<size_t>(room));
  }
  return 0;
}

// Stands in for memcmp when the searched record is null, which means a record of zeros.
bool is_zero(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// Smallest number of bytes the key needs inside an element; an inline text needs at least one. An
// unknown type gives 0, which makes insert_by_key fall back to appending.
int key_size(int type) {
  switch (type) {
    case DYNARRAY_KEY_INT: return 4;
    case DYNARRAY_KEY_SHORT: return 2;
    case DYNARRAY_KEY_CHAR: return 1;
    case DYNARRAY_KEY_TEXT_POINTER: return static_cast<int>(sizeof(const char*));
    case DYNARRAY_KEY_TEXT: return 1;
  }
  return 0;
}

}  // namespace

int compare_file_names(const void* a, const void* b) {
  return _stricmp(static_cast<const FileListEntry*>(a)->name, static_cast<const FileListEntry*>(b)->name);
}

DynArray::DynArray(int size, int step, int initial_capacity)
    : capacity(0),
      growth(step < 1 ? 1 : step),
      cursor(0),
      count(0),
      elem_size(size < 0 ? 0 : size),
      key_offset(-1),
      key_type(0),
      data(nullptr) {
  if (initial_capacity > 0) set_capacity(initial_capacity);
}

DynArray::~DynArray() {
  if (data) Mem::del(data, DYNARRAY_TAG, __LINE__);
  data = nullptr;
}

// Reducing the capacity below count drops the elements at the end. The block may move, so pointers
// obtained earlier from element() must be fetched again.
void DynArray::set_capacity(int n) {
  if (n < 0) n = 0;
  data = static_cast<unsigned char*>(Mem::resize(data, static_cast<size_t>(n) * elem_size, DYNARRAY_TAG, __LINE__));
  capacity = n;
  // Elements beyond the block are gone.
  if (count > capacity) count = capacity;
  // Comes after count is clipped, so that the cursor is held to the reduced count.
  if (cursor > count) cursor = count;
}

// Adds one growth step if that is enough, else goes a step beyond the need: with capacity 10 and
// growth 4, needing 11 gives 14 and needing 20 gives 24.
void DynArray::grow_to(int needed) {
  if (needed > capacity) set_capacity(capacity + growth >= needed ? capacity + growth : needed + growth);
}

void DynArray::put(int pos, const void* record) {
  if (record)
    std::memmove(at(pos), record, static_cast<size_t>(elem_size));
  else
    std::memset(at(pos), 0, static_cast<size_t>(elem_size));
}

void DynArray::clear(int shrink) {
  count = 0;
  cursor = 0;
  // Sets the capacity to exactly one step, so a block smaller than that is enlarged to it.
  if (shrink && capacity != growth) set_capacity(growth);
}

void DynArray::append(const void* record) {
  grow_to(count + 1);
  ++count;
  cursor = count;
  put(cursor, record);
}

// Leaves the cursor on the first new element, not the last: with count 3 and n 2, elements 4 and 5
// are added and the cursor is 4.
void DynArray::append_zeroed(int n) {
  if (n <= 0) return;
  int first = count + 1;
  if (count + n > capacity) set_capacity(count + n + growth);
  count += n;
  cursor = first;
  std::memset(at(first), 0, static_cast<size_t>(n) * elem_size);
}

void DynArray::append_unique(const void* record) {
  for (int i = 1; i <= count; ++i) {
    // Whole records are compared, padding bytes included. A duplicate adds nothing and just moves
    // the cursor to the existing element.
    bool equal = record ? std::memcmp(at(i), record, static_cast<size_t>(elem_size)) == 0 : is_zero(at(i), elem_size);
    if (equal) {
      cursor = i;
      return;
    }
  }
  append(record);
}

void DynArray::insert_before_cursor(const void* record) {
  if (count == 0) {
    append(record);
    return;
  }
  // No current element inserts at the front; one past the end appends.
  if (cursor < 1) cursor = 1;
  if (cursor > count + 1) cursor = count + 1;
  grow_to(count + 1);
  // Opens a gap at the cursor; with count 5 and cursor 3, elements 3 to 5 move to 4 to 6. Room for
  // the extra element must exist before this move.
  std::memmove(at(cursor + 1), at(cursor), static_cast<size_t>(count - cursor + 1) * elem_size);
  ++count;
  put(cursor, record);
}

void DynArray::insert(int pos, const void* record) {
  if (count == 0 || pos > count) {
    append(record);
    return;
  }
  cursor = pos < 1 ? 1 : pos;
  insert_before_cursor(record);
}

// Position 0 is ignored, unlike a negative one. The cursor keeps its number, so after removing the
// current element it stands on the one that followed, or on the new last element.
void DynArray::remove(int pos) {
  if (pos < 0) pos = cursor;
  if (pos < 1 || pos > count) return;
  std::memmove(at(pos), at(pos + 1), static_cast<size_t>(count - pos) * elem_size);
  --count;
  if (cursor > count) cursor = count;
  // Gives back one step only when more than two are spare, so alternating appends and removals do
  // not resize each time. With capacity 20 and growth 4, dropping to 11 elements shrinks the block
  // to 16.
  if (count < capacity - 2 * growth) set_capacity(capacity - growth);
}

void DynArray::update(const void* record, int pos) {
  if (pos < 0) pos = cursor;
  if (pos < 1 || pos > count) return;
  put(pos, record);
}

void DynArray::get_current(void* out) const {
  if (!out || cursor < 1 || cursor > count) return;
  std::memcpy(out, at(cursor), static_cast<size_t>(elem_size));
}

int DynArray::find_bytes(const void* record) {
  for (cursor = 1; cursor <= count; ++cursor) {
    bool equal =
        record ? std::memcmp(at(cursor), record, static_cast<size_t>(elem_size)) == 0 : is_zero(at(cursor), elem_size);
    if (equal) return cursor;
  }
  return 0;
}

bool DynArray::match_field(const void* value, int offset, char type) const {
  if (cursor < 1 || cursor > count || offset < 0) return false;
  const unsigned char* field = at(cursor) + offset;
  // An offset past the element makes this zero or negative, and each case below then refuses the
  // match.
  int room = elem_size - offset;
  switch (type) {
    case 'C': {
      if (room < 1 || !value) return false;
      const char* text = reinterpret_cast<const char*>(field);
      if (text == value) return true;
      // A text without a terminator inside the element does not match, since comparing it could
      // read into the next record.
      if (!memchr(text, 0, static_cast<size_t>(room))) return false;
      return Util::word_equal(text, static_cast<const char*>(value)) != 0;
    }
    case 'P': {
      if (room < static_cast<int>(sizeof(const char*))) return false;
      const char* text = load<const char*>(field);
      // Also makes a null field match a null value.
      if (text == value) return true;
      return text && value && Util::word_equal(text, static_cast<const char*>(value)) != 0;
    }
    case 'c': return room >= 1 && value && *reinterpret_cast<const char*>(field) == *static_cast<const char*>(value);
    case 'd':
      return room >= 8 && value && load<double>(field) == load<double>(static_cast<const unsigned char*>(value));
    case 'i':
      return room >= 4 && value && load<int32_t>(field) == load<int32_t>(static_cast<const unsigned char*>(value));
  }
  return false;
}

int DynArray::find_field(const void* value, int offset, char type, int keep) {
  int earlier = cursor;
  // match_field tests the element under the cursor, so the cursor itself is the loop variable. A
  // miss leaves it at count + 1 even with keep set.
  for (cursor = 1; cursor <= count; ++cursor) {
    if (match_field(value, offset, type)) {
      int hit = cursor;
      if (keep) cursor = earlier;
      return hit;
    }
  }
  return 0;
}

void DynArray::clear_freeing(const int* offsets) {
  int n = offsets ? offsets[0] : 0;
  for (int i = 1; i <= count; ++i) {
    for (int j = 1; j <= n; ++j) {
      int offset = offsets[j];
      // Skips an offset where a whole pointer would not fit in the element. The offsets must be
      // distinct and no block may be shared between elements, or it would be given back twice.
      if (offset < 0 || offset + static_cast<int>(sizeof(void*)) > elem_size) continue;
      void* block = load<void*>(at(i) + offset);
      if (block) Mem::del(block, DYNARRAY_TAG, __LINE__);
    }
  }
  count = 0;
  cursor = 0;
  set_capacity(growth);
}

// qsort does not promise to keep equal elements in order, and the cursor keeps its number, so it
// may stand on another record afterwards.
void DynArray::sort(Compare compare) {
  if (count > 1 && compare) std::qsort(data, static_cast<size_t>(count), static_cast<size_t>(elem_size), compare);
}

// Existing elements are not reordered, so the key should be set before insert_by_key starts
// filling the array.
void DynArray::set_sort_key(int offset, int type) {
  key_offset = offset;
  key_type = type;
}

int DynArray::insert_by_key(const void* record) {
  int size = key_size(key_type);
  // Without a record or a usable key there is nothing to order by, so the record goes to the end.
  if (!record || key_offset < 0 || size == 0 || key_offset + size > elem_size) {
    append(record);
    return cursor;
  }
  const unsigned char* key = static_cast<const unsigned char*>(record) + key_offset;
  int room = elem_size - key_offset;
  // The first element whose key is above the record's: equal keys keep their order of arrival.
  int lo = 1, hi = count + 1;
  // Elements before lo are not above the key, and those from hi on are above it. Inserting 5 into
  // 2, 5, 5, 9 moves lo to 4, then hi to 4, so it lands at position 4, after its equals.
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (compare_keys(key, at(mid) + key_offset, key_type, room) >= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  insert(lo, record);
  return cursor;
}

// Tests both ends first, so the search starts with the record strictly between elements lo and hi.
// Inserting 25 into 10, 20, 30, 40 ends with lo 2 and hi 3 and returns 3. When an equal element is
// found, the cursor is left on it.
int DynArray::insert_ordered(const void* record, Compare compare) {
  if (count == 0) {
    append(record);
    return cursor;
  }
  cursor = 1;
  int c = compare(record, at(1));
  if (c == 0) return 0;
  if (c < 0) {
    insert_before_cursor(record);
    return 1;
  }
  cursor = count;
  c = compare(record, at(count));
  if (c == 0) return 0;
  if (c > 0) {
    append(record);
    return cursor;
  }
  int lo = 1, hi = count;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    cursor = mid;
    c = compare(record, at(mid));
    if (c < 0)
      hi = mid;
    else if (c > 0)
      lo = mid;
    else
      return 0;
  }
  cursor = hi;
  insert_before_cursor(record);
  return hi;
}

// --- File image ---------------------------------------------------------------------------------

void DynArray::write_header(unsigned char out[DYNARRAY_HEADER_BYTES]) const {
  // read_image and take_image pick these values out by index, so the order must stay the same in
  // all three.
  const int32_t values[7] = {capacity, growth, cursor, count, elem_size, key_offset, key_type};
  for (int i = 0; i < 7; ++i) put_le32(out + 4 * i, static_cast<uint32_t>(values[i]));
  // Where the block stood in memory: meaningless in a file, so always zero.
  put_le32(out + 28, 0);
}

bool DynArray::write(File& file) const {
  unsigned char header[DYNARRAY_HEADER_BYTES];
  write_header(header);
  if (!file.write(header, DYNARRAY_HEADER_BYTES)) return false;
  // Spare capacity is not written; the header still records it, so a reader allocates the same
  // room.
  if (count >= 1 && !file.write(data, count * elem_size)) return false;
  return true;
}

bool DynArray::read_image(File& file, unsigned char** block, int h[7]) {
  unsigned char header[DYNARRAY_HEADER_BYTES];
  if (!file.read(header, DYNARRAY_HEADER_BYTES)) return false;
  for (int i = 0; i < 7; ++i) h[i] = le_i32(header + 4 * i);
  int cap = h[0], step = h[1], n = h[3], size = h[4], key = h[5];
  if (size != elem_size || size <= 0 || step < 1 || n < 0 || cap < n) return false;
  if (key < -1 || key >= size) return false;
  // The product is formed in 64 bits so that large header values cannot overflow before the limit
  // is checked.
  if (static_cast<int64_t>(cap) * size > INT32_MAX) return false;
  int64_t left = static_cast<int64_t>(file.size()) - file.tell();
  // Checked before allocating, so a header that claims more elements than the file still holds
  // fails early.
  if (static_cast<int64_t>(n) * size > left) return false;
  *block = cap > 0
               ? static_cast<unsigned char*>(Mem::alloc_zeroed(static_cast<size_t>(cap) * size, DYNARRAY_TAG, __LINE__))
               : nullptr;
  if (n >= 1 && !file.read(*block, n * size)) {
    if (*block) Mem::del(*block, DYNARRAY_TAG, __LINE__);
    *block = nullptr;
    return false;
  }
  return true;
}

// The array owns the block from here on. The element size is not copied, because read_image
// accepts only a matching one, and the stored cursor is replaced by the first element, or 0 when
// empty.
void DynArray::take_image(unsigned char* block, const int header[7]) {
  if (data) Mem::del(data, DYNARRAY_TAG, __LINE__);
  data = block;
  capacity = header[0];
  growth = header[1];
  count = header[3];
  key_offset = header[5];
  key_type = header[6];
  cursor = count > 0 ? 1 : 0;
}

bool DynArray::read(File& file) {
  unsigned char* block = nullptr;
  int h[7];
  // The old block is still in place at this point; it is released only once the new one has been
  // read completely.
  if (!read_image(file, &block, h)) return false;
  take_image(block, h);
  return true;
}

// --- File lists ---------------------------------------------------------------------------------

void DynArray::init_file_list() {
  if (data) Mem::del(data, DYNARRAY_TAG, __LINE__);
  data = nullptr;
  capacity = 0;
  growth = 20;
  cursor = 0;
  count = 0;
  elem_size = static_cast<int>(sizeof(FileListEntry));
  key_offset = -1;
  key_type = 0;
}

int DynArray::list_files(const char* pattern, int sort_by_name) {
  // An array that already has this element size keeps its entries, so repeated calls accumulate,
  // and the sort and the returned count cover the earlier entries too.
  if (elem_size != static_cast<int>(sizeof(FileListEntry))) init_file_list();
  WIN32_FIND_DATAA found;
  HANDLE search = pattern && *pattern ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // In a do-while loop, continue jumps to the condition, so the search still advances past a
      // folder.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      FileListEntry entry;
      // Clears the bytes after the name's terminator, so that whole-record comparisons such as
      // find_bytes do not depend on leftover stack contents.
      std::memset(&entry, 0, sizeof entry);
      std::snprintf(entry.name, sizeof entry.name, "%s", found.cFileName);
      entry.size = found.nFileSizeLow;
      entry.write_time_low = found.ftLastWriteTime.dwLowDateTime;
      entry.write_time_high = found.ftLastWriteTime.dwHighDateTime;
      append(&entry);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  if (sort_by_name) sort(&compare_file_names);
  return count;
}
