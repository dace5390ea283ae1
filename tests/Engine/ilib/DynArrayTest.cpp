/*
 * Tests a growable array of fixed-size records: how its capacity and cursor move, how it searches
 * and sorts, and how it is written to and read from files. Elements count from 1, and a cursor
 * marks the current one; additions, hits and removals move it, so most tests check it beside the
 * contents. File images begin with eight little-endian words that a read must validate before it
 * replaces anything. Where memory is at stake, Mem::count is compared before and after. The last
 * tests fill the array with directory entries and order them without regard to case.
 */
#include "Engine/ilib/DynArray.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileTestSupport.h"
#include "Engine/ilib/Mem.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

std::vector<int> ints(const DynArray& a) {
  std::vector<int> out;
  for (int i = 1; i <= a.count; ++i) out.push_back(*static_cast<int*>(a.element(i)));
  return out;
}

void append_ints(DynArray& a, std::initializer_list<int> values) {
  for (int v : values) a.append(&v);
}

// Compares rather than subtracts, since a difference of two ints can overflow and reverse the
// order.
int compare_ints(const void* x, const void* y) {
  int a = *static_cast<const int*>(x), b = *static_cast<const int*>(y);
  return a < b ? -1 : a > b ? 1 : 0;
}

TEST(DynArray, AppendGrowsByOneStep) {
  DynArray a(sizeof(int), 4, 0);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.key_offset, -1);
  int v = 7;
  a.append(&v);
  // No block exists until the first append, which allocates one whole growth step of 4; the fifth
  // element takes the capacity to 8.
  EXPECT_EQ(a.capacity, 4);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.cursor, 1);
  append_ints(a, {8, 9, 10, 11});
  EXPECT_EQ(a.capacity, 8);
  EXPECT_EQ(a.cursor, 5);
  // A null source appends a zeroed element.
  a.append(nullptr);
  EXPECT_EQ(ints(a), (std::vector<int>{7, 8, 9, 10, 11, 0}));
  EXPECT_EQ(a.element(0), nullptr);
  EXPECT_EQ(a.element(7), nullptr);

  a.append_zeroed(5);  // 11 > 8: capacity count + growth
  EXPECT_EQ(a.count, 11);
  // The cursor stands on the first of the new elements, 6 + 1 = 7, not on the last.
  EXPECT_EQ(a.cursor, 7);
  EXPECT_EQ(a.capacity, 15);
  EXPECT_EQ(*static_cast<int*>(a.element(11)), 0);
  // Zero and negative counts change neither count nor cursor.
  a.append_zeroed(0);
  a.append_zeroed(-3);
  EXPECT_EQ(a.count, 11);
  EXPECT_EQ(a.cursor, 7);

  DynArray b(sizeof(int), 0, 3);  // a growth step below 1 is taken as 1
  EXPECT_EQ(b.growth, 1);
  EXPECT_EQ(b.capacity, 3);
  append_ints(b, {1, 2, 3, 4});
  EXPECT_EQ(b.capacity, 4);
}

TEST(DynArray, InsertRemoveAndCursor) {
  DynArray a(sizeof(int), 2, 0);
  int v = 5;
  a.insert_before_cursor(&v);  // empty: appends
  EXPECT_EQ(ints(a), (std::vector<int>{5}));
  v = 1;
  a.insert(1, &v);
  EXPECT_EQ(ints(a), (std::vector<int>{1, 5}));
  EXPECT_EQ(a.cursor, 1);
  v = 9;
  a.insert(3, &v);  // count + 1 appends
  EXPECT_EQ(ints(a), (std::vector<int>{1, 5, 9}));
  EXPECT_EQ(a.cursor, 3);
  v = 7;
  // The cursor is on 9 at position 3, so 7 takes position 3, 9 moves to 4 and the cursor ends on
  // the new element.
  a.insert_before_cursor(&v);
  EXPECT_EQ(ints(a), (std::vector<int>{1, 5, 7, 9}));
  EXPECT_EQ(a.cursor, 3);

  v = 70;
  // Index -1 means the current element; 0 does not, and is ignored like any other index out of
  // range.
  a.update(&v, -1);
  a.update(&v, 0);
  a.update(&v, 99);  // out of range: nothing
  EXPECT_EQ(ints(a), (std::vector<int>{1, 5, 70, 9}));
  int got = 0;
  a.get_current(&got);
  EXPECT_EQ(got, 70);
  a.get_current(nullptr);

  a.remove(4);  // the last: the cursor stays below count
  EXPECT_EQ(ints(a), (std::vector<int>{1, 5, 70}));
  a.cursor = 3;
  // Removes position 3 through the cursor. It was the last element, so the cursor drops to 2 to
  // stay on a valid one.
  a.remove(-1);
  EXPECT_EQ(ints(a), (std::vector<int>{1, 5}));
  EXPECT_EQ(a.cursor, 2);
  a.remove(0);
  a.remove(3);
  EXPECT_EQ(a.count, 2);

  // No current element: an insertion goes to the front rather than before the block.
  a.cursor = 0;
  v = -1;
  a.insert_before_cursor(&v);
  EXPECT_EQ(ints(a), (std::vector<int>{-1, 1, 5}));

  // The value -1 is already at position 1, so nothing is added and the cursor moves to the match.
  a.append_unique(&v);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.cursor, 1);
  v = 42;
  a.append_unique(&v);
  EXPECT_EQ(a.count, 4);
}

