/*
 * Packs and unpacks byte runs through two shared routines. for_each_piece cuts the input into
 * pieces and hands them to a callback that counts, copies or writes them; decode_stream pulls
 * single bytes from a callback that reads memory or a file. The public methods mainly check
 * arguments and supply these callbacks, so each format rule stands in one place. Encoder and
 * decoder must be given the same escape byte, since the stream does not record it.
 */
#include "Engine/ilib/EscapeRle.h"

#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"

#include <cstring>

namespace {

// Calls put(piece, bytes) for every piece of the stream, in order; stops and gives false at the
// first put that fails.
template <class Put>
bool for_each_piece(const uint8_t* data, int length, uint8_t escape, Put put) {
  // With escape 9, the input 5 5 5 5 7 7 9 gives the pieces 9 4 5, then 7 7, then 9 1 9, then the
  // end marker 9 0.
  int i = 0;
  while (i < length) {
    const uint8_t v = data[i];
    int run = 1;
    while (i + run < length && data[i + run] == v) ++run;
    i += run;
    // A code takes 3 bytes, so runs of one or two are shorter as literals. The escape byte itself
    // is coded even when it stands alone, or the decoder would take it for the start of a code.
    if (v == escape || run > 2) {
      while (run > 0) {
        // The count must fit one byte: a run of 300 becomes codes for 255 and 45.
        const int n = run > 255 ? 255 : run;
        const uint8_t piece[3] = {escape, static_cast<uint8_t>(n), v};
        if (!put(piece, 3)) return false;
        run -= n;
      }
    } else {
      const uint8_t piece[2] = {v, v};
      if (!put(piece, run)) return false;
    }
  }
  const uint8_t end[2] = {escape, 0};
  return put(end, 2);
}

// Decodes from next(byte) -> false when the input is exhausted.
template <class Next>
int decode_stream(Next&& next, uint8_t* out, int capacity, uint8_t escape) {
  // A null output is accepted with capacity 0, where just an empty stream can succeed.
  if (capacity < 0 || (capacity > 0 && !out)) return -1;
  int stored = 0;
  for (;;) {
    uint8_t b;
    if (!next(b)) return -1;
    if (b != escape) {
      if (stored >= capacity) return -1;
      out[stored++] = b;
      continue;
    }
    uint8_t n, v;
    if (!next(n)) return -1;
    // Tested before the value byte is fetched, because the end marker has none.
    if (n == 0) return stored;
    if (!next(v)) return -1;
    // stored does not exceed capacity, so this difference cannot go negative, and a run that does
    // not fit is refused before any of it is written. Output from earlier codes stays in place.
    if (n > capacity - stored) return -1;
    std::memset(out + stored, v, n);
    stored += n;
  }
}

// A reader of one byte at a time from a File or FileMem. In size-prefix mode it takes each
// piece whole by its stored size, since the encoder wrote pieces of up to 3 bytes; a stored
// size outside 1..3 is not a piece of this stream.
template <class Source>
class PieceReader {
public:
  explicit PieceReader(Source& source) : source_(source) {}

  bool operator()(uint8_t& b) {
    if (!source_.prefix_mode) return source_.read(&b, 1) == 1;
    if (pos_ == len_) {
      uint8_t size[2];
      // The mode is off while the size and the piece are read as plain bytes. It is put back
      // before ok is examined, so a failed piece leaves the source in prefix mode too.
      source_.prefix_mode = 0;
      const bool ok = source_.read(size, 2) == 1 && size[1] == 0 && size[0] >= 1 && size[0] <= 3 &&
                      source_.read(piece_, size[0]) == 1;
      source_.prefix_mode = 1;
      if (!ok) return false;
      len_ = size[0];
      pos_ = 0;
    }
    b = piece_[pos_++];
    return true;
  }

private:
  Source& source_;
  uint8_t piece_[3] = {};
  int len_ = 0;
  int pos_ = 0;
};

}  // namespace

int EscapeRle::encoded_size(const void* data, int length, uint8_t escape) const {
  if (length < 0 || (length > 0 && !data)) return -1;
  // An empty input still gives 2, the length of the end marker.
  int total = 0;
  for_each_piece(static_cast<const uint8_t*>(data), length, escape, [&](const uint8_t*, int bytes) {
    total += bytes;
    return true;
  });
  return total;
}

int EscapeRle::encode(const void* data, int length, void* output, int capacity, uint8_t escape) const {
  // The data is walked twice: once to measure, so that a short output is refused untouched, and
  // once to copy.
  const int size = encoded_size(data, length, escape);
  if (size < 0 || !output || size > capacity) return -1;
  auto* out = static_cast<uint8_t*>(output);
  for_each_piece(static_cast<const uint8_t*>(data), length, escape, [&](const uint8_t* piece, int bytes) {
    std::memcpy(out, piece, bytes);
    out += bytes;
    return true;
  });
  return size;
}

// Decoding stops at the end marker; input bytes after it are not looked at and cause no error.
int EscapeRle::decode(const void* input, int input_length, void* output, int capacity, uint8_t escape) const {
  if (input_length < 0 || (input_length > 0 && !input)) return -1;
  const auto* in = static_cast<const uint8_t*>(input);
  int pos = 0;
  return decode_stream(
      [&](uint8_t& b) {
        if (pos >= input_length) return false;
        b = in[pos++];
        return true;
      },
      static_cast<uint8_t*>(output), capacity, escape);
}

int EscapeRle::encode_to_file(const void* data, int length, File& file, uint8_t escape) const {
  if (length < 0 || (length > 0 && !data)) return -1;
  int written = 0;
  const bool ok =
      for_each_piece(static_cast<const uint8_t*>(data), length, escape, [&](const uint8_t* piece, int bytes) {
        // Pieces written before a failed write remain in the file.
        if (!file.write(piece, bytes)) return false;
        written += bytes;
        return true;
      });
  return ok ? written : -1;
}

int EscapeRle::decode_from_file(File& file, void* output, int capacity, uint8_t escape) const {
  // The end marker is a piece of its own, so in prefix mode the reader holds no bytes of whatever
  // follows the stream when decoding ends.
  PieceReader<File> reader(file);
  return decode_stream(reader, static_cast<uint8_t*>(output), capacity, escape);
}

int EscapeRle::decode_from_filemem(FileMem& file, void* output, int capacity, uint8_t escape) const {
  PieceReader<FileMem> reader(file);
  return decode_stream(reader, static_cast<uint8_t*>(output), capacity, escape);
}
