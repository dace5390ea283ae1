/*
 * Checks the typed dynamic array and its untyped base: access, editing, copying, and the guards
 * around them. Each change of layout alters the array's stamp, and an iterator remembers the stamp
 * it was made with, so using it after such a change ends the program instead of reading moved
 * memory. Editing calls tolerate indexes outside the array, while element access and the range
 * checks treat them as fatal. The fatal cases run in a child process, which is judged by its exit
 * code and message.
 */
#include "Engine/ilib/VectorDynArray.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/Mem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Walks the array through its checked iterators and copies it out, so that a whole array can be
// compared in one expectation.
std::vector<int> values(const VectorDynArray<int>& v) {
  std::vector<int> out;
  for (int x : v) out.push_back(x);
  return out;
}

VectorDynArray<int> make(std::initializer_list<int> xs) {
  VectorDynArray<int> v;
  for (int x : xs) v.push_back(x);
  return v;
}

TEST(VectorDynArray, ZeroBasedAccessAndEdits) {
  // The 4 is not an element count; the array starts empty.
  VectorDynArray<int> v(4);
  EXPECT_EQ(v.size(), 0);
  v.append() = 5;
  v.push_back(7);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], 7);
  // get answers null for an index outside the array, where operator[] would end the program.
  EXPECT_EQ(v.get(2), nullptr);
  EXPECT_EQ(v.get(-1), nullptr);
  EXPECT_EQ(*v.get(1), 7);

  // insert_at returns the index it really used and puts a zero there: 5, 7 becomes 5, 0, 7, and
  // index 10 is then brought back to 3, the count.
  EXPECT_EQ(v.insert_at(1), 1);
  EXPECT_EQ(v.insert_at(10), 3);  // beyond the end: appends
  EXPECT_EQ(values(v), (std::vector<int>{5, 0, 7, 0}));
  // Neither -1 nor 4, the count itself, names an element, so both calls leave the array alone.
  v.erase(-1);
  v.erase(4);
  EXPECT_EQ(v.size(), 4);
  v.erase(0);
  EXPECT_EQ(values(v), (std::vector<int>{0, 7, 0}));

  v = make({1, 2, 3, 4, 5, 6});
  // The end is exclusive: indexes 1 and 2 go, which hold 2 and 3.
  v.erase_range(1, 3);
  EXPECT_EQ(values(v), (std::vector<int>{1, 4, 5, 6}));
  // Ends outside the array are clipped: -5 to 1 removes just index 0, and 2 to 99 below removes
  // just the last element.
  v.erase_range(-5, 1);
  EXPECT_EQ(values(v), (std::vector<int>{4, 5, 6}));
  v.erase_range(2, 99);
  EXPECT_EQ(values(v), (std::vector<int>{4, 5}));
  int cap = v.capacity;
  v.erase_range(1, 1);
  EXPECT_EQ(v.size(), 2);
  EXPECT_EQ(v.capacity, cap);  // never shrinks here

  v.resize(5);  // new elements are zero
  EXPECT_EQ(values(v), (std::vector<int>{4, 5, 0, 0, 0}));
  EXPECT_EQ(v.capacity, 8);  // rounded up to the growth step
  // A negative size counts as zero.
  v.resize(-2);
  EXPECT_EQ(v.size(), 0);
  // Capacity goes up in steps of 4, so 9 becomes 12. Unlike the erase calls, clear below gives the
  // block back as well.
  v.reserve(9);
  EXPECT_EQ(v.capacity, 12);
  v.clear();
  EXPECT_EQ(v.capacity, 0);
  EXPECT_EQ(v.data, nullptr);
}

TEST(VectorDynArray, CopiesAndSwaps) {
  int blocks = Mem::count;
  {
    VectorDynArray<int> a = make({1, 2, 3});
    VectorDynArray<int> b(a);
    b[0] = 9;
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(values(b), (std::vector<int>{9, 2, 3}));
    // The stamp is not copied: a's was changed by its appends, but no iterator into b can exist
    // yet.
    EXPECT_EQ(b.stamp, 0);

    VectorDynArray<int> c = make({4});
    c.swap(a);
    EXPECT_EQ(values(c), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(values(a), (std::vector<int>{4}));
    a = c;
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3}));
    const VectorDynArray<int>& same = a;
    a = same;
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3}));

    // The base class takes the element size at run time. Had wide kept its 8 bytes after the
    // assignment, at(2) would look at byte 16 instead of byte 8, where the third int lies.
    VectorDynArrayBase wide(8, 2, 0);
    wide.append_new();
    wide = a;  // another element size: takes the other's
    EXPECT_EQ(wide.elem_size, 4);
    EXPECT_EQ(wide.count, 3);
    EXPECT_EQ(*static_cast<int*>(wide.at(2)), 3);
  }
  EXPECT_EQ(Mem::count, blocks);
}

