// The escape-byte run-length codec: decoding from memory, from a file and from a memory file
// (with and without size prefixes) into a bounded output, and an encode/decode round trip.
#include "FuzzSupport.h"

#include "Engine/ilib/EscapeRle.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  // Two leading bytes choose the escape byte and the output's capacity.
  uint8_t escape = fuzz::take_u8(data, size);
  int capacity = fuzz::take_u8(data, size) * 64;
  EscapeRle codec;
  std::vector<uint8_t> output(size_t(capacity) + 1);

  int decoded = codec.decode(data, int(size), output.data(), capacity, escape);
  if (decoded > capacity) std::abort();

  for (int prefix = 0; prefix < 2; ++prefix) {
    FileMem memory;
    memory.open_memory(data, int(size), 0, prefix);
    int from_memory = codec.decode_from_filemem(memory, output.data(), capacity, escape);
    if (from_memory > capacity) std::abort();
    if (prefix == 0 && from_memory != decoded) std::abort();
  }

  std::string path;
  if (fuzz::write_file("rle.bin", data, size, &path)) {
    for (int prefix = 0; prefix < 2; ++prefix) {
      File file;
      if (file.open(path.c_str(), 0, prefix) == 1) {
        int from_file = codec.decode_from_file(file, output.data(), capacity, escape);
        if (from_file > capacity) std::abort();
        if (prefix == 0 && from_file != decoded) std::abort();
      }
    }
  }

  // Whatever the input, encoding it and decoding the result gives it back.
  int need = codec.encoded_size(data, int(size), escape);
  std::vector<uint8_t> encoded(size_t(need > 0 ? need : 1));
  if (codec.encode(data, int(size), encoded.data(), need, escape) != need) std::abort();
  std::vector<uint8_t> back(size + 1);
  if (codec.decode(encoded.data(), need, back.data(), int(size), escape) != int(size)) std::abort();
  if (size && std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
