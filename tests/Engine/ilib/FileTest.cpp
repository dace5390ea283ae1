/*
 * Runs one set of length-prefixed reading cases against three readers: a File, a FileMem holding
 * the whole file, and a FileMem forwarding to an open File. The fixture writes each sample with a
 * File, reopens it through the reader under test, and uses a trailing mark to prove where the read
 * stopped. Plain tests then pin down the exact bytes on disk, seeking, appending and retrying. The
 * rest covers failures: a failed read may return 0 or prompt for a retry, while failed opens and
 * reported failures of single values end the program, which needs death tests.
 */
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

// The same reading cases run on a File and on a FileMem holding the whole file.
template <class Stream>
struct Reader {
  Stream f;
  int open(const std::string& path, int report, int prefix) { return f.open(path.c_str(), report, prefix); }
  int read(void* b, int n) { return f.read(b, n); }
  int read_array(void* b, int c, int s) { return f.read_array(b, c, s); }
  uint32_t get_u32() { return f.get_u32(); }
  int tell() { return f.tell(); }
};
using FileReader = Reader<File>;
using MemReader = Reader<FileMem>;

// A FileMem passing every call through to an open File.
struct PassThroughReader {
  // Declared before m so that it is destroyed after it: m still refers to this file when its own
  // destructor closes it.
  File f;
  FileMem m;
  int open(const std::string& path, int report, int prefix) {
    // Yields 1 only if the file opened and the attach succeeded, matching the result of the other
    // two readers.
    return f.open(path.c_str(), report, prefix) && m.attach_file(&f);
  }
  int read(void* b, int n) { return m.read(b, n); }
  int read_array(void* b, int c, int s) { return m.read_array(b, c, s); }
  uint32_t get_u32() { return m.get_u32(); }
  int tell() { return m.tell(); }
};

// Written and read as a bare value without a prefix, so a read that stops even one byte off yields
// a different number.
const uint32_t kEndMark = 0xC0FFEE11u;

template <class Reader>
class PrefixedReading : public ::testing::Test {
protected:
  // Writes the given content with prefixes, followed by an end mark that shows where a read
  // left the position.
  template <class Write>
  void make(Write write_content) {
    // A test may call this repeatedly: create replaces the previous contents and the reader is
    // opened afresh on the same path. An ASSERT failing here returns from make only, not from the
    // calling test.
    File out;
    ASSERT_EQ(out.create(path.c_str(), 1, 1), 1);
    write_content(out);
    out.put_u32(kEndMark);
    out.close();
    // Error reporting is off, so failed reads return 0 without a prompt.
    ASSERT_EQ(reader.open(path, 0, 1), 1);
  }
  void expect_at_end_mark() { EXPECT_EQ(reader.get_u32(), kEndMark); }

  // Has to come before path, whose initialiser calls it; members are initialised in order of
  // declaration.
  TempFolder temp;
  std::string path = temp.file("data.bin");
  Reader reader;
  ErrorBoxRecorder boxes;
};

using Readers = ::testing::Types<FileReader, MemReader, PassThroughReader>;
// Each TYPED_TEST below runs once per reader type.
TYPED_TEST_SUITE(PrefixedReading, Readers);

