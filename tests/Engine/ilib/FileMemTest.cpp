/*
 * Exercises a reader over memory whose bytes are borrowed from the caller, copied out of another
 * reader or an open file, or loaded from a path; it can also forward to an open file without
 * copying. A copy leaves its source where it was until the copy is closed, and then moves the
 * source on by the amount consumed. Several tests compare Mem::count before and after to show that
 * blocks are released and that refused sources allocate nothing.
 */
#include "Engine/ilib/FileMem.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"
#include "Engine/ilib/Mem.h"

#include <gtest/gtest.h>

namespace QM_FILE_LOCAL {

TEST(FileMem, ReaderLoadedFromAnotherMovesItOnByWhatItConsumedWhenClosed) {
  Bytes image = pattern(400, 1);
  FileMem outer;
  ASSERT_EQ(outer.open_memory(image.data(), 400, 0, 0), 1);
  outer.seek(50, 0);
  {
    FileMem inner;
    ASSERT_EQ(inner.load_from_filemem(&outer, 200), 1);
    EXPECT_EQ(inner.get_size(), 200);
    EXPECT_EQ(outer.tell(), 50) << "the source stays put while the copy is read";
    Bytes got(100);
    inner.read(got.data(), 100);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), image.begin() + 50));
    // The copy began at 50 and 100 of its 200 bytes were read, so closing moves outer to 150. The
    // destructor closes again at the end of the scope and must not add another 100.
    inner.close();
    EXPECT_EQ(outer.tell(), 150);
  }
  EXPECT_EQ(outer.tell(), 150) << "closing twice moves nothing";

  // -1 or more than remains takes the rest; the destructor closes as well.
  {
    FileMem inner;
    ASSERT_EQ(inner.load_from_filemem(&outer, -1), 1);
    EXPECT_EQ(inner.get_size(), 250);
    // 400 - 150 leaves 250 bytes. Seeking to the end counts as consuming them, so the destructor
    // moves outer to 400.
    inner.seek(0, 2);
  }
  EXPECT_EQ(outer.tell(), 400);
}

TEST(FileMem, LoadFromFileTakesNameAndFlagsAndReadsWithoutPrefixes) {
  TempFolder temp;
  std::string path = temp.file("Section.bin");
  write_all(path, {2, 0, 'h', 'i', 9, 9, 9});
  File f;
  ASSERT_EQ(f.open(path.c_str(), 0, 1), 1);
  EXPECT_EQ(f.seek(0, 0), 0);
  FileMem m;
  // The copy is raw: the prefix of the first block does not cut it.
  ASSERT_EQ(m.load_from_file(&f, 5), 1);
  EXPECT_EQ(f.tell(), 0);
  EXPECT_EQ(f.prefix_mode, 1);
  EXPECT_STREQ(m.name, path.c_str());
  EXPECT_EQ(m.prefix_mode, 1);
  EXPECT_EQ(m.get_size(), 5);
  char got[2];
  EXPECT_EQ(m.read(got, 2), 1);  // the reader itself honours the prefix
  EXPECT_EQ(std::string(got, 2), "hi");
  m.close();
  // The reader consumed the two length bytes and the two bytes of "hi", so the file moves from 0
  // to 4 although five bytes were copied.
  EXPECT_EQ(f.tell(), 4);
}

TEST(FileMem, NullSourcesLeaveAnEmptyReader) {
  int live = Mem::count;
  FileMem m;
  EXPECT_EQ(m.load_from_file(nullptr, 10), 0);
  EXPECT_EQ(m.load_from_filemem(nullptr, 10), 0);
  // A reader cannot be its own source.
  EXPECT_EQ(m.load_from_filemem(&m, 10), 0);
  EXPECT_EQ(m.attach_file(nullptr), 0);
  File closed;
  EXPECT_EQ(m.attach_file(&closed), 0);
  EXPECT_EQ(m.get_size(), 0);
  EXPECT_EQ(m.buffer, nullptr);
  char c = 'x';
  EXPECT_EQ(m.read(&c, 1), 0);
  // A refused read still clears the caller's buffer.
  EXPECT_EQ(c, 0);
  EXPECT_EQ(Mem::count, live);
}

