/*
 * Decodes FLI and FLC animations, one frame per call, into an 8-bit frame buffer and a palette of
 * 6-bit components. An animation is opened from a path, a handle or a memory image, then needs
 * buffers from TFBuffers_Alloc or TFBuffers_Set before TFFrame_Decode can run. Decoding descends
 * from the top-level chunk to its sub-chunks, each of which changes the picture left by the frame
 * before; that is why seeking backwards rewinds and decodes forward again. Opened records hang in
 * one global list, and failures reach the caller as false or null plus a text for the global error
 * callback.
 */
#include "Engine/ilib/FLC.h"

#include "Platform/win32/ByteCursor.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Handle.h"

#include <cstdlib>
#include <cstring>

namespace {

// Types of chunks as stored in the stream; the SUB_ kinds occur inside a frame chunk.
enum : uint16_t {
  CHUNK_FRAME = 0xF1FA,
  SUB_COLOR_256 = 4,
  SUB_DELTA_FLC = 7,
  SUB_COLOR_64 = 11,
  SUB_DELTA_FLI = 12,
  SUB_BLACK = 13,
  SUB_BYTE_RUN = 15,
  SUB_FLI_COPY = 16,
};

constexpr uint32_t CHUNK_HEAD = 6;   // size and type
constexpr uint32_t FRAME_HEAD = 16;  // where a frame's first sub-chunk starts

// Head of the doubly linked list of open animations, newest first.
TFAnimation* g_first = nullptr;
// While this is null, failures show in the return values alone.
TFErrorCallback g_error_callback = nullptr;

const char kFrameFormatError[] = "Animation format error in TFFrame_Decode()";
const char kFrameReadError[] = "Error reading file in TFFrame_Decode()";

void report(const char* text) {
  if (g_error_callback) g_error_callback(text);
}

// --- files ---------------------------------------------------------------------------------

// Moves the file pointer; the new position, or -1 when the move failed.
int64_t file_move(HANDLE file, int64_t distance, DWORD method) {
  // Carries the upper half of the distance in and the upper half of the new position out.
  LONG high = static_cast<LONG>(distance >> 32);
  // 0xFFFFFFFF is both the failure value and a possible low half of a position, so the last error
  // decides. It is cleared first because a successful call need not reset it.
  SetLastError(ERROR_SUCCESS);
  DWORD low = SetFilePointer(file, static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

bool file_seek(HANDLE file, int64_t position) { return file_move(file, position, FILE_BEGIN) >= 0; }

int64_t file_tell(HANDLE file) { return file_move(file, 0, FILE_CURRENT); }

int64_t file_size(HANDLE file) {
  DWORD high = 0;
  // The low half of a size is ambiguous in the same way as in file_move.
  SetLastError(ERROR_SUCCESS);
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

// ReadFile may deliver fewer bytes than asked, so the loop goes on until all have come. A read of
// 0 bytes means the end of the file and counts as a failure.
bool file_read(HANDLE file, void* out, uint32_t bytes) {
  uint32_t got = 0;
  while (got < bytes) {
    DWORD read = 0;
    if (!ReadFile(file, static_cast<uint8_t*>(out) + got, bytes - got, &read, nullptr) || read == 0) return false;
    got += read;
  }
  return true;
}

// --- the list and the record -----------------------------------------------------------------

void link(TFAnimation* a) {
  a->prev = nullptr;
  a->next = g_first;
  if (g_first) g_first->prev = a;
  g_first = a;
}

// The test against g_first keeps a record that was not linked from changing the head of the list.
void unlink(TFAnimation* a) {
  if (a->prev)
    a->prev->next = a->next;
  else if (g_first == a)
    g_first = a->next;
  if (a->next) a->next->prev = a->prev;
  a->next = a->prev = nullptr;
}

// Compares addresses without reading through the argument, so a pointer to an already deleted
// record can be asked about.
bool is_open(const TFAnimation* a) {
  for (const TFAnimation* p = g_first; p; p = p->next)
    if (p == a) return true;
  return false;
}

// Takes the header's fields; false when the depth is not 8, the type word is neither FLI's
// nor FLC's, or the frame is larger than any we show (its buffer is sized from the header).
bool take_header(TFAnimation* a, const uint8_t* header) {
  // All header tests come before the first field is stored.
  if (le16(header + 12) != 8) return false;
  const uint16_t magic = le16(header + 4);
  if (magic != 0xAF11 && magic != 0xAF12) return false;
  if (le16(header + 8) > TF_MAX_SIDE || le16(header + 10) > TF_MAX_SIDE) return false;
  a->frame_count = le16(header + 6);
  a->width = le16(header + 8);
  a->height = le16(header + 10);
  a->current_frame = 0;
  a->user_buffers = 0;
  a->frame_buffer = nullptr;
  a->palette = nullptr;
  a->loop = false;
  a->palette_callback = nullptr;
  return true;
}

TFAnimation* new_record() {
  // The zeroed record already has null links and buffers. The file handle needs its own value,
  // since zero is not INVALID_HANDLE_VALUE.
  auto* a = static_cast<TFAnimation*>(std::calloc(1, sizeof(TFAnimation)));
  if (a) a->file = INVALID_HANDLE_VALUE;
  return a;
}

TFAnimation* open_file(HANDLE file, TFSource source, const char* alloc_error, const char* read_error,
                       const char* format_error) {
  TFAnimation* a = new_record();
  if (!a) {
    report(alloc_error);
    return nullptr;
  }
  a->source = source;
  a->file = file;
  // The animation starts wherever the handle stands, so it may lie inside a larger file; later
  // positions and rewinds are counted from here.
  a->header_position = file_tell(file);
  uint8_t header[TF_HEADER_BYTES];
  if (a->header_position < 0 || !file_read(file, header, sizeof header)) {
    report(read_error);
    // Failure frees the record but leaves the handle open: TFAnimation_NewFile closes its own,
    // while TFAnimation_NewHandle leaves the caller's alone.
    std::free(a);
    return nullptr;
  }
  if (!take_header(a, header)) {
    report(format_error);
    std::free(a);
    return nullptr;
  }
  a->file_position = a->header_position + TF_HEADER_BYTES;
  link(a);
  return a;
}

// One factor is widened first, so the product is formed in size_t.
size_t frame_bytes(const TFAnimation* a) { return static_cast<size_t>(a->width) * a->height; }

// --- sub-chunks ------------------------------------------------------------------------------

// The frame buffer, with every write checked against its end.
struct Frame {
  uint8_t* pixels;
  size_t size;
  uint32_t width;

  // The offset of column x of line y, when n bytes from there stay inside the buffer.
  bool at(uint32_t y, uint32_t x, size_t n, size_t& offset) const {
    const size_t start = static_cast<size_t>(y) * width + x;
    // Comparing n with the space left avoids a sum that could wrap. With size 64000 and start
    // 63990, 20 bytes fail because 10 are left. Just the buffer's end is checked, so a packet may
    // run over the end of its line into the next.
    if (start > size || n > size - start) return false;
    offset = start;
    return true;
  }
};

// One packet of n bytes at column x of line y: n literal bytes from the stream, or one byte n times.
bool put_bytes(const Frame& f, ByteReader& r, uint32_t y, uint32_t x, uint32_t n, bool literal) {
  size_t at;
  // The target range is checked before the packet's data is taken from the stream.
  if (!f.at(y, x, n, at)) return false;
  if (literal) {
    const uint8_t* src = r.Span(n);
    if (!src) return false;
    std::memcpy(f.pixels + at, src, n);
  } else {
    const uint8_t v = r.U8();
    if (!r.Ok()) return false;
    std::memset(f.pixels + at, v, n);
  }
  return true;
}

// Each packet skips some palette entries and replaces the following ones. The reader comes by
// value, so the caller's copy does not move.
bool decode_color(TFAnimation* a, ByteReader r, bool six_bit) {
  const uint16_t packets = r.U16();
  if (!r.Ok()) return false;
  uint32_t index = 0;
  for (uint32_t i = 0; i < packets; ++i) {
    const uint8_t skip = r.U8(), count_byte = r.U8();
    if (!r.Ok()) return false;
    index += skip;
    // A count byte of 0 stands for 256, the whole palette, which one byte could not express
    // otherwise.
    const uint32_t count = count_byte ? count_byte : 256;
    // Index and count together must stay within the 256 entries, or the write below would leave
    // the palette.
    if (index + count > 256) return false;
    const uint8_t* rgb = r.Span(count * 3);
    if (!rgb) return false;
    uint8_t* out = a->palette + index * 3;
    // Components are kept in 6 bits: a 256-level value loses its two low bits, so 255 becomes 63,
    // while the 64-level kind is copied as it is.
    for (uint32_t c = 0; c < count * 3; ++c) out[c] = six_bit ? rgb[c] : static_cast<uint8_t>(rgb[c] >> 2);
    index += count;
  }
  // Runs once per colour sub-chunk, after all its packets, and not when one of them was bad. Pixel
  // sub-chunks later in the same frame are not drawn yet at this moment.
  if (a->palette_callback) a->palette_callback(a->palette);
  return true;
}

bool decode_delta_fli(const Frame& f, ByteReader r) {
  // Lines before first and after the given number of lines keep the previous frame's pixels.
  const uint16_t first = r.U16(), lines = r.U16();
  if (!r.Ok()) return false;
  for (uint32_t line = 0; line < lines; ++line) {
    const uint32_t y = first + line;
    const uint8_t packets = r.U8();
    if (!r.Ok()) return false;
    uint32_t x = 0;
    for (uint32_t i = 0; i < packets; ++i) {
      const uint8_t skip = r.U8(), count_byte = r.U8();
      if (!r.Ok()) return false;
      x += skip;
      // The count byte is signed: 0 or more means that many literal bytes, negative means one byte
      // repeated. Skip 3 with count 0xFB (-5) fills columns 3 to 7 with one value and leaves x at
      // 8.
      const int count = static_cast<int8_t>(count_byte);
      const uint32_t n = count >= 0 ? count : -count;
      if (!put_bytes(f, r, y, x, n, count >= 0)) return false;
      x += n;
    }
  }
  return true;
}

// Works in 16-bit words and byte pairs. The line count covers the lines that carry packets; lines
// passed over by skip words do not use it up.
bool decode_delta_flc(const Frame& f, ByteReader r) {
  const uint16_t lines = r.U16();
  if (!r.Ok()) return false;
  uint32_t y = 0;
  for (uint32_t line = 0; line < lines; ++line) {
    uint16_t word = r.U16();
    if (!r.Ok()) return false;
    for (;;) {
      // Before a line's packet count there may be control words, told apart by their top two bits.
      // Both set means a negative number of lines to skip: 0xFFFE is -2 and moves y down by 2.
      if ((word & 0xC000) == 0xC000) {
        y += static_cast<uint32_t>(-static_cast<int16_t>(word));
      } else if ((word & 0xC000) == 0x8000) {
        size_t at;
        // A word such as 0x8005 sets the last pixel of the line to 5. Width 0 is refused first
        // because width - 1 would wrap.
        if (f.width == 0 || !f.at(y, f.width - 1, 1, at)) return false;
        f.pixels[at] = static_cast<uint8_t>(word & 0xFF);
      } else {
        // Any other word is the number of packets for line y.
        break;
      }
      word = r.U16();
      if (!r.Ok()) return false;
    }
    uint32_t x = 0;
    for (uint32_t i = 0; i < word; ++i) {
      const uint8_t skip = r.U8(), count_byte = r.U8();
      if (!r.Ok()) return false;
      x += skip;
      const int count = static_cast<int8_t>(count_byte);
      // Counts are in pairs of bytes: 3 means 6 literal bytes, and -3 means one pair written three
      // times, also 6 bytes.
      const uint32_t n = 2u * static_cast<uint32_t>(count >= 0 ? count : -count);
      size_t at;
      if (!f.at(y, x, n, at)) return false;
      if (count >= 0) {
        const uint8_t* src = r.Span(n);
        if (!src) return false;
        std::memcpy(f.pixels + at, src, n);
      } else {
        const uint8_t* pair = r.Span(2);
        if (!pair) return false;
        for (uint32_t k = 0; k < n; k += 2) {
          f.pixels[at + k] = pair[0];
          f.pixels[at + k + 1] = pair[1];
        }
      }
      x += n;
    }
    ++y;
  }
  return true;
}

// Covers every line from the top, so it does not rely on the previous frame where the packets fill
// the lines.
bool decode_byte_run(const Frame& f, uint32_t height, ByteReader r) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t packets = r.U8();
    if (!r.Ok()) return false;
    uint32_t x = 0;
    for (uint32_t i = 0; i < packets; ++i) {
      const uint8_t count_byte = r.U8();
      if (!r.Ok()) return false;
      const int count = static_cast<int8_t>(count_byte);
      const uint32_t n = count >= 0 ? count : -count;
      // The sign works the other way round from the delta kinds: negative means literal bytes,
      // positive a repeated one.
      if (!put_bytes(f, r, y, x, n, count < 0)) return false;
      x += n;
    }
  }
  return true;
}

bool decode_sub_chunk(TFAnimation* a, uint16_t type, ByteReader r) {
  // The frame's size follows from the header's dimensions, so buffers supplied by the caller must
  // be at least that large.
  const Frame f{a->frame_buffer, frame_bytes(a), a->width};
  switch (type) {
    case SUB_COLOR_256: return decode_color(a, r, false);
    case SUB_COLOR_64: return decode_color(a, r, true);
    case SUB_DELTA_FLI: return decode_delta_fli(f, r);
    case SUB_DELTA_FLC: return decode_delta_flc(f, r);
    case SUB_BYTE_RUN: return decode_byte_run(f, a->height, r);
    case SUB_FLI_COPY: {
      // An uncompressed picture must hold the full frame; bytes beyond it are ignored.
      const uint8_t* src = r.Span(f.size);
      if (!src) return false;
      std::memcpy(f.pixels, src, f.size);
      return true;
    }
    case SUB_BLACK: std::memset(f.pixels, 0, f.size); return true;
    default: return true;  // a kind this decoder does not draw
  }
}

// The sub-chunks of one whole frame chunk of `size` bytes.
bool decode_frame_chunk(TFAnimation* a, const uint8_t* chunk, uint32_t size) {
  const uint16_t count = le16(chunk + 6);
  // decode_next has made sure that size is at least FRAME_HEAD, and each sub-chunk is held to the
  // bytes left, so size - offset cannot wrap.
  uint32_t offset = FRAME_HEAD;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - offset < CHUNK_HEAD) return false;
    const uint32_t sub_size = le32(chunk + offset);
    // The stored size includes the 6-byte head. A smaller one would wrap the body length below and
    // could keep offset from advancing.
    if (sub_size < CHUNK_HEAD || sub_size > size - offset) return false;
    const uint16_t type = le16(chunk + offset + 4);
    // Each decoder gets a reader limited to its own sub-chunk, so bad counts cannot draw on the
    // next one. When one fails, the changes made by earlier sub-chunks stay in the buffers.
    if (!decode_sub_chunk(a, type, ByteReader(chunk + offset + CHUNK_HEAD, sub_size - CHUNK_HEAD))) return false;
    offset += sub_size;
  }
  return true;
}