TYPED_TEST(PrefixedReading, BlocksAreCutOrZeroExtendedToTheCallersSize) {
  // For 10/16 the last 6 bytes become zero; for 300/0 the whole block is skipped. 0xFFFF is the
  // largest length a 16-bit prefix can hold. A block of 70000 is stored with prefix 0 and no
  // length at all, so the reader relies on the caller's size, and that row must ask for exactly
  // what was stored.
  struct Case {
    int stored, asked;
  } cases[] = {{10, 10}, {10, 4}, {10, 16}, {0xFFFF, 0xFFFF}, {70000, 70000}, {300, 0}};
  for (const Case& c : cases) {
    Bytes data = pattern(static_cast<size_t>(c.stored), 7);
    this->make([&](File& out) { ASSERT_EQ(out.write(data.data(), c.stored), 1); });
    // One extra byte of 0xAA stands guard behind the requested range.
    Bytes got(static_cast<size_t>(c.asked) + 1, 0xAA);
    EXPECT_EQ(this->reader.read(got.data(), c.asked), 1) << c.stored << "/" << c.asked;
    int common = std::min(c.stored, c.asked);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + common, data.begin())) << c.stored;
    for (int i = common; i < c.asked; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], 0) << c.stored << "/" << c.asked;
    EXPECT_EQ(got[static_cast<size_t>(c.asked)], 0xAA) << "wrote past the caller's buffer";
    this->expect_at_end_mark();
  }
  EXPECT_TRUE(this->boxes.boxes.empty());
}

TYPED_TEST(PrefixedReading, ArraysAreReshapedToTheCallersRecords) {
  // Three stored records of 8 bytes: 0x11.., 0x21.., 0x31..
  Bytes stored(24);
  // Each byte names its own place: record 1, byte 2 is 0x11 + 0x10 + 2 = 0x23, so a wrong stride
  // shows up at once.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 8; ++i)
      stored[static_cast<size_t>(r * 8 + i)] = static_cast<unsigned char>(0x11 + r * 0x10 + i);
  auto rec = [&](int r, int i) { return stored[static_cast<size_t>(r * 8 + i)]; };

  // Count and record size are adjusted independently. For 5x12 each stored record is followed by 4
  // zero bytes, and records 3 and 4 are all zero; for 2x4 the tail of each record and the whole
  // third record are skipped. Even 0x8 must move past all 24 stored bytes.
  struct Case {
    int count, size;
  } cases[] = {{3, 8}, {5, 12}, {2, 4}, {3, 6}, {1, 8}, {4, 8}, {0, 8}};
  for (const Case& c : cases) {
    this->make([&](File& out) { ASSERT_EQ(out.write_array(stored.data(), 3, 8), 1); });
    Bytes got(static_cast<size_t>(c.count * c.size) + 1, 0xAA);
    ASSERT_EQ(this->reader.read_array(got.data(), c.count, c.size), 1) << c.count << "x" << c.size;
    for (int r = 0; r < c.count; ++r) {
      for (int i = 0; i < c.size; ++i) {
        unsigned char want = (r < 3 && i < 8) ? rec(r, i) : 0;
        ASSERT_EQ(got[static_cast<size_t>(r * c.size + i)], want)
            << c.count << "x" << c.size << " record " << r << " byte " << i;
      }
    }
    EXPECT_EQ(got.back(), 0xAA) << "wrote past the caller's buffer";
    this->expect_at_end_mark();
  }
}

TYPED_TEST(PrefixedReading, LongArrayHeadersAreRead) {
  // A count or record size of 70000 does not fit the two 16-bit header fields. The empty array
  // takes the long header too, because zeros in the short fields are what announce it.
  struct Case {
    int count, size;
  } cases[] = {{0, 0}, {70000, 1}, {1, 70000}};
  for (const Case& c : cases) {
    Bytes data = pattern(static_cast<size_t>(c.count * c.size), 3);
    this->make([&](File& out) { ASSERT_EQ(out.write_array(data.data(), c.count, c.size), 1); });
    Bytes got(data.size());
    EXPECT_EQ(this->reader.read_array(got.data(), c.count, c.size), 1);
    EXPECT_EQ(got, data);
    this->expect_at_end_mark();
  }
}

