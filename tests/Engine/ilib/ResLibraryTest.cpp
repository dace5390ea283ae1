/*
 * Runs the same checks over two library classes, ResLx and ResX, as typed tests. Each test lets
 * the archive writer make a library file, opens it with its own buffer, the shared buffer or read
 * whole, and compares what the lookups and reads give with the items put in. LibraryFormat
 * supplies the sizes in which the two file formats differ, and the tests use them to compute file
 * positions for patching bytes. A last test outside the fixture checks that a missing file ends
 * the process.
 */
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/ResLx.h"
#include "Engine/ilib/ResX.h"
#include "Engine/ar3d/Sysar.h"
#include "tools/ResArchive/ResArchiveWriter.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

namespace QM_FILE_LOCAL {

using res_archive::Item;

// Declared without a body, so a library type that has no specialization below fails to compile
// instead of running with wrong sizes.
template <class Lib>
struct LibraryFormat;
template <>
struct LibraryFormat<ResLx> {
  static constexpr res_archive::Format format = res_archive::Format::Reslx;
  static constexpr int count_bytes = 4;
  static constexpr int record_bytes = RESLX_RECORD_BYTES;
  static constexpr int name_max = RESLX_NAME_MAX;
};
template <>
struct LibraryFormat<ResX> {
  static constexpr res_archive::Format format = res_archive::Format::Resx;
  // The count is half as wide as in the other format, which is why the tests on counts choose
  // their values by count_bytes.
  static constexpr int count_bytes = 2;
  static constexpr int record_bytes = RESX_RECORD_BYTES;
  static constexpr int name_max = RESX_NAME_MAX;
};

// The two flags go to init in this order. No entry of the table sets both.
struct Mode {
  const char* label;
  int read_all;
  int shared;
};
const Mode kModes[] = {{"own buffer", 0, 0}, {"shared buffer", 0, 1}, {"read all", 1, 0}};

Item item(const std::string& name, size_t size, unsigned char seed) { return Item{name, pattern(size, seed)}; }

// Names that differ only in case, out of sorted order, and an empty item.
std::vector<Item> mixed_items() {
  // Item numbers follow this list from 1 and not the alphabet: "b" is 1 and "B" is 5. A lookup
  // that ignored case would mix up two pairs.
  return {item("b", 10, 1), item("A", 20, 2), item("a", 5, 3), item("zz", 0, 4), item("B", 300, 5)};
}

// The base class depends on Lib, so the tests have to reach its members through this->.
template <class Lib>
class ResLibraryTest : public ::testing::Test {
protected:
  using F = LibraryFormat<Lib>;
  TempFolder dir;
  std::string path = dir.file("lib.res");
  ErrorBoxRecorder boxes;

