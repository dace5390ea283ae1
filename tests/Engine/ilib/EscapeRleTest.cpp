/*
 * Checks a run-length coder built on an escape byte, then the check values of crc8. In the encoded
 * stream an escape, a count and a value stand for a run, an escape with count 0 ends the data, and
 * other bytes stand for themselves. The tests compare hand-worked streams, run round trips in
 * memory and through File and FileMem, and expect -1 when input or output would be overrun. Most
 * of them get their streams from the local encode helper, which also holds encoded_size to what
 * encode writes.
 */
#include "Engine/ilib/EscapeRle.h"

#include "Engine/ilib/Crc8.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"
#include "Engine/ilib/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

// The parentheses matter: braces would pick the initializer list constructor and mean two elements
// instead of n.
Bytes repeat(size_t n, unsigned char v) { return Bytes(n, v); }
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The output gets 4 bytes more than encoded_size asked for, so an encoder that needs more than it
// announced shows as a differing count rather than as a refusal. A failed encode gives an empty
// result.
Bytes encode(const Bytes& in, uint8_t e) {
  EscapeRle rle;
  int size = rle.encoded_size(in.data(), static_cast<int>(in.size()), e);
  Bytes out(size + 4, 0xEE);
  int n = rle.encode(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), e);
  EXPECT_EQ(n, size) << "encoded_size counts exactly what encode writes";
  out.resize(n < 0 ? 0 : n);
  return out;
}