// A stored block or array that claims more bytes than the file holds is an error: a block gives
// the bytes present and zeros, an array is refused whole, and nothing is read past the end.
TYPED_TEST(PrefixedReading, TruncatedBlocksAndArraysAreErrors) {
  // The row with 0xFFFFFFFF records of 8 bytes guards the size calculation: in 32 bits the product
  // would wrap to 0xFFFFFFF8, so it has to be checked against the file without overflowing.
  struct Case {
    Bytes file;
    bool array;
    Bytes present;
  } cases[] = {
      {{100, 0, 1, 2, 3}, false, {1, 2, 3}},                         // block of 100, 3 bytes present
      {{5}, false, {}},                                              // half a length
      {{10, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, {}},          // 10 records of 8, 10 bytes present
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0}, true, {}},  // 4G records
      {{0, 0, 0, 0, 3, 0}, true, {}},                                // cut long header
  };
  for (const Case& c : cases) {
    write_all(this->path, c.file);
    ASSERT_EQ(this->reader.open(this->path, 0, 1), 1);
    // Arrays are requested as 12 records of 8 bytes, hence 96. The 0xAA fill proves that a refused
    // read clears the whole buffer.
    Bytes got(c.array ? 96 : 100, 0xAA);
    int ok = c.array ? this->reader.read_array(got.data(), 12, 8) : this->reader.read(got.data(), 100);
    EXPECT_EQ(ok, 0);
    Bytes want = c.present;
    want.resize(got.size(), 0);
    EXPECT_EQ(got, want);
  }
  EXPECT_TRUE(this->boxes.boxes.empty()) << "no prompt without report_errors";
}