// Every change of the layout makes older iterators expire; an assignment that fits in place
// does not.
TEST(VectorDynArray, StampsFollowChanges) {
  struct Case {
    const char* name;
    std::function<void(VectorDynArray<int>&)> change;
    bool expires;
  } cases[] = {
      {"append_new", [](VectorDynArray<int>& v) { v.append_new(); }, true},
      {"erase", [](VectorDynArray<int>& v) { v.erase(0); }, true},
      {"erase out of range", [](VectorDynArray<int>& v) { v.erase(-1); }, false},
      {"insert_at", [](VectorDynArray<int>& v) { v.insert_at(0); }, true},
      {"clear", [](VectorDynArray<int>& v) { v.clear(); }, true},
      {"resize", [](VectorDynArray<int>& v) { v.resize(2); }, true},
      {"reserve", [](VectorDynArray<int>& v) { v.reserve(1); }, true},
      {"erase_range", [](VectorDynArray<int>& v) { v.erase_range(0, 1); }, true},
      {"swap",
       [](VectorDynArray<int>& v) {
         VectorDynArray<int> o;
         // o is empty, so v loses its elements to it; iterators into v must expire although no
         // element was erased.
         v.swap(o);
       },
       true},
      {"assign in place",
       [](VectorDynArray<int>& v) {
         VectorDynArray<int> o = make({8});
         // One element fits in the block that already holds three, so the data stays where it is
         // and the stamp with it.
         v = o;
       },
       false},
      {"write through []", [](VectorDynArray<int>& v) { v[0] = 3; }, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh array, and the stamp is read after make has finished its own appends.
    VectorDynArray<int> v = make({1, 2, 3});
    int before = v.stamp;
    c.change(v);
    EXPECT_EQ(v.stamp != before, c.expires) << c.name;
  }
}

TEST(VectorDynArray, IteratorEraseKeepsItsPlace) {
  VectorDynArray<int> v = make({1, 2, 3, 4});
  // erase changes the stamp, so the old iterator is dead at once; the returned one carries the new
  // stamp and stands on the element that moved into the gap. That is why the loop does not advance
  // after an erase, and why it asks for end() again on each pass.
  for (auto it = v.begin(); it != v.end();) {
    if (*it % 2 == 0)
      it = v.erase(it);
    else
      ++it;
  }
  EXPECT_EQ(values(v), (std::vector<int>{1, 3}));
}

TEST(VectorDynArrayDeathTest, IteratorUsedAfterAnAppendIsFatal) {
  // The threadsafe style runs the test binary again for the child, so the child does not inherit a
  // fork of a process with running threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        VectorDynArray<int> v = make({1, 2});
        auto it = v.begin();
        v.push_back(3);
        (void)*it;
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "expired VectorDynArray iterator stamp");
  // A null array is refused like a wrong stamp, with the same message.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        VectorDynArrayBase::check_iterator(nullptr, 0);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "expired VectorDynArray iterator stamp");
}

TEST(VectorDynArrayDeathTest, OutOfRangeAccessIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(VectorDynArray<int>&)> use;
    // The message is a regular expression matched against the child's error output, hence the
    // escaped brackets.
    const char* message;
  } cases[] = {
      {"at count", [](VectorDynArray<int>& v) { (void)v[v.size()]; }, "VectorDynArray\\[\\] invalid"},
      {"at -1", [](VectorDynArray<int>& v) { (void)v.at(-1); }, "VectorDynArray\\[\\] invalid"},
      {"range past count", [](VectorDynArray<int>& v) { v.check_range(0, 4); }, "VectorDynArray range invalid"},
      {"range reversed", [](VectorDynArray<int>& v) { v.check_range(2, 1); }, "VectorDynArray range invalid"},
      {"reverse range at count", [](VectorDynArray<int>& v) { v.check_reverse_range(3, 0); },
       "VectorDynArray range invalid"},
      {"reverse range below -1", [](VectorDynArray<int>& v) { v.check_reverse_range(1, -2); },
       "VectorDynArray range invalid"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          ErrorBoxRecorder boxes;
          VectorDynArray<int> v = make({1, 2, 3});
          c.use(v);
        },
        ::testing::ExitedWithCode(kFatalExitStatus), c.message)
        << c.name;
  }
  // The edges themselves are fine.
  VectorDynArray<int> v = make({1, 2, 3});
  // A forward range may end at the count, and 3 to 3 is an empty range there.
  v.check_range(0, 3);
  v.check_range(3, 3);
  // A reverse range starts on a real element, at most count - 1, and its exclusive end may be -1,
  // one before the first.
  v.check_reverse_range(2, -1);
  v.check_reverse_range(0, 0);
  EXPECT_EQ(v[2], 3);
}

}  // namespace QM_FILE_LOCAL
