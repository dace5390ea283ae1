#include "Engine/ilib/EngineCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace QM_FILE_LOCAL {

// Small sizes, then sizes around the streaming size and the 128-byte blocks written past it, to
// aligned and unaligned targets from aligned and unaligned sources.
TEST(EngineCopy, CopiesExactlyTheBytesForEveryAlignment) {
  const size_t big = FAST_COPY_STREAMING_BYTES;
  const size_t sizes[] = {0,    1,    15,    63,    64,      65,  127,     128,       129,       255,      4095,
                          4096, 4097, 16384, 70000, big - 1, big, big + 1, big + 127, big + 128, big + 143};
  const size_t target_offsets[] = {0, 1, 8, 15};
  const size_t source_offsets[] = {0, 3};
  const size_t guard = 32;
  std::vector<unsigned char> src(big + 143 + 16), dst(big + 143 + 16 + guard);
  // No short period, so that a block written to the wrong place shows.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7 ^ i >> 8 ^ i >> 16);
  for (size_t n : sizes) {
    for (size_t to : target_offsets) {
      for (size_t so : source_offsets) {
        std::fill(dst.begin(), dst.begin() + static_cast<ptrdiff_t>(to + n + guard), 0xEE);
        void* result = fast_copy(dst.data() + to, src.data() + so, n);
        ASSERT_EQ(result, dst.data() + to);
        ASSERT_EQ(std::memcmp(dst.data() + to, src.data() + so, n), 0) << n << " " << to << " " << so;
        // Nothing around the target is touched.
        for (size_t i = 0; i < to; ++i) ASSERT_EQ(dst[i], 0xEE);
        for (size_t i = to + n; i < to + n + guard; ++i) ASSERT_EQ(dst[i], 0xEE) << n << " " << to;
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

}  // namespace QM_FILE_LOCAL
