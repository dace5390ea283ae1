/*
 * These tests compare three streams that share one calling pattern: cFile on disk, cMemoryFile in
 * memory and cBufferedFile, which collects disk access in larger pieces. A stream is given a name
 * and mode, opened, read, written or moved, and closed, with the contents then checked through
 * TempFolder or by opening it again. Much of the work lies in the edges, where the classes differ:
 * results on closed streams, moves outside the data, wrong modes and what each mode does to
 * contents already there.
 */
#include "Framework/Base/cFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <string>
#include <vector>

#include "Framework/Base/cBufferedFile.h"
#include "Framework/Base/cMemoryFile.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// Reads from the current position, not from the start, until a read gives 0 or a negative result.
// A failed read therefore looks like the end.
std::string ReadAll(cFile& file) {
  std::string out;
  char buffer[1000];
  int32_t got;
  while ((got = file.Read(buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
  return out;
}

// Sets both times straight through the system call, without the path layer, so relative must be
// spelled as it is on disk. Fixed times spare the tests from waiting for the clock to move.
void SetTime(const TempFolder& folder, const std::string& relative, time_t when) {
  struct utimbuf times = {when, when};
  ASSERT_EQ(utime((folder / relative).c_str(), &times), 0);
}

// ---- cFile ----

TEST(cFile, ModesOnMissingAndExistingFiles) {
  struct Case {
    int16_t mode;
    bool existing;
    bool opens;
    const char* contentsAfterWrite;  // "AB" written after opening; null: not written
  } cases[] = {
      {kFileRead, false, false, nullptr},  {kFileRead, true, true, nullptr},
      {kFileReadWrite, false, true, "AB"}, {kFileReadWrite, true, true, "ABllo"},
      {kFileWrite, false, true, "AB"},     {kFileWrite, true, true, "AB"},
      {kFileAppend, false, true, "AB"},    {kFileAppend, true, true, "helloAB"},
      {4, true, false, nullptr},           {-1, true, false, nullptr},
  };
  // On a file holding "hello", writing "AB" shows the difference between modes: read-write
  // overwrites in place (ABllo), write empties first (AB), append goes to the end (helloAB). Modes
  // 4 and -1 fail even though the file exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.existing ? " existing" : " missing"));
    TempFolder folder;
    if (c.existing) folder.MakeFile("f.bin", "hello");
    cFile file;
    EXPECT_EQ(file.Open((folder / "f.bin").c_str(), c.mode), c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    if (c.contentsAfterWrite) {
      EXPECT_EQ(file.Write("AB", 2), 2);
      // Closed first so that buffered bytes reach the disk before the contents are compared.
      file.Close();
      EXPECT_EQ(folder.Read("f.bin"), c.contentsAfterWrite);
    }
  }
}

TEST(cFile, NamesGoThroughThePathLayer) {
  TempFolder folder;
  folder.MakeFile("Maps/Data.BIN", "0123456789");
  cFile file;
  ASSERT_TRUE(file.Open((folder.Path() + "\\MAPS\\data.bin").c_str(), kFileRead));
  EXPECT_EQ(file.GetSize(), 10);
  EXPECT_EQ(ReadAll(file), "0123456789");
  // A null buffer is fine here because the length is zero.
  EXPECT_EQ(file.Read(nullptr, 0), 0);
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0) << "at the end";
}

TEST(cFile, OpenTwiceKeepsTheFirstHandle) {
  TempFolder folder;
  folder.MakeFile("a.txt", "first");
  folder.MakeFile("b.txt", "second");
  cFile file((folder / "a.txt").c_str(), kFileRead);
  EXPECT_FALSE(file.IsOpen()) << "the constructor only stores";
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.Open());
  EXPECT_FALSE(file.Open((folder / "b.txt").c_str(), kFileRead));
  // The refused Open for b.txt must not replace the stored name, or the reopening below would read
  // the wrong file.
  EXPECT_STREQ(file.GetName(), (folder / "a.txt").c_str());
  EXPECT_EQ(ReadAll(file), "first");
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Open()) << "a closed file opens again with its stored name";
  EXPECT_EQ(ReadAll(file), "first");
}

