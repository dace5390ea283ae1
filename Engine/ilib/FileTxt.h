// Reader of the engine's small text formats. The whole text is held in one block ended by the
// mark 0x1A (a 0x1A inside the text ends it early). Words ("tokens") are separated by blanks,
// ',', ':', TAB and '='; a line ends at CR, CR LF or LF.
#pragma once

#include "Engine/ilib/File.h"

#include <cstdint>

constexpr char FILETXT_END = 0x1A;
constexpr int FILETXT_TOKEN_MAX = 128;

class FileTxt : public File {
public:
  char* text_pos = nullptr;
  char* text = nullptr;  // text_size + 1 bytes, the last FILETXT_END
  char token[FILETXT_TOKEN_MAX + 1] = {};
  int text_size = 0;

  // The whole file; a missing file is the fatal report of File::open.
  explicit FileTxt(const char* file_name);
  // The next `bytes` bytes of an open file (fewer when it ends before).
  FileTxt(File& source, int bytes);
  FileTxt(const void* memory, int bytes);
  ~FileTxt();

  // The next word in `token` (only its first 128 characters), null at the end of the text.
  // Without `advance` the position stays where it was.
  const char* get_token(int advance);
  // Copies the rest of the line (at most n characters; `out` holds n + 1 bytes) and returns the
  // start of the next line, null when none follows.
  char* read_line(char* out, int n);
  char* next_line();
  // Moves behind the text and the separators after it; null (at the end) when absent.
  char* find_text(const char* pattern);
  // Other modules know find_text by this name.
  char* find(const char* pattern) { return find_text(pattern); }
  void rewind() { text_pos = text; }
  char next_char(int advance);
  float get_float();
  // A block of lines up to '~' or the end: CR LF becomes a blank, VT a line feed. Returns the
  // characters stored + 1.
  int read_text_block(char* buffer, int size);

private:
  void take(const char* bytes, int n);
  void skip_separators();
  bool at_line_end() const { return *text_pos == '\r' || *text_pos == '\n'; }
  bool at_end() const { return *text_pos == FILETXT_END; }
};

// A word read whole: false unless all of it is a decimal integer within the range of int64_t,
// or a finite number.
bool filetxt_whole_integer(const char* word, int64_t* out);
bool filetxt_whole_real(const char* word, float* out);
