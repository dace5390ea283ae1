/*
 * Produces a repeatable stream of 32-bit words from an array of 624. A seeding routine fills the
 * array, Twist renews it in place and moves the read position back to the start, and NextWord
 * hands out one scrambled word per call, twisting again once none are left. Seeding must come
 * before drawing, because the zeroed array left by the constructor only twists into more zeros.
 */
#include "Framework/Services/MersenneTwister.h"

#include <cstdio>
#include <ctime>

namespace {

const int kMiddle = 397;
const uint32_t kUpperMask = 0x80000000u;
const uint32_t kLowerMask = 0x7FFFFFFFu;
const uint32_t kMatrix = 0x9908B0DFu;

uint32_t g_HashCounter = 0;

inline uint32_t Mix(uint32_t upper, uint32_t lower) {
  uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

}  // namespace

MersenneTwister::MersenneTwister() : m_Next(0), m_Left(0) {
  for (uint32_t& word : m_State) word = 0;
}

// Each value is folded lowest byte first as h * 257 + byte, so 0x0102 becomes 34015235 after its
// four bytes.
uint32_t MersenneTwister::HashTimeAndClock(uint32_t time, uint32_t clock) {
  uint32_t h1 = 0;
  for (int i = 0; i < 4; ++i) h1 = h1 * 257u + ((time >> (8 * i)) & 0xFFu);
  uint32_t h2 = 0;
  for (int i = 0; i < 4; ++i) h2 = h2 * 257u + ((clock >> (8 * i)) & 0xFFu);
  uint32_t result = (h1 + g_HashCounter) ^ h2;
  ++g_HashCounter;
  return result;
}

void MersenneTwister::SeedFromEntropy() {
  // The system's entropy device, not a game file: it is opened as it is named.
  uint32_t key[kStateSize];
  int read = 0;
  if (FILE* f = std::fopen("/dev/urandom", "rb")) {
    while (read < kStateSize) {
      unsigned char bytes[4];
      // Only whole words are counted, so a short read leaves read below kStateSize and the partial
      // key is dropped for the clock hash.
      if (std::fread(bytes, 4, 1, f) != 1) break;
      key[read++] = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
    std::fclose(f);
  }
  if (read == kStateSize) {
    SeedByArray(key, kStateSize);
    return;
  }
  SeedWord(HashTimeAndClock(uint32_t(std::time(nullptr)), uint32_t(std::clock())));
  Twist();
}

void MersenneTwister::SeedWord(uint32_t seed) {
  m_State[0] = seed;
  for (int i = 1; i < kStateSize; ++i) {
    uint32_t prev = m_State[i - 1];
    m_State[i] = 1812433253u * (prev ^ (prev >> 30)) + uint32_t(i);
  }
}

void MersenneTwister::SeedByArray(const uint32_t* key, int length) {
  SeedWord(19650218u);
  if (!key || length <= 0) {
    // An empty key has nothing to fold in; the plain seed still leaves a usable state.
    Twist();
    return;
  }
  int i = 1;
  int j = 0;
  // Runs for the longer of state and key, so every key word is used; a 3-word key is cycled 208
  // times.
  for (int k = kStateSize > length ? kStateSize : length; k > 0; --k) {
    uint32_t prev = m_State[i - 1];
    m_State[i] = (m_State[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + key[j] + uint32_t(j);
    ++i;
    ++j;
    if (i >= kStateSize) {
      // Index 0 is skipped by the loop and takes the last word, which the step at index 1 then
      // reads as its predecessor.
      m_State[0] = m_State[kStateSize - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (int k = kStateSize - 1; k > 0; --k) {
    uint32_t prev = m_State[i - 1];
    m_State[i] = (m_State[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - uint32_t(i);
    ++i;
    if (i >= kStateSize) {
      m_State[0] = m_State[kStateSize - 1];
      i = 1;
    }
  }
  // A set top bit guarantees a state that is not all zero, which Twist could never leave.
  m_State[0] = 0x80000000u;
  Twist();
}

void MersenneTwister::Twist() {
  int k = 0;
  for (; k < kStateSize - kMiddle; ++k) m_State[k] = m_State[k + kMiddle] ^ Mix(m_State[k], m_State[k + 1]);
  // From k = 227 on, the partner word lies 227 places back and has already been renewed in this
  // pass, so the ascending order is part of the result.
  for (; k < kStateSize - 1; ++k) m_State[k] = m_State[k + kMiddle - kStateSize] ^ Mix(m_State[k], m_State[k + 1]);
  m_State[kStateSize - 1] = m_State[kMiddle - 1] ^ Mix(m_State[kStateSize - 1], m_State[0]);
  m_Next = 0;
  m_Left = kStateSize;
}

void MersenneTwister::GetState(uint32_t (&words)[kStateSize], int32_t* left) const {
  for (int i = 0; i < kStateSize; ++i) words[i] = m_State[i];
  *left = m_Left;
}

bool MersenneTwister::SetState(const uint32_t (&words)[kStateSize], int32_t left) {
  if (left < 0 || left > kStateSize) return false;
  for (int i = 0; i < kStateSize; ++i) m_State[i] = words[i];
  m_Left = left;
  // The position follows from the count, so GetState need not export it: 600 left means index 24,
  // and 0 left means a twist before the next read.
  m_Next = kStateSize - left;
  return true;
}

uint32_t MersenneTwister::NextWord() {
  if (m_Left <= 0) Twist();
  --m_Left;
  uint32_t y = m_State[m_Next++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  return y ^ (y >> 18);
}

// For n = 5 the mask is 7, and draws of 6 or 7 are thrown away. The number of words used can
// therefore vary, except when n is itself all ones, such as 65535, which takes exactly one.
uint32_t MersenneTwister::RandIntBelow(uint32_t n) {
  uint32_t mask = n;
  mask |= mask >> 1;
  mask |= mask >> 2;
  mask |= mask >> 4;
  mask |= mask >> 8;
  mask |= mask >> 16;
  uint32_t y;
  do {
    y = NextWord() & mask;
  } while (y > n);
  return y;
}