TEST(cFile, RefusesEmptyAndOverlongNames) {
  cFile file;
  // No name was ever stored, so there is nothing to open.
  EXPECT_FALSE(file.Open());
  EXPECT_FALSE(file.Open("", kFileWrite));
  EXPECT_FALSE(file.Open(nullptr, kFileWrite));
  TempFolder folder;
  std::string longName = folder / std::string(300, 'x');
  EXPECT_FALSE(file.Open(longName.c_str(), kFileWrite));
  EXPECT_FALSE(file.IsOpen());
}

TEST(cFile, SeekReadWriteAndClosedStreams) {
  TempFolder folder;
  cFile file;
  char c = 0;
  // On a closed stream these calls answer 0 and not -1, so a caller cannot tell them from a move
  // to the start or an empty transfer.
  EXPECT_EQ(file.Seek(5, 0), 0) << "closed";
  EXPECT_EQ(file.Read(&c, 1), 0);
  EXPECT_EQ(file.Write("x", 1), 0);

  ASSERT_TRUE(file.Open((folder / "s.bin").c_str(), kFileReadWrite));
  EXPECT_EQ(file.Write("abcdefghij", 10), 10);
  EXPECT_EQ(file.Seek(3, 0), 3);
  EXPECT_EQ(file.Read(&c, 1), 1);
  EXPECT_EQ(c, 'd');
  // The one-byte read left the position at 4, so 4 + 2 = 6. Origin 2 adds to the length: 10 - 1 =
  // 9.
  EXPECT_EQ(file.Seek(2, 1), 6);
  EXPECT_EQ(file.Seek(-1, 2), 9);
  EXPECT_EQ(file.Seek(-100, 0), -1) << "a failed move";
  EXPECT_TRUE(file.SeekStart());
  EXPECT_EQ(file.Read(&c, 1), 1);
  EXPECT_EQ(c, 'a');
  EXPECT_TRUE(file.SeekEnd());
  EXPECT_EQ(file.Read(&c, 1), 0);
  EXPECT_EQ(file.GetSize(), 10);
}

TEST(cFile, SizeOfAClosedFileLeavesItAlone) {
  TempFolder folder;
  folder.MakeFile("keep.bin", "12345");
  cFile written((folder / "keep.bin").c_str(), kFileWrite);
  // The stored mode is write, and opening with it would empty the file. The size has to be found
  // without using that mode, and the stream stays closed afterwards.
  EXPECT_EQ(written.GetSize(), 5);
  EXPECT_FALSE(written.IsOpen());
  EXPECT_EQ(folder.Read("keep.bin"), "12345") << "a size query must not empty the file";
  // Read-write mode creates a missing file, so the size query must not open with it either.
  cFile missing((folder / "none.bin").c_str(), kFileReadWrite);
  EXPECT_EQ(missing.GetSize(), 0);
  EXPECT_FALSE(folder.Exists("none.bin"));
}

TEST(cFile, IsUpToDateComparesLastWriteTimes) {
  TempFolder folder;
  folder.MakeFile("cache.bin", "c");
  folder.MakeFile("data.xml", "d");
  // The cache is given the later time, so it starts out newer than its source.
  SetTime(folder, "cache.bin", 2000000);
  SetTime(folder, "data.xml", 1000000);

  cFile cache((folder / "cache.bin").c_str(), kFileRead);
  EXPECT_TRUE(cache.IsUpToDate((folder / "data.xml").c_str()));
  EXPECT_FALSE(cache.IsOpen()) << "closed again";
  EXPECT_TRUE(cache.IsUpToDate((folder / "missing.xml").c_str())) << "a missing file is older than any";

  SetTime(folder, "data.xml", 3000000);
  // The source is now newer, at 3000000 against 2000000, and is still found when named in
  // capitals.
  EXPECT_FALSE(cache.IsUpToDate((folder / "DATA.XML").c_str()));
  ASSERT_TRUE(cache.Open());
  EXPECT_FALSE(cache.IsUpToDate((folder / "data.xml").c_str()));
  EXPECT_TRUE(cache.IsOpen()) << "an open file stays open";

  SetTime(folder, "data.xml", 2000000);
  EXPECT_TRUE(cache.IsUpToDate((folder / "data.xml").c_str())) << "equal times count as up to date";

  cFile gone((folder / "gone.bin").c_str(), kFileRead);
  // Here the stream's own file is missing, which counts as out of date, the reverse of a missing
  // source.
  EXPECT_FALSE(gone.IsUpToDate((folder / "data.xml").c_str()));

  // A closed file stored with the write mode is looked at, not emptied.
  cFile writer((folder / "cache.bin").c_str(), kFileWrite);
  // The result does not matter; the check below looks for the side effect of opening in write
  // mode.
  writer.IsUpToDate((folder / "data.xml").c_str());
  EXPECT_EQ(folder.Read("cache.bin"), "c");
}