TEST(DynArray, RemovalShrinksOneStepAtATime) {
  DynArray a(sizeof(int), 2, 10);  // 5 steps
  append_ints(a, {1, 2, 3});
  std::vector<int> capacities;
  // With a growth of 2 the count falls to 2, 1 and 0: 2 < 10 - 4 gives 8, 1 < 8 - 4 gives 6, 0 < 6
  // - 4 gives 4. Each removal gives up one step at most, even when more would fit.
  while (a.count > 0) {
    a.remove(1);
    capacities.push_back(a.capacity);
  }
  // Shrinks while count < capacity - 2 * growth.
  EXPECT_EQ(capacities, (std::vector<int>{8, 6, 4}));
}

TEST(DynArray, ClearAndCapacity) {
  int blocks = Mem::count;
  {
    DynArray a(sizeof(int), 3, 0);
    append_ints(a, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(a.capacity, 9);
    // Argument 0 empties the array but keeps its block of 9; argument 1, used below, also cuts the
    // capacity back to one growth step.
    a.clear(0);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.cursor, 0);
    EXPECT_EQ(a.capacity, 9);
    append_ints(a, {1, 2});
    a.clear(1);
    EXPECT_EQ(a.capacity, 3);
    append_ints(a, {1, 2, 3});
    // The cursor was on element 3, which is cut off, so it is pulled back to 2 along with count.
    a.set_capacity(2);  // elements beyond the block are gone
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.cursor, 2);
    a.set_capacity(0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
  }
  EXPECT_EQ(Mem::count, blocks);
}

// One field for each kind of search: inline text, pointer to text, single character, double and
// int.
struct Named {
  char name[12];
  const char* label;
  char c;
  double d;
  int i;
};

TEST(DynArray, SearchesByBytesAndFields) {
  DynArray a(sizeof(Named), 4, 0);
  Named rows[3];
  // find_bytes compares whole records, padding included, so the gaps between fields must start out
  // as zeros.
  std::memset(rows, 0, sizeof rows);
  std::strcpy(rows[0].name, "ALPHA");
  rows[0].label = "first one";
  rows[0].c = 'x';
  rows[0].d = 1.5;
  rows[0].i = 10;
  std::strcpy(rows[1].name, "BETA GAMMA");
  rows[1].label = nullptr;
  rows[1].i = 20;
  std::strcpy(rows[2].name, "ALPHABET");
  rows[2].label = "third";
  rows[2].i = 30;
  for (const Named& r : rows) a.append(&r);

  EXPECT_EQ(a.find_bytes(&rows[1]), 2);
  EXPECT_EQ(a.cursor, 2);
  Named other = rows[1];
  // A single differing field is enough for a miss, which returns 0 and leaves the cursor at count
  // + 1 = 4.
  other.i = 99;
  EXPECT_EQ(a.find_bytes(&other), 0);
  EXPECT_EQ(a.cursor, 4);  // a miss leaves it past the end

  // Text matches when the field begins with the value: "BETA" finds "BETA GAMMA", "GAMMA" does
  // not, and "ALPHABET" passes over the shorter "ALPHA". The search for "third" also has to step
  // over the null label in row 2. An unknown type such as 'z' matches nothing.
  struct Case {
    const void* value;
    int offset;
    char type;
    int want;
  } cases[] = {
      {"BETA", offsetof(Named, name), 'C', 2},   {"ALPHABET", offsetof(Named, name), 'C', 3},
      {"first", offsetof(Named, label), 'P', 1}, {"third", offsetof(Named, label), 'P', 3},
      {"x", offsetof(Named, c), 'c', 1},         {&rows[0].d, offsetof(Named, d), 'd', 1},
      {&rows[2].i, offsetof(Named, i), 'i', 3},  {"GAMMA", offsetof(Named, name), 'C', 0},
      {&rows[2].i, offsetof(Named, i), 'z', 0},
  };
  for (const Case& c : cases) {
    a.cursor = 2;
    EXPECT_EQ(a.find_field(c.value, static_cast<int>(c.offset), c.type, 1), c.want) << c.type << c.offset;
    // The last argument of 1 keeps the cursor in place on a hit; a miss still moves it past the
    // end.
    EXPECT_EQ(a.cursor, c.want ? 2 : 4);
  }
  // Rows 1 and 3 both begin with "ALPHA"; the first one wins, and with a last argument of 0 the
  // cursor follows.
  EXPECT_EQ(a.find_field("ALPHA", offsetof(Named, name), 'C', 0), 1);
  EXPECT_EQ(a.cursor, 1);
  // A field pointer equal to the value matches without looking at the text.
  EXPECT_EQ(a.find_field(nullptr, offsetof(Named, label), 'P', 0), 2);
}

