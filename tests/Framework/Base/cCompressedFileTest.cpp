/*
 * These tests drive cCompressedFile through real files in a temporary folder and check both its
 * results and its bytes on disk. The layout they pin down is three little-endian 32-bit words
 * (format word 1, compressed size, raw size) followed by one zlib stream. Helpers build such files
 * by hand or through the class, so a file can be written one way and read back the other. Further
 * tests cover how memory grows, the seek rules in both modes, and how damaged headers and streams
 * are turned down. Each stream must be closed or destroyed before its file is looked at on disk.
 */
#include "Framework/Base/cCompressedFile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

// Lets the tests see the stream's allocation.
class Probe : public cCompressedFile {
public:
  // Reads the allocated size, not the bytes in use, so tests can put a bound on memory as well as
  // check results.
  int32_t Capacity() const { return m_Capacity; }
};

// Takes ints so that values above 0x7F, such as 0x9C, can be listed without a cast; each is cut to
// its low eight bits.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Gives four bytes, low byte first: Int32(8) is 08 00 00 00. Three of these in a row make the
// 12-byte header.
std::string Int32(int32_t v) {
  std::string s;
  append_le32(s, static_cast<uint32_t>(v));
  return s;
}

// Text-like data that compresses well.
std::string Words(size_t n) {
  static const char* const kWords[] = {"army ", "city ", "gold ", "portal ", "demon ", "lair ", "stone "};
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    // The seed is fixed, so each run gets the same text. The word is picked from the upper bits
    // because the low bits of such a generator repeat after short cycles.
    s += kWords[(x >> 16) % 7];
  }
  // The last word may run past n, so the surplus is cut to give exactly n bytes.
  s.resize(n);
  return s;
}