// ---- cMemoryFile ----

TEST(cMemoryFile, ContentsStayUnderTheirName) {
  cMemoryFile memory;
  EXPECT_EQ(memory.GetSize(), 0);
  ASSERT_TRUE(memory.Open("snapshot", kFileWrite));
  EXPECT_FALSE(memory.Open("snapshot", kFileRead)) << "already open";
  EXPECT_EQ(memory.Write("0123456789", 10), 10);
  // Close keeps the contents in the object, so each later Open under the same name carries on with
  // them.
  EXPECT_TRUE(memory.Close());

  ASSERT_TRUE(memory.Open("snapshot", kFileRead));
  EXPECT_EQ(ReadAll(memory), "0123456789");
  memory.Close();

  ASSERT_TRUE(memory.Open("snapshot", kFileAppend));
  EXPECT_EQ(memory.Write("ab", 2), 2);
  memory.Close();
  ASSERT_TRUE(memory.Open("snapshot", kFileReadWrite));
  // Read-write starts at the beginning and keeps the contents: the ten bytes and the two appended
  // ones.
  EXPECT_EQ(ReadAll(memory), "0123456789ab");
  memory.Close();

  ASSERT_TRUE(memory.Open("snapshot", kFileWrite));
  EXPECT_EQ(memory.GetSize(), 0) << "mode 2 under its own name starts empty";
  EXPECT_EQ(memory.Write("xy", 2), 2);
  memory.Close();

  ASSERT_TRUE(memory.Open("other", kFileRead));
  EXPECT_EQ(memory.GetSize(), 0) << "another name finds nothing";
  EXPECT_FALSE(memory.Open("", kFileRead));
}

TEST(cMemoryFile, SeekAndReadAtTheEdges) {
  cMemoryFile memory;
  char buffer[16];
  EXPECT_EQ(memory.Seek(3, 0), 0) << "closed";
  ASSERT_TRUE(memory.Open("m", kFileWrite));
  ASSERT_EQ(memory.Write("0123456789", 10), 10);
  // The offset is subtracted from the end here, 10 - 2 = 8, while cFile adds it and would need -2
  // for the same place.
  EXPECT_EQ(memory.Seek(2, 2), 8) << "origin 2 counts back from the end";
  EXPECT_EQ(memory.Read(buffer, 16), 2) << "only what is left";
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(memory.Read(buffer, 1), 0);
  // The reads ended at 10, so 10 - 4 = 6. The position is now inside the data, which is why the
  // write below is refused.
  EXPECT_EQ(memory.Seek(-4, 1), 6);
  EXPECT_EQ(memory.Write("x", 1), 0) << "writes append only";
  // A move outside the data is accepted and reported as it is; the reads are what guard both
  // edges, giving 0 there.
  EXPECT_EQ(memory.Seek(-3, 0), -3);
  EXPECT_EQ(memory.Read(buffer, 4), 0) << "before the start";
  EXPECT_EQ(memory.Seek(20, 0), 20);
  EXPECT_EQ(memory.Read(buffer, 4), 0) << "past the end";
  EXPECT_EQ(memory.Seek(1, 7), 0) << "unknown origin rewinds";
  memory.Close();
  EXPECT_EQ(memory.Read(buffer, 3), 3) << "reads need not be open";
}

