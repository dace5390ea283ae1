// The engine's array of fixed-size records in one `Mem` block. Records are copied byte-wise,
// without constructors or destructors, so they must not point into themselves. Positions are
// 1-based; most operations move the cursor to the element they touched. Positions out of range
// are ignored or clamped as each operation says.
#pragma once

#include <cstddef>
#include <cstdint>

class File;

// Sort key types of set_sort_key.
enum {
  DYNARRAY_KEY_INT = 1,
  DYNARRAY_KEY_SHORT = 2,
  DYNARRAY_KEY_CHAR = 3,
  DYNARRAY_KEY_TEXT_POINTER = 4,
  DYNARRAY_KEY_TEXT = 5,
};

// Bytes of the file image's header: eight 32-bit values.
constexpr int DYNARRAY_HEADER_BYTES = 32;

// One entry of a file list.
#pragma pack(push, 1)
struct FileListEntry {
  char name[261];  // without its folder
  uint32_t size;   // low 32 bits
  uint32_t write_time_low;
  uint32_t write_time_high;
};
#pragma pack(pop)
static_assert(sizeof(FileListEntry) == 273, "file list entries are 273 bytes");

// Orders file list entries by name, ignoring case.
int compare_file_names(const void* a, const void* b);

class DynArray {
public:
  typedef int (*Compare)(const void* a, const void* b);

  int capacity;  // elements the block holds
  int growth;    // growth step in elements, at least 1
  int cursor;    // 1-based current element, 0 = none
  int count;
  int elem_size;        // bytes per element
  int key_offset;       // byte offset of the sort key, -1 = none
  int key_type;         // DYNARRAY_KEY_*
  unsigned char* data;  // null while capacity is 0

  DynArray(int elem_size, int growth, int initial_capacity);
  ~DynArray();
  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;

  // Element `pos` (1-based), null outside 1 .. count.
  void* element(int pos) const {
    return pos >= 1 && pos <= count ? data + static_cast<size_t>(pos - 1) * elem_size : nullptr;
  }

  // Resizes the block to n elements (0 frees it); count is not touched.
  void set_capacity(int n);
  // count and cursor 0; with `shrink` the block goes back to one growth step.
  void clear(int shrink);
  // Records are elem_size bytes; a null record stands for zeros.
  void append(const void* record);
  void append_zeroed(int n);
  void append_unique(const void* record);
  void insert_before_cursor(const void* record);
  void insert(int pos, const void* record);
  // Negative pos: the cursor.
  void remove(int pos);
  void update(const void* record, int pos);
  void get_current(void* out) const;

  // Searches walk the cursor from 1: a hit leaves it there, a miss at count + 1.
  int find_bytes(const void* record);
  // Type 'C' text in the element, 'P' pointer to text, 'c' char, 'd' double, 'i' int; `value`
  // points to the value (to the text for 'C' and 'P'). With `keep`, a hit restores the cursor.
  int find_field(const void* value, int offset, char type, int keep);
  bool match_field(const void* value, int offset, char type) const;

  // The offset list is a count n followed by n byte offsets of block pointers in each element,
  // given back through Mem before the array empties.
  void clear_freeing(const int* offsets);

  void sort(Compare compare);
  void set_sort_key(int offset, int type);
  // Inserts after the elements whose key is not above the record's; the new position.
  int insert_by_key(const void* record);
  // compare(record, element). 0 when an equal element exists; else the new position.
  int insert_ordered(const void* record, Compare compare);

  // The header (capacity, growth, cursor, count, element size, key offset, key type, a zero
  // word where the block address stood) and the elements. A read that fails or finds a header
  // that does not fit this array returns false and changes nothing.
  bool write(File& file) const;
  bool read(File& file);

  // Makes this array an empty list of FileListEntry records, growth 20.
  void init_file_list();
  // Appends one entry per file matching the pattern (folders are left out), in the order of
  // the platform's search, or by name ignoring case with `sort`; returns count.
  int list_files(const char* pattern, int sort);

protected:
  void grow_to(int needed);
  unsigned char* at(int pos) const { return data + static_cast<size_t>(pos - 1) * elem_size; }
  void put(int pos, const void* record);
  void write_header(unsigned char out[DYNARRAY_HEADER_BYTES]) const;
  // Reads and checks a header and the elements into a new block; false when unfit.
  bool read_image(File& file, unsigned char** block, int header[7]);
  // Replaces the elements with a block read by read_image and the header read with it.
  void take_image(unsigned char* block, const int header[7]);
};

// Source tag of the array blocks.
extern const char DYNARRAY_TAG[];