// Data that does not compress.
std::string Noise(size_t n) {
  std::string s(n, 0);
  uint32_t x = 99;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte of the state, the least regular one, so deflate finds next to nothing to
    // shorten.
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// True only if the open, the full write and the close all succeed. Empty data skips Write, so the
// file then holds just what Open and Close produce.
bool WriteStream(const std::string& path, const std::string& data) {
  cCompressedFile file;
  if (!file.Open(path.c_str(), kFileWrite)) return false;
  if (!data.empty() && file.Write(data.data(), static_cast<int32_t>(data.size())) != static_cast<int32_t>(data.size()))
    return false;
  return file.Close();
}

std::string ZlibOf(const std::string& data) {
  // compressBound gives the worst-case length. compress2 then overwrites size with the length
  // really used, and the final resize cuts the string to it.
  uLongf size = compressBound(data.size());
  std::string out(size, 0);
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
            Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

TEST(cCompressedFile, EmptyStreamIsTwentyBytes) {
  TempFolder folder;
  ASSERT_TRUE(WriteStream(folder / "empty.qsc", ""));
  // Twelve header bytes with compressed size 8 and raw size 0, then the 8 bytes zlib gives for
  // empty input: 12 + 8 = 20.
  EXPECT_EQ(folder.Read("empty.qsc"),
            Int32(1) + Int32(8) + Int32(0) + Bytes({0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));

  cCompressedFile file;
  // The file was written as empty.qsc, so opening it in capitals also needs a lookup that ignores
  // case.
  ASSERT_TRUE(file.Open((folder / "EMPTY.QSC").c_str(), kFileRead));
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_EQ(file.GetCompressedSize(), 8);
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0);
  // The second read shows that the end is a lasting state: it keeps giving 0 and does not turn
  // into an error.
  EXPECT_EQ(file.Read(&c, 1), 0);
}

TEST(cCompressedFile, LargeStreamGrowsInStepsAndReadsBack) {
  TempFolder folder;
  std::string data = Words(300000);
  {
    Probe file;
    EXPECT_EQ(file.Capacity(), 131072);
    ASSERT_TRUE(file.Open((folder / "big.qsc").c_str(), kFileWrite));
    EXPECT_EQ(file.GetSize(), 0) << "0 while writing";
    // Field-sized writes, as Save functions make them.
    for (size_t at = 0; at < data.size(); at += 1000) ASSERT_EQ(file.Write(data.data() + at, 1000), 1000);
    // 300000 bytes do not fit in two steps of 131072 (262144), so the buffer ends at three: 3 *
    // 131072 = 393216.
    EXPECT_EQ(file.Capacity(), 393216);
    EXPECT_TRUE(file.Close());
    // Close gives the grown buffer back and returns to the one-step size seen before Open.
    EXPECT_EQ(file.Capacity(), 131072);
    EXPECT_EQ(file.GetSize(), -1) << "closed";
  }
  std::string disk = folder.Read("big.qsc");
  ASSERT_GE(disk.size(), 12u);
  EXPECT_EQ(le_i32(&disk[0]), 1);
  EXPECT_EQ(le_i32(&disk[8]), 300000);
  // The compressed size counts the zlib stream alone, without the 12 header bytes.
  EXPECT_EQ(static_cast<size_t>(le_i32(&disk[4])), disk.size() - 12);
  // The 300 separate writes must leave no trace: the stream equals that of a single compress2 call
  // over the whole data.
  EXPECT_EQ(disk.substr(12), ZlibOf(data)) << "one zlib stream at the default level";

  cCompressedFile file;
  ASSERT_TRUE(file.Open((folder / "big.qsc").c_str(), kFileRead));
  EXPECT_EQ(file.GetSize(), 300000);
  std::string back(300000, 0);
  size_t at = 0;
  // The sizes add up to exactly 300000. The 131072-byte read runs from 70005 to 201077 and so
  // crosses the first step boundary; the last read crosses the second at 262144.
  for (int32_t n : {4, 1, 70000, 131072, 98923}) {
    ASSERT_EQ(file.Read(&back[at], n), n);
    at += static_cast<size_t>(n);
  }
  EXPECT_TRUE(back == data);
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0) << "at the end";
}

// A small file may claim a large stream: memory follows what really inflates, not the claim.
TEST(cCompressedFile, ReadBufferGrowsWithTheStreamNotWithItsDeclaredSize) {
  TempFolder folder;
  const std::string data = Noise(600000);
  const std::string stream = ZlibOf(data);
  // The largest size a file of this length may declare; the stream ends long before it.
  const int32_t claimed = 1 << 30;
  // The division rounds down, so adding one makes compressed * kMaxRatio exceed the claim and the
  // header passes the ratio check. The zero padding below makes the file as long as that
  // compressed size says.
  const int32_t compressed = claimed / cCompressedFile::kMaxRatio + 1;
  folder.MakeFile("claim.qsc", Int32(1) + Int32(compressed) + Int32(claimed) + stream +
                                   std::string(static_cast<size_t>(compressed) - stream.size(), '\0'));
  const int32_t step = cCompressedFile::kStep;
  Probe file;
  ASSERT_TRUE(file.Open((folder / "claim.qsc").c_str(), kFileRead));
  EXPECT_EQ(file.GetSize(), claimed);
  // Opening alone may not allocate for the claimed size, so at most one step is held here.
  EXPECT_LE(file.Capacity(), step);
  std::string back(200000, 0);
  ASSERT_EQ(file.Read(&back[0], 200000), 200000);
  EXPECT_TRUE(back == data.substr(0, 200000));
  EXPECT_LE(file.Capacity(), 4 * step);
  int32_t got = 0;
  // The stream really holds 600000 bytes, of which 200000 are already read. The loop ends at the
  // first negative result, and the cap of 20 stops it if none comes.
  for (int i = 0; i < 20 && got >= 0; ++i) got = file.Read(&back[0], 200000);
  EXPECT_EQ(got, -1) << "the stream ended before its declared size";
  EXPECT_LE(file.Capacity(), 8 * step);
}

TEST(cCompressedFile, ShortReadAtTheEnd) {
  TempFolder folder;
  ASSERT_TRUE(WriteStream(folder / "two.bin", "hi"));
  cCompressedFile file((folder / "two.bin").c_str(), kFileRead);
  ASSERT_TRUE(file.Open());
  char buffer[4] = {0};
  // Four bytes are asked for and two exist: the result is the count delivered, not an error.
  EXPECT_EQ(file.Read(buffer, 4), 2);
  EXPECT_EQ(std::string(buffer, 2), "hi");
}

TEST(cCompressedFile, SeekBackwardsReadsFromMemory) {
  TempFolder folder;
  // Noise hardly compresses, so the file is close to 300000 bytes long and cutting it to 2000
  // really removes most of the stream.
  std::string data = Noise(300000);
  ASSERT_TRUE(WriteStream(folder / "noise.bin", data));

  cCompressedFile file;
  ASSERT_TRUE(file.Open((folder / "noise.bin").c_str(), kFileRead));
  char first[10];
  ASSERT_EQ(file.Read(first, 10), 10);
  // Cut the disk file under the open stream: only bytes already decoded can come back now.
  ASSERT_EQ(truncate((folder / "noise.bin").c_str(), 2000), 0);
  EXPECT_EQ(file.Seek(0, 0), 0);
  char again[10];
  ASSERT_EQ(file.Read(again, 10), 10);
  EXPECT_EQ(memcmp(again, data.data(), 10), 0);
  // This offset lies far beyond the 10 bytes returned so far, so the first small read must have
  // fetched well ahead of what it handed out.
  EXPECT_EQ(file.Seek(100000, 0), 100000);
  ASSERT_EQ(file.Read(again, 10), 10);
  EXPECT_EQ(memcmp(again, data.data() + 100000, 10), 0);
  std::vector<char> rest(200000);
  // From position 100010 an intact stream would give a short count of 199990. A broken one gives
  // -1, so callers can tell the end from damage.
  EXPECT_EQ(file.Read(rest.data(), 200000), -1) << "the rest of the stream is gone";
}

TEST(cCompressedFile, SeekRules) {
  TempFolder folder;
  ASSERT_TRUE(WriteStream(folder / "s.bin", "0123456789"));
  cCompressedFile file;
  ASSERT_TRUE(file.Open((folder / "s.bin").c_str(), kFileRead));
  char c;
  struct Case {
    int32_t offset;
    int16_t origin;
    int32_t result;
  } reads[] = {
      {10, 0, -1},                                                               // U itself
      {3, 0, 3},   {2, 1, 5}, {-5, 1, 0}, {-1, 0, -1}, {-4, 2, 6}, {-7, 1, -1},  // before the start
      {4, 9, -1},                                                                // unknown origin
  };
  // The cases share one stream, so order matters: 3, then 3 + 2 = 5, then 5 - 5 = 0, a refused -1,
  // then 10 - 4 = 6. The two refused moves after that must leave the position at 6, which the read
  // below confirms.
  for (const Case& k : reads) {
    EXPECT_EQ(file.Seek(k.offset, k.origin), k.result) << k.offset << "," << k.origin;
  }
  ASSERT_EQ(file.Read(&c, 1), 1);
  EXPECT_EQ(c, '6');
  // The read moved the position to 7, so 7 + 5 = 12. An absolute move to 10 was refused above, yet
  // a relative one may pass the end, and reading there gives 0.
  EXPECT_EQ(file.Seek(5, 1), 12) << "past U through a relative move";
  EXPECT_EQ(file.Read(&c, 1), 0);
  EXPECT_EQ(file.Write("x", 1), -1) << "wrong mode";
  file.Close();

  ASSERT_TRUE(file.Open((folder / "w.bin").c_str(), kFileWrite));
  EXPECT_EQ(file.Read(&c, 1), -1) << "wrong mode";
  EXPECT_TRUE(file.SeekStart());
  EXPECT_EQ(file.Seek(0, 0), -1) << "nothing written: nothing to rewind";
  file.Write("abcdef", 6);
  // Six bytes are written, so 6 is the current position; the target has to be smaller than that.
  EXPECT_EQ(file.Seek(6, 0), -1) << "writing moves back only";
  EXPECT_EQ(file.Seek(2, 0), 2);
  // Written at position 2, this leaves the position at 4, so Close stores "abXY" and drops "ef".
  file.Write("XY", 2);
  EXPECT_TRUE(file.Close());
  ASSERT_TRUE(file.Open((folder / "w.bin").c_str(), kFileRead));
  EXPECT_EQ(file.GetSize(), 4) << "bytes past the final position are dropped";
  char buffer[4];
  ASSERT_EQ(file.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "abXY");
}

TEST(cCompressedFile, OtherModesOpenWithoutBuffers) {
  TempFolder folder;
  cCompressedFile file;
  // The open succeeds in this mode, but both Read and Write then answer -1.
  ASSERT_TRUE(file.Open((folder / "rw.bin").c_str(), kFileReadWrite));
  char c;
  EXPECT_EQ(file.Read(&c, 1), -1);
  EXPECT_EQ(file.Write("x", 1), -1);
  EXPECT_FALSE(file.Open((folder / "rw.bin").c_str(), kFileRead)) << "already open";
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Open((folder / "missing.bin").c_str(), kFileRead));
}