TEST(cMemoryFile, ReserveKeepsContents) {
  cMemoryFile memory;
  ASSERT_TRUE(memory.Open("r", kFileWrite));
  std::vector<char> big(50000, 'q');
  ASSERT_EQ(memory.Write(big.data(), 50000), 50000);
  // Growing has to carry the 50000 bytes over to the new room, and the later request for 10 must
  // not cut them down.
  memory.Reserve(200000);
  EXPECT_EQ(memory.GetSize(), 50000);
  memory.Reserve(10);
  EXPECT_EQ(memory.GetSize(), 50000);
}

// ---- cBufferedFile ----

std::string Pattern(size_t n) {
  std::string s(n, 0);
  // With i * 7 alone the letters would repeat every 26 places; adding i / 13 shifts the pattern
  // along, so a piece written at the wrong offset shows up. At i = 13 the sum is 91 + 1 = 92, and
  // 92 % 26 = 14 gives 'o'.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return s;
}

TEST(cBufferedFile, WritesThroughChunksAndFlushesAtClose) {
  TempFolder folder;
  std::string data = Pattern(250123);
  cBufferedFile file;
  ASSERT_TRUE(file.Open((folder / "buf.bin").c_str(), kFileWrite));
  size_t at = 0;
  // The steps add up to 250123, the full length. They mix tiny writes with ones just below and
  // just above 100000 so that pieces of very different size have to join without a gap.
  for (size_t step : {7u, 99999u, 100001u, 3u, 50113u}) {
    ASSERT_EQ(file.Write(data.data() + at, static_cast<int32_t>(step)), static_cast<int32_t>(step));
    at += step;
  }
  ASSERT_EQ(at, data.size());
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0) << "a write-only disk file reads nothing";
  EXPECT_TRUE(file.Close());
  // Compared only after Close, which has to flush whatever is still buffered.
  EXPECT_EQ(folder.Read("buf.bin"), data);
}

TEST(cBufferedFile, ReadsTheWholeFileAndSeeksWithinIt) {
  TempFolder folder;
  folder.MakeFile("in.bin", "0123456789");
  cBufferedFile file;
  ASSERT_TRUE(file.Open((folder / "IN.bin").c_str(), kFileRead));
  EXPECT_EQ(file.Write("x", 1), -1);
  char buffer[8];
  EXPECT_EQ(file.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file.Seek(2, 1), 6) << "relative to the read position";
  // Eight bytes are asked for at position 6 of 10, so four come back and the next read gives 0.
  EXPECT_EQ(file.Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.Read(buffer, 8), 0);
  EXPECT_EQ(file.Seek(-3, 2), 7);
  // The position is 7, so this would land at -13. It is refused with -1, where cMemoryFile would
  // accept it.
  EXPECT_EQ(file.Seek(-20, 1), -1);
  EXPECT_EQ(file.Seek(0, 0), 0);
  EXPECT_EQ(file.Read(buffer, 2), 2);
  EXPECT_EQ(buffer[0], '0');
  file.Close();
  EXPECT_FALSE(file.Open((folder / "missing.bin").c_str(), kFileRead));
  EXPECT_FALSE(file.IsOpen());
}

TEST(cBufferedFile, SeekWhileWritingKeepsBufferedBytesInPlace) {
  TempFolder folder;
  cBufferedFile file;
  ASSERT_TRUE(file.Open((folder / "w.bin").c_str(), kFileWrite));
  file.Write("abcdef", 6);
  EXPECT_EQ(file.Seek(2, 0), 2);
  file.Write("XY", 2);
  file.Close();
  // The bytes after the final position stay, unlike in cCompressedFile, where moving back drops
  // the tail.
  EXPECT_EQ(folder.Read("w.bin"), "abXYef");
}

}  // namespace QM_FILE_LOCAL
