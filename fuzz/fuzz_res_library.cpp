// Resource archives: RESLX and resx libraries read whole, on demand into the shared buffer and
// on demand into an own buffer, every item found by number and by name and read; and the data
// files of sized items (ResDb) read at the offsets the input names.
#include "FuzzSupport.h"

#include "Engine/ilib/ResDb.h"
#include "Engine/ilib/ResLx.h"
#include "Engine/ilib/ResX.h"

#include <cstdlib>
#include <cstring>

namespace {

void read_library(ResLibrary& library) {
  for (int n = 1; n <= library.count && n <= 64; ++n) {
    const char* name = library.entry_name(n);
    if (!name) std::abort();
    uint32_t bytes = library.size(n);
    if (unsigned char* item = library.read(n)) {
      uint32_t sum = 0;
      for (uint32_t i = 0; i < bytes; ++i) sum += item[i];
      (void)sum;
    }
    (void)library.find(name);
    (void)library.size(name);
    unsigned char buffer[64];
    (void)library.read_into(name, buffer, sizeof buffer, n & 3);
    uint32_t at_size = 0;
    if (File* file = library.seek(n, &at_size)) {
      unsigned char head[16];
      (void)file->read(head, int(at_size < sizeof head ? at_size : sizeof head));
    }
  }
  (void)library.read(library.count + 1);
  (void)library.read("missing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("library.res", data, size, &path)) return 0;
  for (int mode = 0; mode < 3; ++mode) {
    ResLx reslx;
    if (reslx.init(path.c_str(), mode == 0, mode == 1) == 1) read_library(reslx);
    ResX resx;
    if (resx.init(path.c_str(), mode == 0, mode == 1) == 1) read_library(resx);
  }
  for (int all = 0; all < 2; ++all) {
    ResDb items;
    if (items.open(path.c_str(), all, 0) != 1) continue;
    const uint8_t* at = data;
    size_t left = size;
    for (int i = 0; i < 4 && left >= 4; ++i) (void)items.read_at(fuzz::take_u32(at, left) % (size + 8));
    (void)items.read_at(0);
  }
  return 0;
}
