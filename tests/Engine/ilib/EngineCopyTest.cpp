#include "Engine/ilib/EngineCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sizes around the 64- and 128-byte blocks and the 4 KB and 16 KB runs, to aligned and
// unaligned targets from aligned and unaligned sources.
TEST(EngineCopy, CopiesExactlyTheBytesForEveryAlignment) {
  const size_t sizes[] = {0, 1, 15, 63, 64, 65, 127, 128, 129, 255, 4095, 4096, 4097, 16384, 16511, 70000};
  const size_t target_offsets[] = {0, 1, 8, 15};
  const size_t source_offsets[] = {0, 3};
  for (size_t n : sizes) {
    for (size_t to : target_offsets) {
      for (size_t so : source_offsets) {
        alignas(16) static unsigned char src[70000 + 64];
        alignas(16) static unsigned char dst[70000 + 64];
        for (size_t i = 0; i < sizeof src; ++i) src[i] = static_cast<unsigned char>(i * 7 + n);
        std::memset(dst, 0xEE, sizeof dst);
        void* result = fast_copy(dst + to, src + so, n);
        ASSERT_EQ(result, dst + to);
        ASSERT_EQ(std::memcmp(dst + to, src + so, n), 0) << n << " " << to << " " << so;
        // Nothing around the target is touched.
        for (size_t i = 0; i < to; ++i) ASSERT_EQ(dst[i], 0xEE);
        for (size_t i = to + n; i < sizeof dst; ++i) ASSERT_EQ(dst[i], 0xEE) << n << " " << to;
      }
    }
  }
}

TEST(EngineCopy, UsesTheFastCopyWhenTheProcessorHasSse) {
  EXPECT_EQ(engine_copy == &fast_copy, cpu_has_sse());
  char a[5] = "abcd", b[5] = {};
  EXPECT_EQ(engine_copy(b, a, 5), b);
  EXPECT_STREQ(b, "abcd");
}

}  // namespace
