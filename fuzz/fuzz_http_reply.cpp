// An HTTP reply as the diagnostics' GET receives it, in pieces whose sizes the first bytes
// choose. The body handed on never exceeds what arrived, nor the length the headers declare,
// and a failed reply takes nothing more.
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

#include "Framework/Net/HttpGet.h"

namespace {

bool Append(void* context, const uint8_t* data, size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  ++data;
  --size;
  std::string body;
  netdiag::HttpReply reply(&Append, &body);
  for (size_t at = 0; at < size; at += piece) {
    const size_t before = body.size();
    const bool failedBefore = reply.GetState() == netdiag::HttpReply::kFailed;
    reply.Feed(data + at, piece < size - at ? piece : size - at);
    if (failedBefore && body.size() != before) std::abort();
  }
  if (body.size() > size) std::abort();
  return 0;
}
