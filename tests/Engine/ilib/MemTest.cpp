/*
 * Tests the allocator through its own records: the linked list of block headers, the live count
 * and the stored sizes. LiveSnapshot marks where the list ended before a test, so blocks owned by
 * other code stay out of the comparison. Live keeps what the test expects of a block, and a byte
 * pattern shows whether its contents survived. Errors that end the program run in child processes
 * as death tests.
 */
#include "Engine/ilib/Mem.h"

#include "Engine/ilib/ErrorBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace QM_FILE_LOCAL {

const char* const kTag = "Engine\\ilib\\memtest";

// Blocks that were live before the test; the walk checks only what comes after them.
struct LiveSnapshot {
  MemBlockHeader* last = Mem::last;
  int count = Mem::count;

  // Follows the list from the first block after the snapshot, checking back links, guards and the
  // final Mem::last, and returns the blocks in list order. A null last means the list was empty,
  // so the walk starts at its head. The block at last must stay live while the snapshot is used,
  // since its next link is read here.
  std::vector<void*> walk_after() const {
    std::vector<void*> blocks;
    MemBlockHeader* h = last ? last->next : Mem::first;
    MemBlockHeader* prev = last;
    for (; h; h = h->next) {
      EXPECT_EQ(h->prev, prev);
      EXPECT_EQ(h->guard, MEM_GUARD);
      blocks.push_back(Mem::block_of(h));
      prev = h;
    }
    EXPECT_EQ(Mem::last, prev);
    return blocks;
  }
};

struct Live {
  void* block;
  size_t size;
  unsigned char fill;
};

// Byte i must be fill + i modulo 256: with fill 250, byte 10 is 4. Since the value changes with
// position, contents copied from a wrong offset show up unless the offset is a multiple of 256.
bool holds_fill(const Live& b) {
  const auto* p = static_cast<const unsigned char*>(b.block);
  for (size_t i = 0; i < b.size; ++i)
    if (p[i] != static_cast<unsigned char>(b.fill + i)) return false;
  return true;
}

void fill(const Live& b) {
  auto* p = static_cast<unsigned char*>(b.block);
  for (size_t i = 0; i < b.size; ++i) p[i] = static_cast<unsigned char>(b.fill + i);
}

TEST(Mem, RandomSequenceKeepsWalkAndCountEqualToLiveBlocks) {
  LiveSnapshot before;
  // The fixed seed repeats the same sequence on each run, so a reported step can be reached again.
  std::mt19937 rng(1234);
  std::vector<Live> live;  // oldest first, as the allocator's list
  for (int step = 0; step < 3000; ++step) {
    // With nothing live the step must allocate; otherwise the modulo by live.size() below would
    // divide by zero.
    int op = live.empty() ? 0 : static_cast<int>(rng() % 3);
    if (op == 0) {
      size_t n = rng() % 300;
      Live b{Mem::alloc(n, kTag, __LINE__), n, static_cast<unsigned char>(rng())};
      ASSERT_NE(b.block, nullptr);
      fill(b);
      live.push_back(b);
    } else if (op == 1) {
      size_t i = rng() % live.size();
      // The size is at least 1 because resizing to 0 frees the block and returns null.
      size_t n = 1 + rng() % 600;
      void* moved = Mem::resize(live[i].block, n, kTag, __LINE__);
      ASSERT_NE(moved, nullptr);
      // The entry is replaced where it stands: even a block that moved must keep its place in the
      // allocator's list, or the walk below would differ.
      live[i].block = moved;
      // Only the smaller of the two sizes can be compared; the block is then filled again over its
      // new size.
      size_t kept = std::min(n, live[i].size);
      Live check{moved, kept, live[i].fill};
      ASSERT_TRUE(holds_fill(check)) << "resize lost contents at step " << step;
      live[i].size = n;
      fill(live[i]);
    } else {
      size_t i = rng() % live.size();
      ASSERT_TRUE(holds_fill(live[i]));
      Mem::del(live[i].block, kTag, __LINE__);
      live.erase(live.begin() + static_cast<long>(i));
    }
    // The full walk is made at every 50th step and at each step after 2950, which keeps the run
    // short.
    if (step % 50 == 0 || step > 2950) {
      std::vector<void*> walked = before.walk_after();
      ASSERT_EQ(walked.size(), live.size());
      for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(walked[i], live[i].block) << "step " << step;
      ASSERT_EQ(Mem::count, before.count + static_cast<int>(live.size()));
    }
  }
  for (const Live& b : live) {
    EXPECT_EQ(Mem::get_mem_size(b.block), b.size);
    Mem::del(b.block, kTag, __LINE__);
  }
  EXPECT_EQ(Mem::count, before.count);
  EXPECT_EQ(Mem::last, before.last);
}

