/*
 * Checks that a ResDb hands out length-prefixed items from a data file, either by record number of
 * an attached table or by raw file offset. The fixture writes one file with good and cut-off items
 * and builds a table in memory whose OFS field points into it. A result is null wherever the
 * offset, the size field or the item's bytes would leave the file.
 */
#include "Engine/ilib/Db.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/ResDb.h"
#include "Engine/ar3d/Sysar.h"

#include "Engine/ilib/DbImage.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

// Items: "hello" at 3; 70,000 bytes at 12, more than the shared buffer holds; at 70,016 a size
// of 100 with only 10 bytes behind it.
constexpr uint32_t kHello = 3, kLarge = 12, kCut = 70016;
constexpr uint32_t kLargeSize = 70000;

// Three filler bytes put the first size field at 3. The next follow at 3 + 4 + 5 = 12 and 12 + 4 +
// 70,000 = 70,016, and the file ends at 70,030. The constants above must change with this layout.
Bytes data_file() {
  Bytes b = {'x', 'y', 'z'};
  auto put_item = [&](uint32_t size, const Bytes& body) {
    append_le32(b, size);
    b.insert(b.end(), body.begin(), body.end());
  };
  put_item(5, {'h', 'e', 'l', 'l', 'o'});
  put_item(kLargeSize, pattern(kLargeSize, 7));
  put_item(100, pattern(10, 9));
  return b;
}

// KEY C 4, OFS C 8: the item offset as 4 binary bytes and 4 blanks, or 8 blanks for none.
std::string key_record(const char* key, const uint32_t* offset) {
  std::string r(key, 4);
  if (!offset) return r + std::string(8, ' ');
  append_le32(r, *offset);
  return r + "    ";
}

// The table is declared after keys, so it is destroyed before the bytes it was attached to.
class ResDbTest : public ::testing::Test {
protected:
  TempFolder dir;
  std::string path = dir.file("items.dat");
  ErrorBoxRecorder boxes;
  Bytes bytes = data_file();
  Bytes keys;
  Db table;

  void SetUp() override {
    write_all(path, bytes);
    const uint32_t beyond = 999999;
    keys = make_db_image({{"KEY", 'C', 4, 0}, {"OFS", 'C', 8, 0}},
                         {key_record("AAAA", &kHello), key_record("BBBB", nullptr), key_record("CCCC", &kLarge),
                          key_record("DDDD", &kCut), key_record("EEEE", &beyond)});
    ASSERT_EQ(table.attach(keys.data(), static_cast<uint32_t>(keys.size()), 1), 1);
  }
};

TEST_F(ResDbTest, KeyedReadsTheItemsOfRecords) {
  // KEY fills bytes 0 to 3 of the record, so OFS begins at byte 4.
  const int field = table.field_position("OFS");
  ASSERT_EQ(field, 4);
  for (int shared : {0, 1}) {
    SCOPED_TRACE(shared ? "shared" : "own buffer");
    // Cleared each round, so that the shared round counts its own box only.
    boxes.boxes.clear();
    ResDb db;
    ASSERT_EQ(db.open_keyed(path.c_str(), &table, field, shared), 1);
    for (int n : {1, 0}) {
      const unsigned char* hello = db.read_record(n);
      ASSERT_NE(hello, nullptr);
      EXPECT_EQ(db_text(hello, 5), "hello");
      EXPECT_EQ(db.item_size, 5u);
    }
    EXPECT_EQ(db.read_record(2), nullptr);  // blanks: no item
    const unsigned char* large = db.read_record(3);
    if (shared) {
      EXPECT_EQ(large, nullptr);
      EXPECT_EQ(boxes.boxes.size(), 1u);
    } else {
      ASSERT_NE(large, nullptr);
      EXPECT_EQ(Bytes(large, large + kLargeSize), pattern(kLargeSize, 7));
    }
    EXPECT_EQ(db.read_record(4), nullptr);  // size beyond the end
    EXPECT_EQ(db.read_record(5), nullptr);  // offset beyond the end
    EXPECT_EQ(db.read_record(6), nullptr);  // no such record
  }
  // An offset field that does not lie within the record gives nothing, however far out it is.
  for (int position : {10, 0x7FFFFFFE, INT32_MAX, -1, INT32_MIN}) {
    SCOPED_TRACE(position);
    ResDb outside;
    // Opening takes any position; the reads refuse it. At 10, a 12-byte record has two bytes left,
    // too few for an offset. At INT32_MAX, position plus 4 would overflow an int.
    ASSERT_EQ(outside.open_keyed(path.c_str(), &table, position, 0), 1);
    EXPECT_EQ(outside.read_record(1), nullptr);
    EXPECT_EQ(outside.seek_current(), nullptr);
  }
}

TEST_F(ResDbTest, SeekCurrentPositionsOnTheItemOfTheCurrentRecord) {
  ResDb db;
  ASSERT_EQ(db.open_keyed(path.c_str(), &table, 4, 0), 1);
  File* file = db.seek_current();
  ASSERT_EQ(file, &db);
  char text[6] = {};
  // The file stands behind the size field, at 3 + 4 = 7.
  ASSERT_EQ(file->read(text, 5), 1);
  EXPECT_STREQ(text, "hello");
  table.current_record = 2;
  EXPECT_EQ(db.seek_current(), nullptr);
  table.current_record = 5;
  EXPECT_EQ(db.seek_current(), nullptr);
  table.current_record = 9;
  EXPECT_EQ(db.seek_current(), nullptr);
}

TEST_F(ResDbTest, ReadsAtOffsetsWithinTheFileOnly) {
  // Compared after the inner scope, to prove that the destructor gives back the block of a file
  // read whole.
  const int blocks = Mem::count;
  {
    ResDb whole;
    ASSERT_EQ(whole.open(path.c_str(), 1, 1), 1);
    EXPECT_FALSE(whole.is_open());
    EXPECT_EQ(whole.item_size, bytes.size());
    const unsigned char* hello = whole.read_at(kHello);
    ASSERT_EQ(hello, whole.data + kHello + 4);
    EXPECT_EQ(db_text(hello, 5), "hello");
    EXPECT_NE(whole.read_at(kLarge), nullptr);
    // 70,028 leaves two bytes, half a size field; 0xFFFFFFFF plus 4 wraps round to 3 in 32 bits.
    for (uint32_t offset :
         {kCut, static_cast<uint32_t>(bytes.size()) - 2, static_cast<uint32_t>(bytes.size()), 0xFFFFFFFFu})
      EXPECT_EQ(whole.read_at(offset), nullptr) << offset;
  }
  EXPECT_EQ(Mem::count, blocks);

  ResDb own;
  ASSERT_EQ(own.open(path.c_str(), 0, 0), 1);
  const unsigned char* large = own.read_at(kLarge);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(own.item_size, kLargeSize);
  EXPECT_EQ(Bytes(large, large + kLargeSize), pattern(kLargeSize, 7));
  EXPECT_EQ(own.read_at(kCut), nullptr);
  EXPECT_EQ(own.read_record(1), nullptr);  // no table

  ResDb shared;
  ASSERT_EQ(shared.open(path.c_str(), 0, 1), 1);
  EXPECT_EQ(shared.read_at(kHello), sys.read_buffer);
  EXPECT_EQ(shared.read_at(kLarge), nullptr);
  // The recorder is not cleared in this test, so one box is allowed for all its refusals together.
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

}  // namespace QM_FILE_LOCAL
