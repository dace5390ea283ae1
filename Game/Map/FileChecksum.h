// The checksum by which network peers tell whether they hold the same scenario file.
#pragma once

#include <cstdint>

// The sum of the file's bytes as unsigned values (wrapping at 32 bits); -1 when the file
// cannot be opened or read.
int32_t GetFileChecksum(const char* path);
