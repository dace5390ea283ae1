// The engine's block copy. Every engine module copies blocks through `engine_copy`, which points
// at `fast_copy` on processors with SSE and at the standard copy elsewhere. Blocks must not overlap.
#pragma once

#include <cstddef>

typedef void* (*EngineCopyFunction)(void* target, const void* source, size_t count);

extern EngineCopyFunction engine_copy;

// From this many bytes up `fast_copy` writes around the cache; smaller blocks go through the
// standard copy, which is at least as fast for them (bench/EngineCopyBench.cpp).
constexpr size_t FAST_COPY_STREAMING_BYTES = size_t{8} << 20;

// Prefetching, cache-bypassing copy of large blocks; returns the target. Falls back to the
// standard copy on processors without SSE.
void* fast_copy(void* target, const void* source, size_t count);

// True when the processor runs SSE instructions.
bool cpu_has_sse();