  // ASSERT_TRUE leaves only this function, so a failed write is reported but the calling test goes
  // on.
  void make(const std::vector<Item>& items) {
    std::string error;
    ASSERT_TRUE(res_archive::write_file(F::format, items, path, &error)) << error;
  }
  Bytes image(const std::vector<Item>& items) {
    Bytes out;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(res_archive::build(F::format, items, &out, &error)) << error;
    return out;
  }
  // File position of item i (0-based) of a library made from `items`.
  static long offset_of(const std::vector<Item>& items, size_t i) {
    // The index holds one record more than there are items; the extra one closes the last item.
    // The data follows without gaps, so with sizes 8 and 16 the second item starts 8 bytes after
    // the first.
    long at = F::count_bytes + F::record_bytes * static_cast<long>(items.size() + 1);
    for (size_t k = 0; k < i; ++k) at += static_cast<long>(items[k].bytes.size());
    return at;
  }
  void overwrite(long at, const Bytes& bytes) {
    // The mode "r+b" changes bytes in place; "wb" would empty the file first. Closing it writes
    // the change out before the library reads again.
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, at, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

using LibraryTypes = ::testing::Types<ResLx, ResX>;
TYPED_TEST_SUITE(ResLibraryTest, LibraryTypes);

TYPED_TEST(ResLibraryTest, FindsAndReadsItemsByExactNameInEveryMode) {
  const std::vector<Item> items = mixed_items();
  this->make(items);
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    TypeParam lib;
    ASSERT_EQ(lib.init(this->path.c_str(), mode.read_all, mode.shared), 1);
    ASSERT_EQ(lib.count, 5);
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      SCOPED_TRACE(it.name);
      const int number = static_cast<int>(i) + 1;
      EXPECT_EQ(lib.find(it.name.c_str()), number);
      EXPECT_STREQ(lib.entry_name(number), it.name.c_str());
      EXPECT_EQ(lib.size(it.name.c_str()), it.bytes.size());
      const unsigned char* p = lib.read(it.name.c_str());
      // The empty item "zz" also has to give a pointer, so null from read means refusal and not a
      // size of 0.
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(Bytes(p, p + it.bytes.size()), it.bytes);
    }
    for (const char* absent : {"c", "AA", "", "bb", "Z"}) EXPECT_EQ(lib.find(absent), 0) << absent;
    EXPECT_EQ(lib.read("c"), nullptr);
    // A missing item has the same size as an empty one. Only find or read can tell them apart.
    EXPECT_EQ(lib.size("c"), 0u);
    EXPECT_EQ(lib.entry_name(0), nullptr);
    EXPECT_EQ(lib.entry_name(6), nullptr);
    lib.deinit();
    // After deinit a lookup must still be answered, with nothing found, rather than touch a freed
    // index.
    EXPECT_EQ(lib.find("a"), 0);
  }
}

// With no items the index is just its closing record, the smallest file that init accepts.
TYPED_TEST(ResLibraryTest, EmptyLibraryOpensAndFindsNothing) {
  this->make({});
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    TypeParam lib;
    ASSERT_EQ(lib.init(this->path.c_str(), mode.read_all, mode.shared), 1);
    EXPECT_EQ(lib.count, 0);
    EXPECT_EQ(lib.find("a"), 0);
    EXPECT_EQ(lib.read(1), nullptr);
    if (mode.read_all) {
      EXPECT_NE(lib.data, nullptr);
    }
  }
  EXPECT_TRUE(this->boxes.boxes.empty());
}

TYPED_TEST(ResLibraryTest, OwnBufferKeepsTheLastItemAndGrowsToTheLargest) {
  const std::vector<Item> items = {item("one", 8, 1), item("two", 16, 2)};
  this->make(items);
  TypeParam lib;
  ASSERT_EQ(lib.init(this->path.c_str(), 0, 0), 1);
  const unsigned char* first = lib.read(1);
  ASSERT_NE(first, nullptr);
  // Changed on disk: a second read of the same item must not touch the file.
  const Bytes changed(8, 0xAB);
  this->overwrite(this->offset_of(items, 0), changed);
  const unsigned char* again = lib.read(1);
  // Both the address and the old bytes must match, which proves that the item came from the
  // buffer.
  EXPECT_EQ(again, first);
  EXPECT_EQ(Bytes(again, again + 8), items[0].bytes);

  // Reading another item displaces the first, so the next read of item 1 has to go to the file and
  // brings the changed bytes. The pointer first is not used from here on, as the buffer may have
  // moved.
  const unsigned char* second = lib.read(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Bytes(second, second + 16), items[1].bytes);
  const unsigned char* reread = lib.read(1);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(Bytes(reread, reread + 8), changed);
  // The capacity stays at the 16 bytes of the larger item although the last read needed only 8.
  EXPECT_EQ(lib.data_capacity, 16u);
}