// Decodes the next top-level chunk; a failure text, or none.
const char* decode_next(TFAnimation* a) {
  if (a->source == TF_SOURCE_MEMORY) {
    const uint32_t pos = a->read_position;
    if (pos > a->data_size || a->data_size - pos < CHUNK_HEAD) return kFrameFormatError;
    const uint8_t* chunk = a->data + pos;
    const uint32_t size = le32(chunk);
    const uint16_t type = le16(chunk + 4);
    // A frame must hold its 16-byte header, any other chunk its 6-byte head, and neither may reach
    // past the data. Chunks of other types are stepped over without drawing.
    if (size < (type == CHUNK_FRAME ? FRAME_HEAD : CHUNK_HEAD) || size > a->data_size - pos) return kFrameFormatError;
    if (type == CHUNK_FRAME && !decode_frame_chunk(a, chunk, size)) return kFrameFormatError;
    // The position moves on after success alone, so a failed call leaves it at the same chunk.
    a->read_position = pos + size;
    return nullptr;
  }

  const int64_t end = file_size(a->file);
  const int64_t pos = a->file_position;
  uint8_t head[CHUNK_HEAD];
  // The stored position is sought each time, because the owner of a shared handle may have moved
  // its file pointer in between.
  if (end < 0 || !file_seek(a->file, pos)) return kFrameReadError;
  if (end - pos < static_cast<int64_t>(CHUNK_HEAD)) return kFrameFormatError;
  if (!file_read(a->file, head, sizeof head)) return kFrameReadError;
  const uint32_t size = le32(head);
  const uint16_t type = le16(head + 4);
  // Testing the size against the rest of the file also bounds the allocation below.
  if (size < (type == CHUNK_FRAME ? FRAME_HEAD : CHUNK_HEAD) || size > end - pos) return kFrameFormatError;
  if (type == CHUNK_FRAME) {
    auto* chunk = static_cast<uint8_t*>(std::malloc(size));
    if (!chunk) return "Memory allocation error in TFFrame_Decode()";
    // Goes back over the head just read, since decode_frame_chunk expects the whole chunk with its
    // head at offset 0.
    const bool read = file_seek(a->file, pos) && file_read(a->file, chunk, size);
    const bool ok = read && decode_frame_chunk(a, chunk, size);
    std::free(chunk);
    // Tells a failed read from bad contents, so the right text is reported.
    if (!ok) return read ? kFrameFormatError : kFrameReadError;
  }
  a->file_position = pos + size;
  // The result can be ignored: the next decode seeks to the same position and checks it.
  file_seek(a->file, a->file_position);
  return nullptr;
}

