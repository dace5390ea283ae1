// The one block that resource libraries opened in shared mode read their items into. The engine
// application object Sys will own it (taken from Mem when Sys is built, given back when it is
// destroyed); until Sys exists this accessor hands out a static block of the same size. A pointer
// into it stays valid only until the next read into it by any user.
#pragma once

#include <cstdint>

constexpr uint32_t SHARED_READ_BUFFER_SIZE = 65536;

unsigned char* shared_read_buffer();