TYPED_TEST(ResLibraryTest, SharedModeHandsBackTheSecondItem) {
  const std::vector<Item> items = {item("one", 8, 1), item("two", 16, 2)};
  this->make(items);
  TypeParam lib;
  ASSERT_EQ(lib.init(this->path.c_str(), 0, 1), 1);
  // Both calls return the same address, so the second read overwrites the first item. That is why
  // only the second item's bytes are compared.
  const unsigned char* first = lib.read(1);
  const unsigned char* second = lib.read(2);
  EXPECT_EQ(first, sys.read_buffer);
  EXPECT_EQ(second, sys.read_buffer);
  EXPECT_EQ(Bytes(second, second + 16), items[1].bytes);
  // No one-item cache in shared mode: the buffer belongs to every user.
  const Bytes changed(8, 0xCD);
  this->overwrite(this->offset_of(items, 0), changed);
  const unsigned char* one = lib.read(1);
  EXPECT_EQ(Bytes(one, one + 8), changed);
  lib.deinit();
  EXPECT_EQ(lib.data, nullptr);
}

TYPED_TEST(ResLibraryTest, SharedModeRefusesAnItemLargerThanTheSharedBuffer) {
  // The two sizes lie on either side of the limit: exactly the buffer size fits, and one byte more
  // is refused.
  const std::vector<Item> items = {item("fits", SYS_READ_BUFFER_SIZE, 1), item("big", SYS_READ_BUFFER_SIZE + 1, 2)};
  this->make(items);
  TypeParam lib;
  ASSERT_EQ(lib.init(this->path.c_str(), 0, 1), 1);
  const unsigned char* fits = lib.read("fits");
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(Bytes(fits, fits + SYS_READ_BUFFER_SIZE), items[0].bytes);
  EXPECT_EQ(lib.read("big"), nullptr);
  ASSERT_EQ(this->boxes.boxes.size(), 1u);
  EXPECT_NE(this->boxes.boxes[0].text.find("big"), std::string::npos);
  EXPECT_NE(this->boxes.boxes[0].text.find("larger than the shared read buffer"), std::string::npos);
  // Nothing was read: the buffer still holds the item that fitted.
  EXPECT_EQ(Bytes(sys.read_buffer, sys.read_buffer + 64), Bytes(items[0].bytes.begin(), items[0].bytes.begin() + 64));

  TypeParam own;
  ASSERT_EQ(own.init(this->path.c_str(), 0, 0), 1);
  const unsigned char* big = own.read("big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(Bytes(big, big + SYS_READ_BUFFER_SIZE + 1), items[1].bytes);
}

TYPED_TEST(ResLibraryTest, ItemNumbersOutOfRangeAreRefused) {
  this->make({item("one", 8, 1), item("two", 16, 2)});
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    TypeParam lib;
    ASSERT_EQ(lib.init(this->path.c_str(), mode.read_all, mode.shared), 1);
    // A value that no item here has, to show that a refused seek leaves the caller's size
    // untouched.
    uint32_t size = 77;
    // With two items, 3 is the first number too high. INT_MIN minus 1 overflows, so the range has
    // to be checked before a number is turned into an index from 0.
    for (int number : {0, -1, 3, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(number);
      EXPECT_EQ(lib.read(number), nullptr);
      EXPECT_EQ(lib.size(number), 0u);
      EXPECT_EQ(lib.seek(number, &size), nullptr);
      EXPECT_EQ(lib.entry_name(number), nullptr);
    }
    EXPECT_EQ(size, 77u);
    EXPECT_NE(lib.read(2), nullptr);
  }
  TypeParam closed;
  EXPECT_EQ(closed.read(1), nullptr);
}

TYPED_TEST(ResLibraryTest, ReadIntoSkipsAndNeedsRoomForTheRest) {
  const std::vector<Item> items = {item("head", 3, 9), item("item", 12, 1)};
  this->make(items);
  const Bytes& bytes = items[1].bytes;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    TypeParam lib;
    ASSERT_EQ(lib.init(this->path.c_str(), mode.read_all, mode.shared), 1);
    unsigned char buffer[32];
    std::memset(buffer, 0xEE, sizeof buffer);
    // The arguments are the capacity and then the bytes to skip. Skipping 4 of 12 leaves 8, which
    // fills the capacity exactly; the next byte must keep its 0xEE.
    EXPECT_EQ(lib.read_into("item", buffer, 8, 4), 1);
    EXPECT_EQ(Bytes(buffer, buffer + 8), Bytes(bytes.begin() + 4, bytes.end()));
    EXPECT_EQ(buffer[8], 0xEE);

    std::memset(buffer, 0xEE, sizeof buffer);
    // Refused in turn: 7 bytes of room for the remaining 8, 11 for all 12, a skip of 13 beyond the
    // item's end, whose unsigned remainder would wrap to a huge size, and an unknown name. None
    // may write a byte.
    struct Case {
      const char* name;
      uint32_t capacity;
      int skip;
    } refused[] = {{"item", 7, 4}, {"item", 11, 0}, {"item", 100, 13}, {"none", 100, 0}};
    for (const Case& c : refused) EXPECT_EQ(lib.read_into(c.name, buffer, c.capacity, c.skip), 0) << c.capacity;
    EXPECT_EQ(buffer[0], 0xEE);
    // No pointer to the caller's buffer may stay behind in the library once the call is over.
    EXPECT_EQ(lib.target, nullptr);
    EXPECT_EQ(lib.target_capacity, 0u);

    EXPECT_EQ(lib.read_into("item", buffer, 12, 0), 1);
    EXPECT_EQ(Bytes(buffer, buffer + 12), bytes);
    const unsigned char* plain = lib.read("head");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Bytes(plain, plain + 3), items[0].bytes);
  }
}