TEST(cCompressedFile, DestructorStoresAWrittenStream) {
  TempFolder folder;
  {
    // No Close is called: the end of this scope has to compress and store the data before the
    // second object opens the file.
    cCompressedFile file;
    ASSERT_TRUE(file.Open((folder / "auto.bin").c_str(), kFileWrite));
    file.Write("scenario", 8);
  }
  cCompressedFile file;
  ASSERT_TRUE(file.Open((folder / "auto.bin").c_str(), kFileRead));
  char buffer[8];
  ASSERT_EQ(file.Read(buffer, 8), 8);
  EXPECT_EQ(std::string(buffer, 8), "scenario");
}

TEST(cCompressedFile, RefusesBadHeaders) {
  std::string stream = ZlibOf("hello world");
  // Each case below alters one part of an otherwise valid file. The last one claims c * 1032 + 1
  // raw bytes, one more than deflate's highest ratio of 1032 to 1 allows.
  int32_t c = static_cast<int32_t>(stream.size());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"format word 91", Int32(91) + Int32(c) + Int32(11) + stream},
      {"format word 0", Int32(0) + Int32(c) + Int32(11) + stream},
      {"empty file", ""},
      {"short header", Int32(1) + Int32(c)},
      {"negative compressed size", Int32(1) + Int32(-1) + Int32(11) + stream},
      {"negative raw size", Int32(1) + Int32(c) + Int32(-11) + stream},
      {"compressed size past the file", Int32(1) + Int32(c + 1) + Int32(11) + stream},
      {"huge compressed size", Int32(1) + Int32(0x7FFFFFFF) + Int32(11) + stream},
      {"raw size over the limit", Int32(1) + Int32(c) + Int32(0x7FFFFFF0) + stream},
      {"raw size beyond what deflate can give", Int32(1) + Int32(c) + Int32(c * 1032 + 1) + stream},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempFolder folder;
    folder.MakeFile("bad.qsc", k.bytes);
    cCompressedFile file;
    EXPECT_FALSE(file.Open((folder / "bad.qsc").c_str(), kFileRead));
    EXPECT_FALSE(file.IsOpen());
    char b;
    // After a refused Open the object acts as closed: Read gives 0, not the -1 of a wrong mode,
    // and Close still succeeds.
    EXPECT_EQ(file.Read(&b, 1), 0);
    EXPECT_TRUE(file.Close());
  }
}

