// FLIC animations: the header and every frame chunk decoded, from memory and from a file, with
// a rewind and a seek, into the decoder's own buffers.
#include "FuzzSupport.h"

#include "Engine/ilib/FLC.h"

#include <cstdlib>

namespace {

void quiet(const char*) {}

void play(TFAnimation* animation) {
  if (!animation) return;
  if (TFBuffers_Alloc(animation)) {
    TFAnimation_SetLoop(animation, true);
    for (int frame = 0; frame < 24; ++frame) {
      if (!TFFrame_Decode(animation)) break;
    }
    TFFrame_Rewind(animation);
    TFFrame_Seek(animation, 3);
  }
  TFAnimation_Delete(animation);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  TFError_SetCallback(quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  play(TFAnimation_NewMem(data, uint32_t(size)));
  std::string path;
  if (fuzz::write_file("movie.flc", data, size, &path)) play(TFAnimation_NewFile(path.c_str()));
  if (TFAnimation_First() != nullptr) std::abort();  // every animation was deleted
  return 0;
}