// Buffers supplied by the caller are neither freed nor forgotten here.
void free_own_buffers(TFAnimation* a) {
  if (a->user_buffers) return;
  std::free(a->frame_buffer);
  std::free(a->palette);
  a->frame_buffer = nullptr;
  a->palette = nullptr;
}

}  // namespace

TFAnimation* TFAnimation_NewFile(const char* path) {
  HANDLE file =
      path ? CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
           : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    report("Error opening file in TFAnimation_NewFile()\n");
    return nullptr;
  }
  TFAnimation* a =
      open_file(file, TF_SOURCE_FILE, "Memory allocation error in TFAnimation_NewFile()\n",
                "Error reading file in TFAnimation_NewFile()\n", "Animation format error in TFAnimation_NewFile()\n");
  // No record took over the handle, so it has to be closed here.
  if (!a) CloseHandle(file);
  return a;
}

// The handle stays the caller's: it must remain open while the animation is decoded, and
// TFAnimation_Delete does not close it.
TFAnimation* TFAnimation_NewHandle(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE || !file) {
    report("Error reading file in TFAnimation_NewHandle()\n");
    return nullptr;
  }
  return open_file(file, TF_SOURCE_HANDLE, "Memory allocation error in TFAnimation_NewHandle()\n",
                   "Error reading file in TFAnimation_NewHandle()\n",
                   "Animation format error in TFAnimation_NewHandle()\n");
}

