// Run-length code with a caller-chosen escape byte E: any other byte stands for itself,
// E n v (n = 1..255) for n copies of v, and E 0 ends the data. The stream carries no
// length, so every decoder is told how much output it may write and fails rather than
// overrun it; the memory decoder is told the input's length too.
#pragma once

#include <cstdint>

class File;
class FileMem;

class EscapeRle {
public:
  EscapeRle() {}
  ~EscapeRle() {}

  // Bytes `encode` writes for this input, end marker included; -1 for a negative length.
  int encoded_size(const void* data, int length, uint8_t escape) const;
  // The encoded length; -1, writing nothing, when the output's capacity is too small.
  int encode(const void* data, int length, void* output, int capacity, uint8_t escape) const;
  // The decoded length; -1 when the input ends before its end marker or the data would
  // exceed the output's capacity.
  int decode(const void* input, int input_length, void* output, int capacity, uint8_t escape) const;

  // Writes the stream through File::write one piece at a time (a run, a group of one or two
  // literals, the end marker), so a file in size-prefix mode puts a size before each piece.
  // The bytes asked to be written (prefixes not counted), or -1 at the first failed write.
  int encode_to_file(const void* data, int length, File& file, uint8_t escape) const;
  // The decoded length, or -1 when the file ends before the end marker or the data would
  // exceed the capacity. A file in size-prefix mode is read piece by piece as
  // `encode_to_file` wrote it.
  int decode_from_file(File& file, void* output, int capacity, uint8_t escape) const;
  int decode_from_filemem(FileMem& file, void* output, int capacity, uint8_t escape) const;
};