TEST(EscapeRle, EncodesToTheExpectedBytes) {
  // A count holds at most 255, so 300 sevens split into 255 + 45 (0x2D). In FF FF 07 the second FF
  // is a count, because the two bytes after an escape are read as count and value. An escape byte
  // in the data has to be a run even when it stands alone, or it would read as the start of one.
  struct Case {
    const char* name;
    Bytes in;
    uint8_t e;
    Bytes out;
  } cases[] = {
      {"run of three then a literal", {0x41, 0x41, 0x41, 0x42}, 0xFF, {0xFF, 3, 0x41, 0x42, 0xFF, 0}},
      {"two equal bytes stay literal", {0x41, 0x41}, 0xFF, {0x41, 0x41, 0xFF, 0}},
      {"a lone escape byte is a run", {0xFF}, 0xFF, {0xFF, 1, 0xFF, 0xFF, 0}},
      {"300 bytes take two runs", repeat(300, 7), 0xFF, {0xFF, 0xFF, 7, 0xFF, 0x2D, 7, 0xFF, 0}},
      {"empty input is the end marker", {}, 0x00, {0x00, 0}},
      {"escape 0 with zeros in the data", {0, 0, 5}, 0x00, {0, 2, 0, 5, 0, 0}},
      {"exactly 255 is one run", repeat(255, 9), 0x80, {0x80, 0xFF, 9, 0x80, 0}},
      {"256 leave a run of one", repeat(256, 9), 0x80, {0x80, 0xFF, 9, 0x80, 1, 9, 0x80, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(c.in, c.e), c.out) << c.name;
}

TEST(EscapeRle, RoundTripsRunsAtBothEndsAndEveryEscape) {
  Bytes mixed = {1, 2, 3, 3, 4, 4, 4, 0xFF, 0x80, 0x80, 0};
  const Bytes inputs[] = {
      {},
      {0x55},
      cat(repeat(700, 0x80), {1, 2}),                     // long run at the start
      cat({1, 2}, repeat(700, 0x80)),                     // long run at the end
      cat(cat(repeat(3, 0xFF), mixed), repeat(2, 0xFF)),  // escape runs at both ends
      cat(repeat(1, 0), cat(pattern(500, 3), repeat(1, 0))),
      repeat(510, 0),
  };
  EscapeRle rle;
  // Each of these escapes also occurs as data in the inputs, among them 700 times 0x80, which
  // takes runs of 255, 255 and 190.
  for (int e : {0x00, 0x80, 0xFF}) {
    for (const Bytes& in : inputs) {
      Bytes enc = encode(in, static_cast<uint8_t>(e));
      // The decoder is told in.size(), so it must succeed with an output that is exactly full; the
      // end marker needs no room. The spare byte keeps the buffer from being empty for empty
      // input.
      Bytes out(in.size() + 1, 0xAA);
      int n = rle.decode(enc.data(), static_cast<int>(enc.size()), out.data(), static_cast<int>(in.size()),
                         static_cast<uint8_t>(e));
      ASSERT_EQ(n, static_cast<int>(in.size())) << "escape " << e;
      out.resize(n);
      EXPECT_EQ(out, in) << "escape " << e;
    }
  }
}

TEST(EscapeRle, RefusesWhatWouldOverrunInputOrOutput) {
  EscapeRle rle;
  unsigned char out[8];
  const Bytes end_only = {0xFF, 0};
  EXPECT_EQ(rle.decode(end_only.data(), 2, out, 0, 0xFF), 0) << "E 00 decodes to nothing";

  struct Case {
    const char* name;
    Bytes in;
    int capacity;
  } bad[] = {
      {"no end marker", {1, 2, 3}, 8},
      {"ends after the escape", {1, 0xFF}, 8},
      {"ends inside a run", {0xFF, 4}, 8},
      {"run beyond the capacity", {0xFF, 9, 7, 0xFF, 0}, 8},
      {"literal beyond the capacity", {1, 2, 3, 0xFF, 0}, 2},
  };
  for (const Case& c : bad) {
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(rle.decode(c.in.data(), static_cast<int>(c.in.size()), out, c.capacity, 0xFF), -1) << c.name;
    // With capacity 2, bytes 2 to 7 must keep their 0xAA; with capacity 8 there is nothing left to
    // look at.
    for (int i = c.capacity; i < 8; ++i) EXPECT_EQ(out[i], 0xAA) << c.name << ": wrote past the capacity";
  }

  // Ten equal bytes encode to FF 0A 01 FF 00, one byte more than the capacity of 4.
  Bytes in = repeat(10, 1);
  unsigned char small[5];
  std::memset(small, 0xAA, sizeof small);
  EXPECT_EQ(rle.encode(in.data(), 10, small, 4, 0xFF), -1) << "needs 5 bytes";
  EXPECT_EQ(small[0], 0xAA) << "a refused encode writes nothing";
  EXPECT_EQ(rle.encoded_size(in.data(), -1, 0xFF), -1);
}

TEST(EscapeRle, FilesRoundTripPlainAndSizePrefixed) {
  TempFolder temp;
  Bytes in = cat(cat(repeat(4, 0xFF), {1, 2, 2, 3}), repeat(300, 9));
  EscapeRle rle;
  Bytes plain = encode(in, 0xFF);

  // With prefix 1 each piece is stored behind a 16-bit length, low byte first. The 15 encoded
  // bytes form 7 pieces, so that file holds 15 + 7 * 2 = 29 bytes, yet encode_to_file returns 15
  // both times.
  for (int prefix : {0, 1}) {
    std::string path = temp.file("Rle" + std::to_string(prefix) + ".bin");
    {
      // The inner block ends the writing File before the same path is read back.
      File f;
      ASSERT_EQ(f.create(path.c_str(), 0, prefix), 1);
      EXPECT_EQ(rle.encode_to_file(in.data(), static_cast<int>(in.size()), f, 0xFF), static_cast<int>(plain.size()));
    }
    Bytes stored = read_all(path);
    if (prefix == 0) {
      EXPECT_EQ(stored, plain);
    } else {
      // Pieces: run of 4 FF, 1, group 2 2, 3, run 255, run 45, end.
      Bytes expected = {3, 0, 0xFF, 4,    0xFF, 1, 0, 1,    2,  0, 2, 2, 1,    0, 3,
                        3, 0, 0xFF, 0xFF, 9,    3, 0, 0xFF, 45, 9, 2, 0, 0xFF, 0};
      EXPECT_EQ(stored, expected);
    }

    Bytes out(in.size());
    File f;
    ASSERT_EQ(f.open(path.c_str(), 0, prefix), 1);
    EXPECT_EQ(rle.decode_from_file(f, out.data(), static_cast<int>(out.size()), 0xFF), static_cast<int>(in.size()));
    EXPECT_EQ(out, in);

    FileMem m;
    ASSERT_EQ(m.open_memory(stored.data(), static_cast<int>(stored.size()), 0, prefix), 1);
    // Wipes the first decoder's result, which would otherwise let a second decoder that wrote
    // nothing pass.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(rle.decode_from_filemem(m, out.data(), static_cast<int>(out.size()), 0xFF), static_cast<int>(in.size()));
    EXPECT_EQ(out, in);
  }
}

TEST(EscapeRle, FileDecodersFailOnATruncatedStreamOrAFullOutput) {
  EscapeRle rle;
  Bytes in = {1, 2, 3, 3, 3, 3};
  Bytes enc = encode(in, 0xFF);
  unsigned char out[16];
  // The stream is 01 02 FF 04 03 FF 00, so each cut from 0 to 6 bytes loses at least the last byte
  // of the end marker.
  for (size_t cut = 0; cut < enc.size(); ++cut) {
    FileMem m;
    ASSERT_EQ(m.open_memory(enc.data(), static_cast<int>(cut), 0, 0), 1);
    EXPECT_EQ(rle.decode_from_filemem(m, out, sizeof out, 0xFF), -1) << "cut at " << cut;
  }
  FileMem m;
  ASSERT_EQ(m.open_memory(enc.data(), static_cast<int>(enc.size()), 0, 0), 1);
  // The whole stream decodes to 6 bytes, one more than the capacity given.
  EXPECT_EQ(rle.decode_from_filemem(m, out, 5, 0xFF), -1);

  // A size prefix that no piece of this stream can have.
  Bytes odd = {4, 0, 1, 2, 3, 4};
  // The prefix announces 4 bytes, while a literal group takes at most 2, a run 3 and the end
  // marker 2.
  FileMem p;
  ASSERT_EQ(p.open_memory(odd.data(), static_cast<int>(odd.size()), 0, 1), 1);
  EXPECT_EQ(rle.decode_from_filemem(p, out, sizeof out, 0xFF), -1);
}

TEST(EscapeRle, FileEncoderReportsAFailedWrite) {
  TempFolder temp;
  std::string path = temp.file("ReadOnly.bin");
  write_all(path, {0});
  File f;
  ASSERT_EQ(f.open(path.c_str(), 0, 0), 1);  // opened for reading: every write fails
  EscapeRle rle;
  Bytes in = {1, 2, 3};
  EXPECT_EQ(rle.encode_to_file(in.data(), 3, f, 0xFF), -1);
}

TEST(Crc8, CheckValues) {
  // The data is a std::string so that a single zero byte can be a case; a plain literal would end
  // at it and be taken as empty.
  struct Case {
    std::string data;
    uint8_t crc;
  } cases[] = {
      {"123456789", 0x91},
      {"a", 0x2F},
      {"", 0x00},
      {std::string(1, '\0'), 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(crc8(c.data.data(), static_cast<uint32_t>(c.data.size())), c.crc) << c.data;
  // Appending the check value leaves no remainder.
  std::string with = std::string("123456789") + static_cast<char>(0x91);
  EXPECT_EQ(crc8(with.data(), static_cast<uint32_t>(with.size())), 0);
}

}  // namespace QM_FILE_LOCAL