TFAnimation* TFAnimation_NewMem(const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // An image too short for its header is refused before anything is read from it.
  if (!bytes || size < TF_HEADER_BYTES) {
    report("Animation format error in TFAnimation_NewMem()\n");
    return nullptr;
  }
  TFAnimation* a = new_record();
  if (!a) {
    report("Memory allocation error in TFAnimation_NewMem()\n");
    return nullptr;
  }
  if (!take_header(a, bytes)) {
    report("Animation format error in TFAnimation_NewMem()\n");
    std::free(a);
    return nullptr;
  }
  a->source = TF_SOURCE_MEMORY;
  // The image is not copied, so the caller must keep it in place until the animation is deleted.
  a->data = bytes;
  a->data_size = size;
  a->read_position = TF_HEADER_BYTES;
  link(a);
  return a;
}

bool TFAnimation_Delete(TFAnimation* a) {
  // A pointer that is not in the list is refused before anything is read through it, so a second
  // deletion gives false.
  if (!a || !is_open(a)) return false;
  unlink(a);
  free_own_buffers(a);
  // Just a handle opened by TFAnimation_NewFile belongs to the record.
  if (a->source == TF_SOURCE_FILE) CloseHandle(a->file);
  std::free(a);
  return true;
}

bool TFAnimation_DeleteAll() {
  while (g_first) {
    // Each deletion unlinks the head, which is what brings this loop to its end.
    if (!TFAnimation_Delete(g_first)) {
      report("Unknown error in TFAnimation_DeleteAll()");
      return false;
    }
  }
  return true;
}