TEST(Mem, BlocksAre16ByteAlignedAndZeroSizeIsValid) {
  std::vector<void*> blocks;
  // The sizes lie on both sides of the 16-byte boundary, and each block is checked again after
  // growing by 5.
  for (size_t n : {0, 1, 3, 15, 16, 17, 100, 4096}) {
    void* p = Mem::alloc(n, kTag, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
    EXPECT_EQ(Mem::get_mem_size(p), n);
    blocks.push_back(Mem::resize(p, n + 5, kTag, __LINE__));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % 16, 0u) << n;
  }
  for (void* p : blocks) Mem::del(p, kTag, __LINE__);
}

TEST(Mem, ResizeEdgeCases) {
  LiveSnapshot before;
  EXPECT_EQ(Mem::resize(nullptr, 0, kTag, __LINE__), nullptr);
  EXPECT_EQ(Mem::count, before.count);

  void* p = Mem::resize(nullptr, 24, kTag, __LINE__);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Mem::count, before.count + 1);
  // An unchanged size gives back the same pointer.
  EXPECT_EQ(Mem::resize(p, 24, kTag, __LINE__), p);
  EXPECT_EQ(Mem::count, before.count + 1);

  EXPECT_EQ(Mem::resize(p, 0, kTag, __LINE__), nullptr);
  EXPECT_EQ(Mem::count, before.count);
  EXPECT_FALSE(Mem::is_live(p));
}

TEST(Mem, ResizeKeepCarriesOnlyTheKeptBytes) {
  auto* p = static_cast<unsigned char*>(Mem::alloc(16, kTag, __LINE__));
  for (int i = 0; i < 16; ++i) p[i] = static_cast<unsigned char>(i + 1);
  p = static_cast<unsigned char*>(Mem::resize_keep(p, 4, 64, kTag, __LINE__));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Mem::get_mem_size(p), 64u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], i + 1);
  // Keeping at least the new size is a plain resize.
  p = static_cast<unsigned char*>(Mem::resize_keep(p, 100, 2, kTag, __LINE__));
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  Mem::del(p, kTag, __LINE__);
}

TEST(Mem, AllocZeroedClearsTheBlock) {
  auto* p = static_cast<unsigned char*>(Mem::alloc_zeroed(333, kTag, __LINE__));
  for (int i = 0; i < 333; ++i) ASSERT_EQ(p[i], 0);
  Mem::del(p, kTag, __LINE__);
}

// A free of anything that is not a live block is reported with the caller's file and line and
// ends the program; nothing is touched.
TEST(MemDeathTest, BadFreesAreReportedNotCrashes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The text is matched as a regular expression, so each dot in the path also matches a backslash.
  const char* expected = "Mem::del - Free value not found, File name:Engine.ilib.caller, line no.:77";
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        Mem::del(nullptr, "Engine\\ilib\\caller", 77);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), expected);
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        void* p = Mem::alloc(40, kTag, 1);
        Mem::del(p, kTag, 2);
        Mem::del(p, "Engine\\ilib\\caller", 77);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), expected);
  // The pointer is 16-byte aligned like a real block, so alignment alone cannot give it away.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        alignas(16) unsigned char local[64] = {};
        Mem::del(local + 32, "Engine\\ilib\\caller", 77);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), expected);
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        void* heap = std::malloc(64);
        Mem::del(heap, "Engine\\ilib\\caller", 77);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), expected);
  // A resize of an unknown block ends with the same message as a free.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        int local = 0;
        Mem::resize(&local, 8, "Engine\\ilib\\caller", 77);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), expected);
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        Mem::get_mem_size(nullptr);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Error: Mem::get_mem_size\\(\\)\\.");
}

TEST(MemDeathTest, ExhaustedMemoryEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The shift needs size_t: 40 places would overflow an int.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        Mem::alloc(size_t{1} << 40, kTag, __LINE__);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Insufficient Memory, execution interrupt\\.");
}

// While another box is up the report is dropped: the bad free returns and changes nothing.
TEST(Mem, BadFreeDuringAnotherBoxChangesNothing) {
  ErrorBoxRecorder boxes;
  LiveSnapshot before;
  void* p = Mem::alloc(8, kTag, __LINE__);
  int local = 0;
  // Set by hand to act as a box already on screen. It must return to 0 before the test ends, or
  // later errors would be dropped too.
  ErrorHandler::in_error = 1;
  Mem::del(&local, kTag, __LINE__);
  Mem::del(nullptr, kTag, __LINE__);
  EXPECT_EQ(Mem::resize(&local, 4, kTag, __LINE__), nullptr);
  ErrorHandler::in_error = 0;
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(Mem::count, before.count + 1);
  EXPECT_TRUE(Mem::is_live(p));
  Mem::del(p, kTag, __LINE__);
}

}  // namespace QM_FILE_LOCAL
