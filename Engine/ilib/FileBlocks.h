// Reading of blocks and arrays in the size-prefixed record format, shared by File and FileMem.
// A source gives: raw(out, n) -> bytes read; skip(n) -> false when that passes the end;
// where() / go(position); left() -> bytes from the position to the end; report(), prefix(),
// file_name().
//
// Format: a block is a u16 length (0 when longer than 0xFFFF) and its bytes; an array is u16
// count and u16 record size, or u16 0, u16 0, u32 count, u32 record size when either does not
// fit in 16 bits or both are 0, followed by the records.
#pragma once

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/File.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace file_blocks {

using ::le16;
using ::le32;

// Asks whether to try a failed read again, when failures are reported.
template <class Source>
bool retry(Source& src) {
  if (!src.report()) return false;
  char text[FILE_NAME_MAX + 40];
  std::snprintf(text, sizeof text, "Error reading file %s, Retry ?", src.file_name());
  return MsgBox::ask_yes_no(text);
}

// Reads exactly n bytes; a short read zero-fills what is missing and fails.
template <class Source>
bool read_exact(Source& src, unsigned char* out, int64_t n) {
  if (n <= 0) return true;
  int64_t got = src.raw(out, n);
  if (got < 0) got = 0;
  if (got < n) {
    std::memset(out + got, 0, static_cast<size_t>(n - got));
    return false;
  }
  return true;
}

template <class Source>
bool read_block_once(Source& src, unsigned char* out, int64_t n) {
  int64_t take = n;
  int64_t stored = -1;
  if (src.prefix()) {
    unsigned char len[2];
    if (!read_exact(src, len, 2)) {
      std::memset(out, 0, static_cast<size_t>(n));
      return false;
    }
    uint16_t L = le16(len);
    if (L != 0) {
      stored = L;
      if (stored < take) take = stored;
    }
  }
  bool ok = read_exact(src, out, take);
  if (ok && stored > take) ok = src.skip(stored - take);
  if (take < n) std::memset(out + take, 0, static_cast<size_t>(n - take));
  return ok;
}

template <class Source>
int read_block(Source& src, void* buffer, int bytes) {
  if (bytes < 0 || (bytes > 0 && !buffer)) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  for (;;) {
    int64_t start = src.where();
    if (read_block_once(src, out, bytes)) return 1;
    if (!retry(src)) return 0;
    src.go(start);
  }
}

template <class Source>
bool read_array_once(Source& src, unsigned char* out, int64_t c, int64_t s) {
  const int64_t caller_bytes = c * s;
  if (!src.prefix()) return read_exact(src, out, caller_bytes);

  unsigned char head[8];
  bool ok = read_exact(src, head, 4);
  int64_t C = le16(head), S = le16(head + 2);
  if (ok && C == 0 && S == 0) {
    ok = read_exact(src, head, 8);
    C = le32(head);
    S = le32(head + 4);
  }
  // A stored array that runs past the end of the data is refused before anything is read.
  if (!ok || (S != 0 && C > src.left() / S)) {
    std::memset(out, 0, static_cast<size_t>(caller_bytes));
    return false;
  }

  // The first run is read in one piece, as many whole stored records as fit the caller's buffer.
  int64_t n = C < c ? C : c;
  if (caller_bytes < n * S) n = caller_bytes / S;
  if (!read_exact(src, out, n * S)) {
    std::memset(out, 0, static_cast<size_t>(caller_bytes));
    return false;
  }
  if (S < s) {
    for (int64_t i = n - 1; i >= 0; --i) {
      std::memmove(out + i * s, out + i * S, static_cast<size_t>(S));
      std::memset(out + i * s + S, 0, static_cast<size_t>(s - S));
    }
  } else if (S > s) {
    for (int64_t i = 0; i < n; ++i) std::memmove(out + i * s, out + i * S, static_cast<size_t>(s));
  }

  // The rest record by record: each cut or zero-extended to the caller's record size.
  const int64_t common = C < c ? C : c;
  const int64_t part = S < s ? S : s;
  int64_t taken = n;
  for (; taken < common; ++taken) {
    unsigned char* record = out + taken * s;
    if (!read_exact(src, record, part) || (S > part && !src.skip(S - part))) {
      std::memset(record, 0, static_cast<size_t>(caller_bytes - taken * s));
      return false;
    }
    std::memset(record + part, 0, static_cast<size_t>(s - part));
  }
  if (C > taken && !src.skip((C - taken) * S)) return false;
  if (c > taken) std::memset(out + taken * s, 0, static_cast<size_t>((c - taken) * s));
  return true;
}

template <class Source>
int read_array(Source& src, void* buffer, int count, int record_size) {
  if (count < 0 || record_size < 0) return 0;
  int64_t caller_bytes = static_cast<int64_t>(count) * record_size;
  if (caller_bytes > INT32_MAX || (caller_bytes > 0 && !buffer)) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  for (;;) {
    int64_t start = src.where();
    if (read_array_once(src, out, count, record_size)) return 1;
    if (!retry(src)) return 0;
    src.go(start);
  }
}

}  // namespace file_blocks