TEST(FileMem, ValuesCutOffByTheEndKeepTheirMissingBytesZero) {
  const unsigned char image[] = {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0xEF};
  FileMem m;
  ASSERT_EQ(m.open_memory(image, 7, 0, 0), 1);
  EXPECT_EQ(m.name[0], '\0');
  // The reader does not own the array it was given, so image has to outlive it.
  EXPECT_EQ(m.owns_buffer, 0);
  EXPECT_EQ(m.get_u32(), 0x12345678u);
  EXPECT_EQ(m.get_i16(), static_cast<int16_t>(0xABCD));
  // Only 0xEF is left at offset 6. It becomes the low byte, the other three stay zero, and the
  // position stops at 7.
  EXPECT_EQ(m.get_u32(), 0xEFu);
  EXPECT_EQ(m.get_u16(), 0u);
  EXPECT_EQ(m.tell(), 7);
}

TEST(FileMem, SeekMovesFreelyAndReadsOutsideTheDataGiveNothing) {
  const unsigned char image[] = {1, 2, 3, 4};
  FileMem m;
  m.open_memory(image, 4, 0, 0);
  // The rows build on each other: origins -1 and 0 count from the start, 1 from the current
  // position and 2 from the end. So 2 + 1 = 3, 4 - 1 = 3, and 10 - 20 = -10 with no clamping.
  struct Case {
    int offset, origin, position;
  } cases[] = {{2, -1, 2}, {1, 1, 3}, {-1, 2, 3}, {10, 0, 10}, {-20, 1, -10}};
  for (const Case& c : cases) EXPECT_EQ(m.seek(c.offset, c.origin), c.position);
  unsigned char out[2] = {9, 9};
  // At position -10 copy_out succeeds without touching the buffer, whereas read fails and clears
  // it.
  EXPECT_EQ(m.copy_out(out, 2), 1);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(m.read(out, 2), 0);
  EXPECT_EQ(out[0], 0);
  m.seek(3, 0);
  EXPECT_EQ(m.copy_out(out, 2), 1);  // the raw read copies what is left
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(m.tell(), 4);
}

TEST(FileMem, PassThroughGoesStraightToTheFile) {
  TempFolder temp;
  std::string path = temp.file("p.bin");
  write_all(path, {1, 0, 0, 0, 2, 0, 'x'});
  File f;
  f.open(path.c_str(), 0, 0);
  FileMem m;
  ASSERT_EQ(m.attach_file(&f), 1);
  EXPECT_TRUE(m.is_pass_through());
  EXPECT_EQ(m.get_size(), 7);
  EXPECT_EQ(m.get_u32(), 1u);
  // Nothing is buffered: reading through m moves f itself at once.
  EXPECT_EQ(f.tell(), 4);
  EXPECT_EQ(m.seek(6, 0), 6);
  char c;
  EXPECT_EQ(m.read(&c, 1), 1);
  EXPECT_EQ(c, 'x');
  m.close();
  EXPECT_EQ(f.tell(), 7);
}

TEST(FileMem, OpenReadsTheWholeFileIntoAnOwnBlock) {
  TempFolder temp;
  std::string path = temp.file("whole.bin");
  Bytes data = pattern(5000, 4);
  write_all(path, data);
  int live = Mem::count;
  {
    FileMem m;
    ASSERT_EQ(m.open(path.c_str(), 1, 0), 1);
    EXPECT_EQ(m.owns_buffer, 1);
    EXPECT_EQ(Mem::count, live + 1);
    EXPECT_EQ(Mem::get_mem_size(m.buffer), 5000u);
    Bytes got(5000);
    EXPECT_EQ(m.read(got.data(), 5000), 1);
    EXPECT_EQ(got, data);
    // Opening again, by the reader's own name, replaces the block.
    write_all(path, {});
    // The argument is the very field that open fills in, so the name must survive being copied
    // onto itself. The 5000-byte block is released, but an empty file still holds one block, which
    // keeps the count at live + 1.
    ASSERT_EQ(m.open(m.name, 1, 0), 1);
    EXPECT_STREQ(m.name, path.c_str());
    EXPECT_EQ(m.get_size(), 0);
    EXPECT_EQ(Mem::count, live + 1);
  }
  EXPECT_EQ(Mem::count, live);
}

}  // namespace QM_FILE_LOCAL