TEST(DynArray, SortsAndKeepsOrder) {
  DynArray a(sizeof(int), 4, 0);
  append_ints(a, {5, 3, 9, 1, 7});
  a.sort(compare_ints);
  EXPECT_EQ(ints(a), (std::vector<int>{1, 3, 5, 7, 9}));

  DynArray o(sizeof(int), 4, 0);
  // The result is the position of the new element, or 0 when an equal one is already there and
  // nothing is inserted. For example, 60 goes into 10, 30, 50, 70, 90 at position 4.
  struct Step {
    int value, result;
  } steps[] = {{50, 1}, {50, 0}, {10, 1}, {90, 3}, {30, 2}, {70, 4}, {60, 4}, {10, 0}, {90, 0}, {65, 5}, {20, 2}};
  for (const Step& s : steps) EXPECT_EQ(o.insert_ordered(&s.value, compare_ints), s.result) << s.value;
  EXPECT_EQ(ints(o), (std::vector<int>{10, 20, 30, 50, 60, 65, 70, 90}));

  // arrival is not part of the key; it shows that records with equal ids keep the order in which
  // they came.
  struct Keyed {
    int16_t id;
    int16_t arrival;
  };
  DynArray k(sizeof(Keyed), 4, 0);
  k.set_sort_key(0, DYNARRAY_KEY_SHORT);
  // The negative ids check that the key is read as signed: taken as unsigned, -7 and -2 would sort
  // after 5.
  Keyed in[] = {{5, 0}, {-2, 1}, {5, 2}, {3, 3}, {-7, 4}};
  for (const Keyed& r : in) k.insert_by_key(&r);
  std::vector<std::pair<int, int>> got;
  for (int i = 1; i <= k.count; ++i) {
    auto* r = static_cast<Keyed*>(k.element(i));
    got.push_back({r->id, r->arrival});
  }
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{-7, 4}, {-2, 1}, {3, 3}, {5, 0}, {5, 2}}));

  DynArray t(8, 4, 0);
  t.set_sort_key(0, DYNARRAY_KEY_TEXT);
  for (const char* s : {"beta", "\xE9t\xE9", "alpha", "Zulu"}) {
    char rec[8] = {};
    // Copying at most 7 characters into a zeroed 8-byte record keeps the text terminated.
    std::strncpy(rec, s, 7);
    t.insert_by_key(rec);
  }
  std::vector<std::string> texts;
  for (int i = 1; i <= t.count; ++i) texts.push_back(static_cast<char*>(t.element(i)));
  // Order is by byte value, so "Zulu" precedes "alpha", and 0xE9 comes last; as a signed char it
  // would be negative and come first.
  EXPECT_EQ(texts, (std::vector<std::string>{"Zulu", "alpha", "beta", "\xE9t\xE9"}));  // unsigned bytes
}

