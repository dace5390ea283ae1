/*
 * Checks the growable byte queue and the resizable byte block against the counting allocator.
 * Bytes enter a queue at its end through append_space and leave from the front through consume.
 * read_pos is a raw pointer into a block that can move, so the checks look at its offset from
 * data. Comparing Mem::count around an inner scope shows that the destructors gave back every
 * block taken there.
 */
#include "Engine/ilib/VQueue.h"
#include "Engine/ilib/Blob.h"
#include "Engine/ilib/Mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

std::string contents(const VQueue& q) {
  return std::string(reinterpret_cast<const char*>(q.data), static_cast<size_t>(q.length));
}

// append_space has already lengthened the queue when it returns the start of the new bytes; the
// copy then fills them. Growth may move the block, so take pointers into it afterwards.
void append(VQueue& q, const char* text) {
  size_t n = std::strlen(text);
  std::memcpy(q.append_space(static_cast<int>(n)), text, n);
}

TEST(VQueue, ReserveGrowsToTheNextMultipleOf4096AboveTheRequest) {
  struct Case {
    // A request that is itself a multiple still goes up a whole step, 4096 to 8192, while 0
    // allocates nothing.
    int request, capacity;
  } cases[] = {{0, 0}, {1, 4096}, {4095, 4096}, {4096, 8192}, {4097, 8192}, {10000, 12288}};
  for (const Case& c : cases) {
    VQueue q;
    q.reserve(c.request);
    EXPECT_EQ(q.capacity, c.capacity) << c.request;
    if (c.capacity) {
      EXPECT_EQ(Mem::get_mem_size(q.data), static_cast<uint32_t>(c.capacity));
    }
    EXPECT_EQ(q.length, 0);
  }
}

TEST(VQueue, AppendConsumeAndReadPositionFollowTheBlock) {
  VQueue q;
  append(q, "header");
  q.read_pos = q.data + 3;
  unsigned char* before = q.data;
  // Growing past the first block moves it; the read offset stays.
  unsigned char* big = q.append_space(20000);
  std::memset(big, 'z', 20000);
  EXPECT_EQ(q.length, 20006);
  EXPECT_EQ(q.capacity, 20480);
  EXPECT_EQ(q.read_pos - q.data, 3);
  (void)before;
  EXPECT_EQ(contents(q).substr(0, 7), "headerz");

  struct Case {
    int ask, removed, length_after;
  } cases[] = {{0, 0, 20006}, {-5, 0, 20006}, {2, 2, 20004}, {30000, 20004, 0}, {1, 0, 0}};
  // The cases run in order on one queue: the ask for 30000 is cut to the 20004 bytes that the ask
  // for 2 left behind.
  for (const Case& c : cases) EXPECT_EQ(q.consume(c.ask), c.removed) << c.ask;
  EXPECT_EQ(q.length, 0);
  // The read position never falls in front of the block.
  EXPECT_EQ(q.read_pos, q.data);
}

TEST(VQueue, ConsumeMovesTheRestToTheFront) {
  VQueue q(16);
  append(q, "abcdefgh");
  q.read_pos = q.data + 6;
  EXPECT_EQ(q.consume(4), 4);
  EXPECT_EQ(contents(q), "efgh");
  // Offset 6 less the 4 bytes consumed is 2, so read_pos still points at the g.
  EXPECT_EQ(q.read_pos - q.data, 2);
}

TEST(VQueue, CopiesAssignAppendAndSwapCarryBytesAndReadOffset) {
  VQueue a(100);
  append(a, "records");
  a.read_pos = a.data + 2;

  VQueue copy(a);
  EXPECT_EQ(copy.capacity, 100);
  EXPECT_EQ(contents(copy), "records");
  EXPECT_EQ(copy.read_pos - copy.data, 2);
  EXPECT_NE(copy.data, a.data);

  VQueue assigned;
  assigned.assign(a);
  EXPECT_EQ(contents(assigned), "records");
  EXPECT_EQ(assigned.read_pos - assigned.data, 2);

  assigned.append_queue(a);
  EXPECT_EQ(contents(assigned), "recordsrecords");
  // Source and target share one block here, so the 14 old bytes must survive any growth to be
  // copied behind themselves.
  assigned.append_queue(assigned);
  EXPECT_EQ(contents(assigned), "recordsrecordsrecordsrecords");

  VQueue empty;
  empty.swap(assigned);
  EXPECT_EQ(assigned.data, nullptr);
  EXPECT_EQ(assigned.length, 0);
  EXPECT_EQ(contents(empty).size(), 28u);
  EXPECT_EQ(empty.read_pos - empty.data, 2);

  empty.reset();
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(empty.read_pos, empty.data);
}

TEST(VQueue, GivesEveryBlockBack) {
  int live = Mem::count;
  {
    VQueue a(10), b;
    append(b, "x");
    VQueue c(b);
    c = a;
  }
  EXPECT_EQ(Mem::count, live);
}

TEST(Blob, CopiesResizesAndAssignsAsAValue) {
  int live = Mem::count;
  {
    Blob a(8);
    std::memcpy(a.data, "ABCDEFGH", 8);
    Blob b(a);
    EXPECT_NE(b.data, a.data);
    EXPECT_EQ(std::memcmp(b.data, "ABCDEFGH", 8), 0);

    b.resize(3);
    EXPECT_EQ(b.size, 3);
    EXPECT_EQ(std::memcmp(b.data, "ABC", 3), 0);
    b.resize(5000);
    EXPECT_EQ(std::memcmp(b.data, "ABC", 3), 0);

    Blob c(1);
    c.assign(a);
    EXPECT_EQ(c.size, 8);
    EXPECT_EQ(std::memcmp(c.data, "ABCDEFGH", 8), 0);
    const Blob& same = c;
    c = same;

    c.resize(0);
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.size, 0);
    Blob d(c);
    EXPECT_EQ(d.size, 0);
    // After resize(0) c has no block, so this assign has to allocate one.
    c.assign(a);
    EXPECT_EQ(c.size, 8);
  }
  EXPECT_EQ(Mem::count, live);
}

}  // namespace QM_FILE_LOCAL