TYPED_TEST(PrefixedReading, ReportedReadFailuresAskToRetry) {
  write_all(this->path, {20, 0, 1, 2});
  ASSERT_EQ(this->reader.open(this->path, 1, 1), 1);
  // Yes causes a second attempt, which fails in the same way, and No gives up: two boxes for one
  // call. The two bytes present are kept and the other 18 are zero.
  this->boxes.answers = {IDYES, IDNO};
  Bytes got(20, 0xAA);
  EXPECT_EQ(this->reader.read(got.data(), 20), 0);
  ASSERT_EQ(this->boxes.boxes.size(), 2u);
  EXPECT_EQ(this->boxes.boxes[0].text, "Error reading file " + this->path + ", Retry ?");
  EXPECT_EQ(this->boxes.boxes[0].caption, "Quelmarch");
  EXPECT_EQ(got, (Bytes{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(File, PrefixedBlocksAndArraysHaveTheStoredLayout) {
  TempFolder temp;
  std::string path = temp.file("layout.bin");
  File f;
  ASSERT_EQ(f.create(path.c_str(), 1, 1), 1);
  Bytes small = {1, 2, 3};
  Bytes big(70000, 9);
  f.write(small.data(), 3);
  f.write(big.data(), 70000);
  f.write_array(small.data(), 3, 1);
  f.write_array(nullptr, 0, 0);
  f.write_array(big.data(), 70000, 1);
  f.put_u16(0xBEEF);  // never prefixed
  f.put_u32(0x01020304);
  f.close();

  // The first block is its 16-bit length, low byte first, and its data. The two zeros at the end
  // are the complete prefix of the 70000-byte block, whose length is not stored.
  Bytes want = {3, 0, 1, 2, 3, 0, 0};
  want.insert(want.end(), big.begin(), big.end());
  // Count 3 and size 1 as 16-bit fields, then the data. The empty array follows as 12 zero bytes:
  // two zero 16-bit fields, then a 32-bit count and size. The last array has the same long form,
  // with 70000 = 0x11170 stored as 70 11 01 00 and size 1.
  Bytes tail = {3, 0, 1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x70, 0x11, 1, 0, 1, 0, 0, 0};
  want.insert(want.end(), tail.begin(), tail.end());
  want.insert(want.end(), big.begin(), big.end());
  Bytes values = {0xEF, 0xBE, 4, 3, 2, 1};
  want.insert(want.end(), values.begin(), values.end());
  EXPECT_EQ(read_all(path), want);

  // Without prefixes the same calls write the bare bytes.
  ASSERT_EQ(f.create(path.c_str(), 1, 0), 1);
  f.write(small.data(), 3);
  f.write_array(small.data(), 3, 1);
  f.close();
  EXPECT_EQ(read_all(path), (Bytes{1, 2, 3, 1, 2, 3}));
}

TEST(File, PlainReadsAndValues) {
  TempFolder temp;
  std::string path = temp.file("plain.bin");
  write_all(path, {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 'c'});
  File f;
  ASSERT_EQ(f.open(path.c_str(), 0, 0), 1);
  EXPECT_EQ(f.size(), 9);
  EXPECT_EQ(f.get_u16(), 0x1234);
  EXPECT_EQ(f.get_u32(), 0x12345678u);
  char text[6];
  std::memset(text, 'X', sizeof text);
  // A short read gives what there is, clears the rest and fails.
  EXPECT_EQ(f.read(text, 5), 0);
  // Three bytes were left for a request of five: two are cleared, and the sixth, outside the
  // request, keeps its X.
  EXPECT_EQ(std::string(text, 6), std::string("abc\0\0X", 6));
  // At the end of the file a value reads as 0. With error reporting on, the same call would end
  // the program.
  EXPECT_EQ(f.get_u32(), 0u);

  // Order matters, since the third row starts where the second ended: 3 + 2 = 5. The fourth counts
  // back from the end: 9 - 1 = 8.
  struct Case {
    int offset, origin, position;
  } cases[] = {{2, -1, 2}, {3, 0, 3}, {2, 1, 5}, {-1, 2, 8}, {0, 2, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.seek(c.offset, c.origin), c.position);
    EXPECT_EQ(f.tell(), c.position);
  }
}

TEST(File, ReadRetriesFromWhereItStarted) {
  TempFolder temp;
  std::string path = temp.file("slow.bin");
  write_all(path, {6, 0, 'a', 'b'});
  // The prompt replacement is a plain function pointer, so its lambda cannot capture anything and
  // takes the path from a static.
  static std::string s_path;
  s_path = path;
  File f;
  ASSERT_EQ(f.open(path.c_str(), 1, 1), 1);
  ErrorBoxRecorder boxes;
  // The missing bytes arrive while the prompt is up; Yes reads the block again from its length.
  ErrorHandler::box_function = [](HWND, const char*, const char*, UINT) {
    write_all(s_path, {'c', 'd', 'e', 'f'}, "ab");
    return IDYES;
  };
  char got[6];
  EXPECT_EQ(f.read(got, 6), 1);
  EXPECT_EQ(std::string(got, 6), "abcdef");
  // The retry went back to offset 0, before the length, so one block was consumed: 2 + 6 = 8.
  EXPECT_EQ(f.tell(), 8);
}

TEST(File, AppendAndOpenRw) {
  TempFolder temp;
  std::string path = temp.file("log.bin");
  File f;
  ASSERT_EQ(f.append(path.c_str(), 1, 0), 1);
  f.put_u16(1);
  // The File is still open here. Reopening has to finish the earlier write first, as the value 1
  // must precede the 2 in the file.
  ASSERT_EQ(f.append(path.c_str(), 1, 0), 1);
  f.put_u16(2);
  ASSERT_EQ(f.open_rw(f.name, 1, 0), 1);  // by its own name
  EXPECT_EQ(f.get_u16(), 1);
  // Reading the first value left the position at 2, so this overwrites the 2 with 7 instead of
  // appending.
  f.put_u16(7);
  f.close();
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(read_all(path), (Bytes{1, 0, 7, 0}));
  EXPECT_EQ(delete_file(path.c_str()), 1);
  EXPECT_EQ(delete_file(path.c_str()), 0);
}

// The call ends the program, its error box's text matching `message`.
template <class Call>
void ExpectFatal(Call call, const std::string& message) {
  // The recorder is created inside the statement so that it exists in the child process. The
  // message is matched as a regular expression against the child's stderr, which is why callers
  // escape the dots.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        call();
      },
      ::testing::ExitedWithCode(kFatalExitStatus), message);
}

TEST(FileDeathTest, OpenFailuresEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Death tests run again in a child, which makes its own folder: expectations match names only.
  TempFolder temp;
  std::string missing = temp.file("missing.bin");
  std::string nowhere = temp.file("no/such/folder.bin");
  std::string too_long(261, 'n');
  struct Case {
    // A member pointer lets one table drive all four ways of opening.
    int (File::*open)(const char*, int, int);
    std::string name;
    // Both values appear because a failed open is fatal either way; the flag only matters for
    // later reads and writes.
    int report;
    std::string expected;
  } cases[] = {
      {&File::open, missing, 0, "Error opening file [^ ]*missing\\.bin\\."},
      {&File::open, missing, 1, "Error opening file [^ ]*missing\\.bin\\."},
      {&File::open_rw, missing, 0, "Error opening file [^ ]*missing\\.bin\\."},
      {&File::create, nowhere, 0, "Error creating file [^ ]*no/such/folder\\.bin"},
      {&File::append, nowhere, 0, "Error appending file [^ ]*no/such/folder\\.bin\\."},
      {&File::open, too_long, 1, "File : file name is too long\\."},
  };
  for (const Case& c : cases) {
    ExpectFatal(
        [&] {
          File f;
          (f.*c.open)(c.name.c_str(), c.report, 0);
        },
        c.expected);
  }
  ExpectFatal(
      [&] {
        FileMem m;
        m.open(missing.c_str(), 1, 0);
      },
      "Error opening file [^ ]*missing\\.bin\\.");
}

TEST(FileDeathTest, ReportedValueReadsAndWritesEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder temp;
  std::string path = temp.file("short.bin");
  write_all(path, {1, 2});
  // Unlike a failed block read, which offers a retry, a reported failure to read a single value is
  // fatal at once: four bytes are wanted and two exist.
  ExpectFatal(
      [&] {
        File f;
        f.open(path.c_str(), 1, 0);
        f.get_u32();
      },
      "Error reading file [^ ]*short\\.bin");
  ExpectFatal(
      [&] {
        FileMem m;
        m.open(path.c_str(), 1, 0);
        m.get_u32();
      },
      "Error reading file [^ ]*short\\.bin");
  ExpectFatal(
      [&] {
        File f;
        f.open(path.c_str(), 1, 0);  // read only
        f.put_u16(1);
      },
      "Error writing file [^ ]*short\\.bin");
}

// Without a display the prompt gives its default answer, No, so an unattended run never retries
// a read that cannot succeed forever.
TEST(File, UnattendedRetryPromptAnswersNo) {
  TempFolder temp;
  std::string path = temp.file("cut.bin");
  write_all(path, {9, 0, 1});
  File f;
  ASSERT_EQ(f.open(path.c_str(), 1, 1), 1);
  char got[9];
  ::testing::internal::CaptureStderr();
  // No recorder is installed here, so the prompt takes its real path and its text lands on stderr.
  EXPECT_EQ(f.read(got, 9), 0);
  std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Error reading file " + path + ", Retry ?"), std::string::npos) << shown;
}

// While another box is up a failed open returns 0 and leaves the file closed.
TEST(File, OpenFailureDuringAnotherBoxReturnsZero) {
  TempFolder temp;
  ErrorBoxRecorder boxes;
  // Set by hand to act as if a box were showing. The same failed opens would otherwise end the
  // program.
  ErrorHandler::in_error = 1;
  File f;
  EXPECT_EQ(f.open(temp.file("missing").c_str(), 1, 0), 0);
  EXPECT_FALSE(f.is_open());
  FileMem m;
  EXPECT_EQ(m.open(temp.file("missing").c_str(), 1, 0), 0);
  EXPECT_EQ(m.get_size(), 0);
  // The flag is shared by the whole process, so it must be cleared before other tests run.
  ErrorHandler::in_error = 0;
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace QM_FILE_LOCAL