// Reads a stream whole: the bytes, or nothing when it was refused or found corrupt.
bool ReadStream(const std::string& path, std::string& out) {
  cCompressedFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  // The length comes from the header, so a wrong raw size also changes how much is asked for: a
  // file claiming 3999 is read for 3999 bytes and must still fail.
  out.assign(static_cast<size_t>(file.GetSize()), 0);
  if (out.empty()) return true;
  return file.Read(&out[0], static_cast<int32_t>(out.size())) == static_cast<int32_t>(out.size());
}

TEST(cCompressedFile, TruncatedAndAlteredStreamsAreRefused) {
  TempFolder folder;
  std::string data = Words(4000);
  ASSERT_TRUE(WriteStream(folder / "good.bin", data));
  const std::string good = folder.Read("good.bin");
  // Offset 4 holds the compressed size and the stream starts at 12. The cases below recombine
  // these parts so that a header can agree with the file length while the stream itself is wrong.
  const int32_t c = le_i32(&good[4]);
  const std::string stream = good.substr(12);

  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"file cut in the stream", good.substr(0, good.size() / 2)},
      {"file cut after the header", good.substr(0, 12)},
      {"stream cut, sizes patched", Int32(1) + Int32(c / 2) + Int32(4000) + stream.substr(0, c / 2)},
      {"raw size one short", Int32(1) + Int32(c) + Int32(3999) + stream},
      {"raw size one long", Int32(1) + Int32(c) + Int32(4001) + stream},
      {"checksum altered", good.substr(0, good.size() - 1) + Bytes({good.back() ^ 0x01})},
      {"preset dictionary flag", Int32(1) + Int32(c) + Int32(4000) + Bytes({0x78, 0xBB}) + stream.substr(2)},
      {"not zlib at all", Int32(1) + Int32(c) + Int32(4000) + std::string(static_cast<size_t>(c), 'Z')},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    folder.MakeFile("bad.bin", k.bytes);
    std::string out;
    EXPECT_FALSE(ReadStream(folder / "bad.bin", out));
  }
  // One flipped bit in every byte of the zlib stream: never wrong bytes. Either the stream
  // is refused, or the flip hit bits that deflate ignores (the padding of the last byte).
  for (size_t i = 12; i < good.size(); ++i) {
    std::string bytes = good;
    // The flipped bit moves along with the byte: at i = 12 it is bit 4, mask 0x10. Starting at 12
    // leaves the header intact.
    bytes[i] = static_cast<char>(bytes[i] ^ (1 << (i % 8)));
    folder.MakeFile("bad.bin", bytes);
    std::string out;
    if (ReadStream(folder / "bad.bin", out)) {
      EXPECT_TRUE(out == data) << "bit flipped at " << i;
    }
  }
}

}  // namespace QM_FILE_LOCAL
