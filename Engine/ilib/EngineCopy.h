// The engine's block copy. Every engine module copies blocks through `engine_copy`, which points
// at `fast_copy` on processors with SSE and at the standard copy elsewhere. Blocks must not overlap.
#pragma once

#include <cstddef>

typedef void* (*EngineCopyFunction)(void* target, const void* source, size_t count);

extern EngineCopyFunction engine_copy;

// Prefetching, cache-bypassing copy; returns the target. Falls back to the standard copy on
// processors without SSE.
void* fast_copy(void* target, const void* source, size_t count);

// True when the processor runs SSE instructions.
bool cpu_has_sse();
