// The checksum by which network peers tell whether they hold the same scenario file.
#pragma once

#include <cstdint>

// The sum of the file's bytes as unsigned values (wrapping at 32 bits); -1 when the file
// cannot be opened or read.
int32_t GetFileChecksum(const char* path);

// A scenario's checksum: its file's, with the ".lua" event scripts of its folder mixed in by
// name order, so that peers whose scripts differ take the host's copy and never run different
// scripts. -1 when the scenario file cannot be read.
int32_t GetScenarioChecksum(const char* path);