TEST(DynArray, ClearFreeingGivesBackTheBlocks) {
  int blocks = Mem::count;
  struct Owner {
    int id;
    void* a;
    void* b;
  };
  {
    DynArray list(sizeof(Owner), 2, 0);
    for (int i = 0; i < 5; ++i) {
      // Only records 1 and 3 own a second block, so clear_freeing meets null pointers as well. The
      // five records hold seven blocks in all.
      Owner o = {i, Mem::alloc(16, "test", __LINE__), i % 2 ? Mem::alloc(8, "test", __LINE__) : nullptr};
      list.append(&o);
    }
    // The first number says how many offsets follow; each offset locates a pointer in the record
    // whose block is to be freed.
    const int offsets[] = {2, static_cast<int>(offsetof(Owner, a)), static_cast<int>(offsetof(Owner, b))};
    list.clear_freeing(offsets);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 2);
  }
  EXPECT_EQ(Mem::count, blocks);
}

// --- File image ---------------------------------------------------------------------------------

Bytes le32s(std::initializer_list<int32_t> values) {
  Bytes out;
  for (int32_t v : values) append_le32(out, static_cast<uint32_t>(v));
  return out;
}

TEST(DynArrayFile, ImageIsExplicitLittleEndian) {
  TempFolder temp;
  std::string path = temp.file("array.bin");
  DynArray a(sizeof(int32_t), 3, 0);
  append_ints(a, {0x11223344, -2});
  a.cursor = 1;
  a.set_sort_key(0, DYNARRAY_KEY_INT);
  {
    File f;
    ASSERT_EQ(f.create(path.c_str()), 1);
    EXPECT_TRUE(a.write(f));
  }
  // Header order: capacity 3, growth 3, cursor 1, count 2, element size 4, key offset 0, key type,
  // address.
  Bytes want = le32s({3, 3, 1, 2, 4, 0, 1, 0});  // the address word is always zero
  Bytes elements = le32s({0x11223344, -2});
  want.insert(want.end(), elements.begin(), elements.end());
  EXPECT_EQ(read_all(path), want);

  // Growth, capacity and contents differ from the image on purpose, so that each value checked
  // after the read must have come from the file.
  DynArray b(sizeof(int32_t), 9, 0);
  append_ints(b, {1, 2, 3, 4, 5});
  File f;
  ASSERT_EQ(f.open(path.c_str()), 1);
  ASSERT_TRUE(b.read(f));
  EXPECT_EQ(ints(b), (std::vector<int>{0x11223344, -2}));
  EXPECT_EQ(b.capacity, 3);
  EXPECT_EQ(b.growth, 3);
  EXPECT_EQ(b.cursor, 1);
  EXPECT_EQ(b.key_type, DYNARRAY_KEY_INT);
  int v = 6;
  b.append(&v);
  // The third element fills the capacity of 3 that was read, so the fourth forces a new block.
  b.append(&v);  // grows past the read capacity
  EXPECT_EQ(b.count, 4);
}

TEST(DynArrayFile, PrefixedImageRoundTrips) {
  TempFolder temp;
  std::string path = temp.file("prefixed.bin");
  DynArray a(sizeof(int32_t), 2, 0);
  {
    File f;
    ASSERT_EQ(f.create(path.c_str(), 1, 1), 1);
    EXPECT_TRUE(a.write(f));  // empty: header only
    append_ints(a, {4, 5, 6});
    EXPECT_TRUE(a.write(f));
  }
  // Each written piece carries a 2-byte prefix. The empty array is one piece, its header; the
  // second array is two, its header and 12 bytes of elements.
  EXPECT_EQ(read_all(path).size(), 2 + 32 + 2 + 32 + 2 + 12u);
  File f;
  ASSERT_EQ(f.open(path.c_str(), 1, 1), 1);
  DynArray b(sizeof(int32_t), 2, 0);
  ASSERT_TRUE(b.read(f));
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.cursor, 0);
  // The second read continues where the first stopped, so the empty image must have been consumed
  // exactly.
  ASSERT_TRUE(b.read(f));
  EXPECT_EQ(ints(b), (std::vector<int>{4, 5, 6}));
}