TYPED_TEST(ResLibraryTest, SeekHandsOutTheFileAtTheItem) {
  const std::vector<Item> items = mixed_items();
  this->make(items);
  TypeParam lib;
  ASSERT_EQ(lib.init(this->path.c_str(), 0, 0), 1);
  uint32_t size = 0;
  // The library is itself the File. It is placed at the start of "B", behind the 10 + 20 + 5 + 0
  // bytes of the items before it.
  File* file = lib.seek("B", &size);
  ASSERT_EQ(file, &lib);
  ASSERT_EQ(size, 300u);
  Bytes got(size);
  ASSERT_EQ(file->read(got.data(), static_cast<int>(size)), 1);
  EXPECT_EQ(got, items[4].bytes);
  size = 5;
  EXPECT_EQ(lib.seek("none", &size), nullptr);
  EXPECT_EQ(size, 5u);

  // Read whole, the library's file is closed: there is nothing to position.
  TypeParam whole;
  ASSERT_EQ(whole.init(this->path.c_str(), 1, 0), 1);
  EXPECT_FALSE(whole.is_open());
  EXPECT_EQ(whole.seek("B", &size), nullptr);
}

TYPED_TEST(ResLibraryTest, DamagedIndexIsRefusedWithoutReadingPastTheFile) {
  using F = LibraryFormat<TypeParam>;
  const std::vector<Item> items = {item("one", 8, 1), item("two", 16, 2)};
  const Bytes good = this->image(items);
  const size_t rec = F::count_bytes;  // first index record
  // Each record ends in a four-byte offset behind its name field. The first two are the starts of
  // the items, and the third, in the closing record, is the end of the data.
  const size_t off1 = rec + F::record_bytes - 4, off2 = off1 + F::record_bytes, off3 = off2 + F::record_bytes;
  auto set_count = [](Bytes& b, uint32_t n) { put_le(&b[0], n, F::count_bytes); };
  // Every case breaks one rule of the index. The count plus one closing record must fit in the
  // file, and the largest 32-bit count plus one wraps to 0. Offsets may not fall, start inside the
  // index or end past the file: "end beyond the file" moves the offset and "data cut short" moves
  // the file's end, both by one byte. Each name needs its terminator within the field.
  struct Case {
    const char* label;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"no count", [](Bytes& b) { b.resize(1); }},
      {"index cut short", [&](Bytes& b) { b.resize(rec + 2 * F::record_bytes + 3); }},
      {"count beyond the file", [&](Bytes& b) { set_count(b, 1000); }},
      {"largest count", [&](Bytes& b) { set_count(b, F::count_bytes == 4 ? 0xFFFFFFFFu : 0x7FFFu); }},
      {"negative or huge count", [&](Bytes& b) { set_count(b, F::count_bytes == 4 ? 0x80000000u : 0x8000u); }},
      {"end beyond the file", [&](Bytes& b) { put_le(&b[off3], static_cast<uint32_t>(b.size() + 1), 4); }},
      {"data cut short", [](Bytes& b) { b.pop_back(); }},
      {"offsets going back", [&](Bytes& b) { put_le(&b[off2], 0, 4); }},
      {"first item inside the index", [&](Bytes& b) { put_le(&b[off1], static_cast<uint32_t>(rec), 4); }},
      {"name without terminator", [&](Bytes& b) { std::memset(&b[rec], 'x', F::record_bytes - 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from a fresh copy, so damage does not add up.
    Bytes damaged = good;
    c.damage(damaged);
    write_all(this->path, damaged);
    for (const Mode& mode : kModes) {
      SCOPED_TRACE(mode.label);
      this->boxes.boxes.clear();
      const int blocks = Mem::count;
      TypeParam lib;
      EXPECT_EQ(lib.init(this->path.c_str(), mode.read_all, mode.shared), 0);
      EXPECT_EQ(this->boxes.boxes.size(), 1u);
      EXPECT_FALSE(lib.opened);
      EXPECT_FALSE(lib.is_open());
      EXPECT_EQ(lib.count, 0);
      EXPECT_EQ(lib.find("one"), 0);
      EXPECT_EQ(lib.read(1), nullptr);
      // Counted while lib is still alive: a failed init has to free its blocks itself and not
      // leave them to the destructor.
      EXPECT_EQ(Mem::count, blocks);
    }
  }
  // A refused library replaces the one that was open.
  write_all(this->path, good);
  TypeParam lib;
  ASSERT_EQ(lib.init(this->path.c_str(), 0, 0), 1);
  std::string other = this->dir.file("other.res");
  // One byte is too short for the count field of either format.
  write_all(other, Bytes{1});
  EXPECT_EQ(lib.init(other.c_str(), 0, 0), 0);
  // The earlier library is gone even though its successor failed to open, so callers cannot fall
  // back on it.
  EXPECT_EQ(lib.find("one"), 0);
}

TYPED_TEST(ResLibraryTest, NamesUpToTheLongestLengthAndWriterRefusals) {
  using F = LibraryFormat<TypeParam>;
  const std::string longest(F::name_max, 'N');
  this->make({item(longest, 4, 1), item("x", 4, 2)});
  TypeParam lib;
  ASSERT_EQ(lib.init(this->path.c_str(), 1, 0), 1);
  EXPECT_EQ(lib.find(longest.c_str()), 1);
  // A comparison that stopped at name_max characters would take this longer name for the stored
  // one.
  EXPECT_EQ(lib.find((longest + "N").c_str()), 0);

  // The writer refuses a name one character too long, an empty name and a repeated name, each with
  // an error text.
  std::vector<std::vector<Item>> refused = {
      {item(longest + "N", 1, 1)}, {item("", 1, 1)}, {item("same", 1, 1), item("same", 2, 2)}};
  if (F::count_bytes == 2) refused.push_back(std::vector<Item>(RESX_COUNT_MAX + 1, item("", 0, 0)));
  for (const auto& items : refused) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(res_archive::build(F::format, items, &out, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ResLibrary, MissingFileStopsTheProgram) {
  // The statement runs in a child process, so the recorder has to be made inside it. The pattern
  // is matched against what the child writes to standard error.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        ResLx lib;
        lib.init("/nonexistent/none.res", 0, 0);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Error opening file [^ ]*none\\.res\\.");
}

}  // namespace QM_FILE_LOCAL
