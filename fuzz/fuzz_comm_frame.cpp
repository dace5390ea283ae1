// Network frames of the comm layer: a received stream of mode 1 (checked) or mode 2 (checked,
// LZO-compressed) frames, fed in pieces of fuzzer-chosen sizes as a socket would hand them over.
#include "FuzzSupport.h"

#include "Engine/ilib/commframe.h"

#include <cstdlib>

namespace {

void deliver(void* context, const uint8_t*, int length) {
  // A delivered payload never exceeds what one send block can carry.
  if (length < 0 || length > COMM_BLOCK_SIZE * 32) std::abort();
  ++*static_cast<int*>(context);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  if (!comm_lzo_init()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  uint8_t control = fuzz::take_u8(data, size);
  int mode = (control & 1) ? COMM_MODE_COMPRESSED : COMM_MODE_CHECKED;
  int piece = 1 + (control >> 1) * 17;
  CommRecvBuffer buffer;
  int delivered = 0;
  for (size_t at = 0; at < size; at += size_t(piece)) {
    int length = int(size - at < size_t(piece) ? size - at : size_t(piece));
    if (!buffer.append(data + at, length)) break;
    comm_unframe(mode, &buffer, deliver, &delivered);
  }
  comm_unframe(mode, &buffer, nullptr, nullptr);
  return 0;
}
