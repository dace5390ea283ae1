/*
 * Splits small texts into words, lines and blocks by moving one cursor, text_pos, over a private
 * copy. Each constructor gathers its bytes and hands them to take(), which appends the end mark;
 * the scanning loops rely on that mark instead of a length, so text_pos must stay within the
 * block. Token, line and search calls share the cursor and can be mixed. get_token() reuses token,
 * so a word needed later has to be copied.
 */
#include "Engine/ilib/FileTxt.h"

#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/Mem.h"
#include "Platform/win32/Win32File.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char kFileTxtTag[] = "Engine\\ilib\\filetxt";

bool is_separator(char c) { return c == ' ' || c == ',' || c == ':' || c == '\t' || c == '='; }

}  // namespace

void FileTxt::take(const char* bytes, int n) {
  if (n < 0 || !bytes) n = 0;
  text = static_cast<char*>(Mem::alloc(static_cast<size_t>(n) + 1, kFileTxtTag, __LINE__));
  if (n > 0) engine_copy(text, bytes, static_cast<size_t>(n));
  text[n] = FILETXT_END;
  text_size = n;
  text_pos = text;
}

FileTxt::FileTxt(const char* file_name) {
  char* bytes = nullptr;
  int n = 0;
  if (open(file_name, 1, 0)) {
    int total = size();
    if (total > 0) {
      bytes = static_cast<char*>(Mem::alloc(static_cast<size_t>(total), kFileTxtTag, __LINE__));
      DWORD got = 0;
      if (ReadFile(handle, bytes, static_cast<DWORD>(total), &got, nullptr)) n = static_cast<int>(got);
    }
    close();
  }
  take(bytes, n);
  if (bytes) Mem::del(bytes, kFileTxtTag, __LINE__);
}

FileTxt::FileTxt(File& source, int bytes) {
  char* buffer = nullptr;
  int n = 0;
  if (source.is_open() && bytes > 0) {
    int left = source.size() - source.tell();
    if (bytes > left) bytes = left;
    if (bytes > 0) {
      buffer = static_cast<char*>(Mem::alloc(static_cast<size_t>(bytes), kFileTxtTag, __LINE__));
      DWORD got = 0;
      if (ReadFile(source.handle, buffer, static_cast<DWORD>(bytes), &got, nullptr)) n = static_cast<int>(got);
    }
  }
  take(buffer, n);
  if (buffer) Mem::del(buffer, kFileTxtTag, __LINE__);
}

FileTxt::FileTxt(const void* memory, int bytes) { take(static_cast<const char*>(memory), bytes); }

FileTxt::~FileTxt() {
  if (text) Mem::del(text, kFileTxtTag, __LINE__);
  text = text_pos = nullptr;
  close();
}

void FileTxt::skip_separators() {
  while (is_separator(*text_pos)) ++text_pos;
}

char* FileTxt::next_line() {
  while (!at_end() && !at_line_end()) ++text_pos;
  if (*text_pos == '\r') {
    ++text_pos;
    if (*text_pos == '\n') ++text_pos;
  } else if (*text_pos == '\n') {
    ++text_pos;
  }
  skip_separators();
  return at_end() ? nullptr : text_pos;
}

// A word that runs into the end of the text is still a word: the last line of a file need not
// end with a line break.
const char* FileTxt::get_token(int advance) {
  char* start = text_pos;
  skip_separators();
  while (at_line_end()) {
    if (!next_line()) {
      if (!advance) text_pos = start;
      return nullptr;
    }
  }
  int n = 0;
  // Characters past the 128th are dropped but still stepped over, so the tail of a 130-character
  // word does not come back as the next word.
  while (!at_end() && !at_line_end() && !is_separator(*text_pos)) {
    if (n < FILETXT_TOKEN_MAX) token[n++] = *text_pos;
    ++text_pos;
  }
  token[n] = 0;
  if (n == 0) {
    if (!advance) text_pos = start;
    return nullptr;
  }
  // After x in "x = 5" the cursor lands on 5, so neither the blanks nor '=' show up as a word.
  skip_separators();
  if (!advance) text_pos = start;
  return token;
}

char* FileTxt::read_line(char* out, int n) {
  skip_separators();
  // A cursor left at a line end by get_token() belongs to the finished line, so reading starts on
  // the following one.
  if (at_line_end()) next_line();
  int i = 0;
  while (!at_end() && !at_line_end()) {
    if (i < n) out[i++] = *text_pos;
    ++text_pos;
  }
  out[i] = 0;
  // Null here means that no further line follows, not that out is empty: the last line is stored
  // and null returned together.
  return next_line();
}

// A plain forward search: a partial match does not hide a match that starts inside it.
char* FileTxt::find_text(const char* pattern) {
  if (!pattern || !*pattern) return at_end() ? nullptr : text_pos;
  size_t n = std::strlen(pattern);
  for (; !at_end(); ++text_pos) {
    size_t i = 0;
    while (i < n && text_pos[i] == pattern[i] && text_pos[i] != FILETXT_END) ++i;
    if (i == n) {
      text_pos += n;
      skip_separators();
      return text_pos;
    }
  }
  return nullptr;
}

// Line ends are skipped even when advance is 0, while blanks and other separators are returned as
// they are.
char FileTxt::next_char(int advance) {
  while (at_line_end()) ++text_pos;
  if (at_end()) return 0;
  char c = *text_pos;
  if (advance) ++text_pos;
  return c;
}

float FileTxt::get_float() {
  const char* t = get_token(1);
  return t ? static_cast<float>(std::atof(t)) : 0.0f;
}

int FileTxt::read_text_block(char* buffer, int size) {
  skip_separators();
  if (at_line_end()) next_line();
  int stored = 0;
  // One byte is kept for the terminator. The input ab, CR LF, cd, '~' stores "ab cd", 5
  // characters, and returns 6.
  while (!at_end() && stored < size - 1) {
    char c = *text_pos;
    if (c == '~') {
      ++text_pos;
      break;
    }
    if (c == '\r' && text_pos[1] == '\n') {
      buffer[stored++] = ' ';
      text_pos += 2;
    } else if (c == '\n') {
      // A line break of its own counts as CR LF does.
      buffer[stored++] = ' ';
      ++text_pos;
    } else if (c == 0x0B) {
      buffer[stored++] = '\n';
      ++text_pos;
      // A line break straight after the VT is swallowed, or it would add a blank behind the line
      // feed.
      if (*text_pos == '\r') ++text_pos;
      if (*text_pos == '\n') ++text_pos;
    } else {
      buffer[stored++] = c;
      ++text_pos;
    }
  }
  if (size > 0) buffer[stored] = 0;
  return stored + 1;
}

bool filetxt_whole_integer(const char* word, int64_t* out) {
  // strtoll sets errno on overflow but does not clear it, so a stale value would reject a good
  // word.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(word, &end, 10);
  if (end == word || *end || errno) return false;
  *out = v;
  return true;
}

bool filetxt_whole_real(const char* word, float* out) {
  char* end = nullptr;
  const float v = std::strtof(word, &end);
  // isfinite turns away inf and nan as well as 1e40, which strtof returns as infinity.
  if (end == word || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}
