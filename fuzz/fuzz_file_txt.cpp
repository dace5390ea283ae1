// The engine's small text formats: words, lines, searches, numbers and text blocks read from a
// text held whole, from memory and from a file.
#include "FuzzSupport.h"

#include "Engine/ilib/FileTxt.h"

#include <cstdlib>
#include <cstring>

namespace {

void read_text(FileTxt& txt) {
  for (int i = 0; i < 256 && txt.get_token(1); ++i) {
    if (std::strlen(txt.token) > FILETXT_TOKEN_MAX) std::abort();
  }
  txt.rewind();
  char line[33];
  for (int i = 0; i < 64 && txt.read_line(line, 32); ++i) {
    if (std::strlen(line) > 32) std::abort();
  }
  txt.rewind();
  (void)txt.find_text("Name");
  (void)txt.get_float();
  (void)txt.next_char(1);
  char block[64];
  int stored = txt.read_text_block(block, sizeof block);
  if (stored > int(sizeof block)) std::abort();
  txt.rewind();
  for (int i = 0; i < 64 && txt.next_line(); ++i) (void)txt.get_token(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  {
    FileTxt txt(data, int(size));
    read_text(txt);
  }
  std::string path;
  if (fuzz::write_file("script.txt", data, size, &path)) {
    FileTxt txt(path.c_str());
    read_text(txt);
  }
  return 0;
}
