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
  // Below the streaming size the blocks stay in the cache, where the caller reads them next, and
  // the C library's copy, tuned to each processor, is the fastest one.
  if (count < FAST_COPY_STREAMING_BYTES) return count ? std::memcpy(target, source, count) : target;

  auto* dst = static_cast<unsigned char*>(target);
  auto* src = static_cast<const unsigned char*>(source);
  // Bring the target to a 16-byte boundary, then write 128-byte blocks around the cache so that a
  // large copy does not push everything else out of it.
  const size_t head = (16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15;
  std::memcpy(dst, src, head);
  dst += head;
  src += head;
  count -= head;
  for (size_t blocks = count / 128; blocks; --blocks) {
    _mm_prefetch(reinterpret_cast<const char*>(src + 1024), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(src + 1088), _MM_HINT_T0);
    __m128i v[8];
    for (int q = 0; q < 8; ++q) v[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + q * 16));
    for (int q = 0; q < 8; ++q) _mm_stream_si128(reinterpret_cast<__m128i*>(dst + q * 16), v[q]);
    src += 128;
    dst += 128;
  }
  // Streaming stores are weakly ordered: make them visible before anyone reads the target.
  _mm_sfence();
  std::memcpy(dst, src, count % 128);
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

void* fast_copy(void* target, const void* source, size_t count) { return standard_copy(target, source, count); }

#endif
