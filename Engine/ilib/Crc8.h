// 8-bit cyclic redundancy check: polynomial x^8 + x^6 + x^3 + x + 1 (0x4B), initial value 0,
// no reflection, no final XOR. crc8("123456789") is 0x91.
#pragma once

#include <cstdint>

uint8_t crc8(const void* data, uint32_t length);