// A header that does not fit (another record size, counts beyond the data or the capacity, a
// bad growth step) or a short file is refused, and the array keeps what it held.
TEST(DynArrayFile, BadImagesChangeNothing) {
  Bytes two = le32s({7, 8});
  // Each image breaks one rule of the header, whose words run capacity, growth, cursor, count,
  // element size, key offset, key type, address. In the huge case 0x40000000 elements of 4 bytes
  // need 2 to the 32nd bytes, which is 0 in 32-bit arithmetic, so checking the product alone could
  // miss it.
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"short header", Bytes(20, 0)},
      {"other record size", le32s({2, 1, 1, 2, 8, -1, 0, 0})},
      {"count beyond capacity", le32s({1, 1, 1, 2, 4, -1, 0, 0})},
      {"negative count", le32s({1, 1, 1, -1, 4, -1, 0, 0})},
      {"growth 0", le32s({2, 0, 1, 2, 4, -1, 0, 0})},
      {"key beyond the record", le32s({2, 1, 1, 2, 4, 4, 1, 0})},
      {"huge capacity", le32s({0x40000000, 1, 1, 2, 4, -1, 0, 0})},
      {"elements cut short", le32s({2, 1, 1, 2, 4, -1, 0, 0, 7})},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    std::string path = temp.file("bad.bin");
    write_all(path, c.bytes);
    // A growth of 5 and a cursor of 2 differ from the values in the images, so a header copied in
    // before it is checked would be noticed.
    DynArray a(sizeof(int32_t), 5, 0);
    append_ints(a, {1, 2, 3});
    a.cursor = 2;
    int blocks = Mem::count;
    File f;
    ASSERT_EQ(f.open(path.c_str(), 0, 0), 1);
    EXPECT_FALSE(a.read(f)) << c.name;
    EXPECT_EQ(ints(a), (std::vector<int>{1, 2, 3})) << c.name;
    EXPECT_EQ(a.cursor, 2) << c.name;
    EXPECT_EQ(a.growth, 5) << c.name;
    EXPECT_EQ(Mem::count, blocks) << c.name;
  }
}

// --- File lists ---------------------------------------------------------------------------------

TEST(DynArrayFileList, ListsFilesInThePathLayersOrder) {
  TempFolder temp;
  write_all(temp.file("beta.SET"), Bytes(5, 1));
  write_all(temp.file("Alpha.set"), Bytes(3, 1));
  write_all(temp.file("gamma.set"), Bytes(70000, 1));
  write_all(temp.file("other.txt"), Bytes(1, 1));
  std::string folder = temp.file("Delta.set");
  // The folder's name fits the pattern, so only its being a folder keeps it out of the count of 3.
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);  // folders are not files

  // The names must come back in the same case-blind order whether or not sorting is asked for.
  for (int sorted : {0, 1}) {
    DynArray list(1, 1, 0);
    // Replaces the record size of 1 and the growth of 1 given above with those for file entries.
    list.init_file_list();
    EXPECT_EQ(list.elem_size, 273);
    EXPECT_EQ(list.growth, 20);
    std::string pattern = temp.file("*.SET");
    EXPECT_EQ(list.list_files(pattern.c_str(), sorted), 3);
    std::vector<std::string> names;
    std::vector<uint32_t> sizes;
    for (int i = 1; i <= list.count; ++i) {
      auto* e = static_cast<FileListEntry*>(list.element(i));
      names.push_back(e->name);
      sizes.push_back(uint32_t{e->size});
      EXPECT_NE(uint32_t{e->write_time_low} | uint32_t{e->write_time_high}, 0u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha.set", "beta.SET", "gamma.set"})) << sorted;
    // 70000 does not fit in 16 bits, so a size cut to a short would show here.
    EXPECT_EQ(sizes, (std::vector<uint32_t>{3, 5, 70000}));
  }

  DynArray none(1, 1, 0);
  none.init_file_list();
  std::string pattern = temp.file("*.none");
  EXPECT_EQ(none.list_files(pattern.c_str(), 1), 0);
}

TEST(DynArrayFileList, SortIgnoresCase) {
  DynArray list(1, 1, 0);
  list.init_file_list();
  for (const char* n : {"b.set", "C.SET", "a.SET"}) {
    FileListEntry e = {};
    std::strcpy(e.name, n);
    list.append(&e);
  }
  // In plain byte order "C.SET" would come first, because capitals precede small letters; the
  // comparison has to fold case to put it last.
  list.sort(compare_file_names);
  std::vector<std::string> names;
  for (int i = 1; i <= list.count; ++i) names.push_back(static_cast<FileListEntry*>(list.element(i))->name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.SET", "b.set", "C.SET"}));
}

}  // namespace QM_FILE_LOCAL
