#include "Engine/ilib/EngineCopy.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define QM_FAST_COPY 1
#endif

namespace {

void* standard_copy(void* target, const void* source, size_t count) {
  if (count) std::memcpy(target, source, count);
  return target;
}

}  // namespace

// Starts as the standard copy so that static objects built before the processor check can
// already copy.
EngineCopyFunction engine_copy = &standard_copy;

bool cpu_has_sse() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse");
#else
  return false;
#endif
}

#if QM_FAST_COPY

void* fast_copy(void* target, const void* source, size_t count) {
  auto* dst = static_cast<unsigned char*>(target);
  auto* src = static_cast<const unsigned char*>(source);
  for (int i = 0; i < 128; i += 32) _mm_prefetch(reinterpret_cast<const char*>(src + i), _MM_HINT_NTA);

  size_t tail;
  bool streamed = false;
  if (reinterpret_cast<uintptr_t>(dst) & 15) {
    // Unaligned target: 64-byte blocks in runs of up to 4 KB. Each run is first read through once
    // to bring it into the cache, then written around the cache 8 bytes at a time.
    size_t blocks = count / 64;
    tail = count % 64;
    while (blocks) {
      size_t run = blocks < 64 ? blocks : 64;
      volatile unsigned char sink = 0;
      for (size_t b = 0; b < run; ++b) {
        const unsigned char* p = src + b * 64;
        _mm_prefetch(reinterpret_cast<const char*>(p + 64), _MM_HINT_NTA);
        _mm_prefetch(reinterpret_cast<const char*>(p + 96), _MM_HINT_NTA);
        sink = static_cast<unsigned char>(sink ^ p[0] ^ p[32]);
      }
      (void)sink;
      for (size_t b = 0; b < run; ++b) {
        for (int q = 0; q < 8; ++q) {
          long long v;
          std::memcpy(&v, src + q * 8, 8);
          _mm_stream_si64(reinterpret_cast<long long*>(dst + q * 8), v);
        }
        src += 64;
        dst += 64;
      }
      blocks -= run;
      streamed = true;
    }
  } else {
    // Aligned target: 128-byte blocks in runs of up to 16 KB, 16-byte loads and streaming stores.
    size_t blocks = count / 128;
    tail = count % 128;
    while (blocks) {
      size_t run = blocks < 128 ? blocks : 128;
      for (size_t b = 0; b < run; ++b) {
        for (int i = 128; i < 256; i += 32)
          _mm_prefetch(reinterpret_cast<const char*>(src + i), _MM_HINT_NTA);
        for (int q = 0; q < 8; ++q) {
          __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(src + q * 16));
          _mm_stream_ps(reinterpret_cast<float*>(dst + q * 16), v);
        }
        src += 128;
        dst += 128;
      }
      blocks -= run;
      streamed = true;
    }
  }
  // Streaming stores are weakly ordered: make them visible before anyone reads the target.
  if (streamed) _mm_sfence();
  for (size_t i = 0; i < tail; ++i) dst[i] = src[i];
  return target;
}

namespace {
// Chooses the copy before the other static objects are built.
struct CopyChooser {
  CopyChooser() {
    if (cpu_has_sse()) engine_copy = &fast_copy;
  }
};
__attribute__((init_priority(101))) CopyChooser g_copy_chooser;
}  // namespace

#else

void* fast_copy(void* target, const void* source, size_t count) {
  return standard_copy(target, source, count);
}

#endif