TFAnimation* TFAnimation_First() { return g_first; }

bool TFAnimation_GetInfo(TFAnimation* a, TFAnimationInfo* info) {
  if (!a || !info) return false;
  info->width = a->width;
  info->height = a->height;
  info->frame_count = a->frame_count;
  info->current_frame = a->current_frame;
  // These are the live buffers, not copies; the pointers go stale once the buffers are freed or
  // the animation is deleted.
  info->frame_buffer = a->frame_buffer;
  info->palette = a->palette;
  info->loop = a->loop;
  return true;
}

bool TFAnimation_SetLoop(TFAnimation* a, bool loop) {
  if (!a) return false;
  a->loop = loop;
  return true;
}

bool TFAnimation_SetPaletteCallback(TFAnimation* a, TFPaletteCallback callback) {
  if (!a) return false;
  a->palette_callback = callback;
  return true;
}

bool TFBuffers_Alloc(TFAnimation* a) {
  if (!a) return false;
  // Caller-supplied buffers are let go without being freed, and own ones take their place. Own
  // buffers that exist already are kept with their contents.
  if (a->user_buffers) {
    a->frame_buffer = nullptr;
    a->palette = nullptr;
    a->user_buffers = 0;
  }
  // One byte at least, so that an empty frame still has a buffer.
  if (!a->frame_buffer) a->frame_buffer = static_cast<uint8_t*>(std::malloc(frame_bytes(a) ? frame_bytes(a) : 1));
  if (!a->palette) a->palette = static_cast<uint8_t*>(std::malloc(TF_PALETTE_BYTES));
  // If one allocation succeeded, it stays with the record; a later call asks for the missing one
  // alone, and deletion frees what there is.
  if (!a->frame_buffer || !a->palette) {
    report("Memory allocation error in TFBuffers_Alloc()");
    return false;
  }
  return true;
}

