// Compressed streams (scenarios, path caches, multiplayer transfers): the header, the declared
// sizes and the zlib stream, read in fuzzer-chosen pieces with seeks in between.
#include "FuzzSupport.h"

#include "Framework/Base/cCompressedFile.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  uint8_t control = fuzz::take_u8(data, size);
  if (!fuzz::write_file("stream.cmp", data, size)) return 0;
  cCompressedFile file;
  if (!file.Open("stream.cmp", 1)) return 0;
  int32_t total = file.GetSize();
  std::vector<uint8_t> buffer(4096);
  int32_t piece = 1 + (control & 0x3F) * 61;
  int32_t got_all = 0;
  for (int reads = 0; reads < 64; ++reads) {
    int32_t got = file.Read(buffer.data(), piece < 4096 ? piece : 4096);
    if (got > piece) std::abort();
    if (got <= 0) break;
    got_all += got;
  }
  if (got_all > total) std::abort();
  if (control & 0x40) {
    file.Seek(total / 2, 0);
    (void)file.Read(buffer.data(), 16);
  }
  if (control & 0x80) {
    file.Seek(0, 0);
    (void)file.Read(buffer.data(), 4096);
  }
  file.Close();
  return 0;
}