// The caller keeps ownership and must hold both buffers until they are replaced or the animation
// is deleted. The palette needs 256 entries of three bytes. Null pointers are accepted here but
// make TFFrame_Decode refuse to run.
bool TFBuffers_Set(TFAnimation* a, uint8_t* frame_buffer, uint8_t* palette) {
  if (!a) return false;
  free_own_buffers(a);
  a->frame_buffer = frame_buffer;
  a->palette = palette;
  a->user_buffers = 1;
  return true;
}

bool TFBuffers_Free(TFAnimation* a) {
  if (!a) return false;
  if (a->user_buffers) {
    report("User supplied buffers present in TFBuffers_Free()");
    return false;
  }
  free_own_buffers(a);
  return true;
}

bool TFFrame_Decode(TFAnimation* a) {
  if (!a) return false;
  if (!a->frame_buffer || !a->palette) {
    report("No buffers present in TFFrame_Decode()");
    return false;
  }
  // current_frame is the number of frames decoded so far, so it equals frame_count once the last
  // has been shown.
  if (a->current_frame >= a->frame_count) {
    if (!a->loop) {
      report("End of animation in TFFrame_Decode()");
      return false;
    }
    TFFrame_Rewind(a);
    // An animation without frames has nothing to loop over.
    if (a->frame_count == 0) {
      report("End of animation in TFFrame_Decode()");
      return false;
    }
  }
  // On failure current_frame stays as it was, although the picture may be partly changed.
  if (const char* error = decode_next(a)) {
    report(error);
    return false;
  }
  ++a->current_frame;
  return true;
}

bool TFFrame_Rewind(TFAnimation* a) {
  if (!a) return false;
  // Just the position is reset; the picture and palette keep their contents until the next decode.
  a->current_frame = 0;
  if (a->source == TF_SOURCE_MEMORY) {
    a->read_position = TF_HEADER_BYTES;
  } else {
    a->file_position = a->header_position + TF_HEADER_BYTES;
    file_seek(a->file, a->file_position);
  }
  return true;
}

bool TFFrame_Seek(TFAnimation* a, uint16_t frame) {
  if (!a) return false;
  // A looping animation never reaches a frame beyond its count: it would decode for ever.
  if (frame > a->frame_count) {
    report("Decoding error in TFFrame_Seek()");
    return false;
  }
  // Frames can be reached by decoding forward alone. From 7, a seek to 3 rewinds and decodes three
  // frames; from 3, a seek to 7 decodes four. A seek to 0 rewinds without drawing.
  if (frame < a->current_frame) TFFrame_Rewind(a);
  while (a->current_frame != frame) {
    if (!TFFrame_Decode(a)) {
      // This text follows the one that TFFrame_Decode has already reported for the same failure.
      report("Decoding error in TFFrame_Seek()");
      return false;
    }
  }
  return true;
}

bool TFError_SetCallback(TFErrorCallback callback) {
  // One callback serves all animations; null switches the reports off.
  g_error_callback = callback;
  return true;
}
