/*
 * Tests a growing array of strings: how its capacity develops, and which elements remain, move or
 * stay without text when it is resized, inserted into or appended to. Items turns an array into a
 * plain vector so that whole contents can be compared at once. Capacity is checked by exact
 * number, so a change to the growth rule shows up here even when the contents stay right.
 */
#include "Framework/Base/cStringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

std::vector<std::string> Items(const cStringArray& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.GetSize(); ++i) {
    cString s = a.GetAt(i);
    // A string without a buffer returns null, which std::string cannot take; the marker also keeps
    // it apart from an empty text.
    out.push_back(s.GetText() ? s.GetText() : "(none)");
  }
  return out;
}

// With no step given, the array grows by an eighth of its size, held between 4 and 1024: 100 / 8 =
// 12, 10 / 8 = 1 becomes 4, and 10000 / 8 = 1250 becomes 1024.
TEST(cStringArray, AutomaticGrowthStep) {
  struct Case {
    int size;
    int growth;
  } cases[] = {{100, 12}, {10, 4}, {10000, 1024}, {0, 4}, {40, 5}};
  for (const Case& c : cases) {
    cStringArray a;
    if (c.size > 0) a.SetSize(c.size);  // the first block is exactly the size asked for
    ASSERT_EQ(a.GetCapacity(), c.size);
    if (c.size == 0) {
      a.SetSize(1);  // no block yet: exactly one
      EXPECT_EQ(a.GetCapacity(), 1);
      continue;
    }
    a.SetSize(c.size + 1);
    EXPECT_EQ(a.GetCapacity(), c.size + c.growth) << c.size;
    EXPECT_EQ(a.GetSize(), c.size + 1);
  }
  cStringArray stepped;
  stepped.SetSize(5, 20);
  // One past the block of 5 adds a full step: 5 + 20 = 25.
  stepped.SetSize(6);
  EXPECT_EQ(stepped.GetCapacity(), 25);
  EXPECT_EQ(stepped.GetGrowBy(), 20);
  stepped.SetSize(100);  // larger than one step: exactly the size
  EXPECT_EQ(stepped.GetCapacity(), 100);
}

TEST(cStringArray, ElementsSurviveGrowthAndRemoval) {
  cStringArray a;
  for (int i = 0; i < 50; ++i) a.SetAtGrow(i, cString(std::to_string(i).c_str()));
  EXPECT_EQ(a.GetSize(), 50);
  EXPECT_EQ(std::string(a.GetAt(37).GetText()), "37");

  a.SetAtGrow(55, "far");
  EXPECT_EQ(a.GetSize(), 56);
  EXPECT_EQ(a.GetAt(52).GetText(), nullptr);  // the gap holds strings without buffer
  EXPECT_EQ(std::string(a.GetAt(55).GetText()), "far");

  // Removes 10 to 49, so 56 - 40 = 16 remain; the gap that began at 50 now begins at 10, and "far"
  // moves from 55 to 15.
  a.RemoveAt(10, 40);
  EXPECT_EQ(a.GetSize(), 16);
  EXPECT_EQ(std::string(a.GetAt(9).GetText()), "9");
  EXPECT_EQ(a.GetAt(10).GetText(), nullptr);
  EXPECT_EQ(std::string(a.GetAt(15).GetText()), "far");

  // Out-of-range requests do nothing and read as empty.
  a.RemoveAt(16, 1);
  a.RemoveAt(-1, 2);
  // A count that runs past the end is cut short: only elements 14 and 15 go.
  a.RemoveAt(14, 9);
  EXPECT_EQ(a.GetSize(), 14);
  EXPECT_TRUE(a.GetAt(99).IsEmpty());
  EXPECT_TRUE(a.GetAt(-1).IsEmpty());

  a.SetSize(3);
  EXPECT_EQ(Items(a), (std::vector<std::string>{"0", "1", "2"}));
  a.FreeExtra();
  EXPECT_EQ(a.GetCapacity(), 3);
  EXPECT_EQ(Items(a), (std::vector<std::string>{"0", "1", "2"}));
  a.SetSize(0);
  EXPECT_EQ(a.GetCapacity(), 0);
  a.FreeExtra();
}

TEST(cStringArray, InsertAppendAndCopy) {
  cStringArray a;
  a.SetAtGrow(0, "a");
  a.SetAtGrow(1, "d");
  a.InsertAt(1, "x", 2);
  EXPECT_EQ(Items(a), (std::vector<std::string>{"a", "x", "x", "d"}));
  // Position 6 lies beyond the 4 elements, so 4 and 5 are filled with strings that have no buffer.
  a.InsertAt(6, cString("end"));
  EXPECT_EQ(Items(a), (std::vector<std::string>{"a", "x", "x", "d", "(none)", "(none)", "end"}));

  cStringArray b;
  b.SetAtGrow(0, "p");
  b.SetAtGrow(1, "q");
  a.InsertAt(1, b);
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(std::string(a.GetAt(1).GetText()), "p");
  EXPECT_EQ(std::string(a.GetAt(2).GetText()), "q");
  EXPECT_EQ(std::string(a.GetAt(3).GetText()), "x");

  // Append returns the index of the first added element, which is the old size.
  EXPECT_EQ(b.Append(a), 2);
  EXPECT_EQ(b.GetSize(), 11);
  EXPECT_EQ(std::string(b.GetAt(10).GetText()), "end");

  cStringArray c;
  c.Copy(b);
  EXPECT_EQ(Items(c), Items(b));
  // Source and target are the same array, so the number of elements to copy must be fixed before
  // it grows: 11 + 11 = 22.
  c.Append(c);  // doubling itself
  EXPECT_EQ(c.GetSize(), 22);
  EXPECT_EQ(std::string(c.GetAt(21).GetText()), "end");
  c.InsertAt(0, c);
  EXPECT_EQ(c.GetSize(), 44);

  // An element given to InsertAt may be one that moves.
  cStringArray d;
  d.SetAtGrow(0, "one");
  d.SetAtGrow(1, "two");
  cString two = d.GetAt(1);
  d.InsertAt(0, two, 3);
  EXPECT_EQ(Items(d), (std::vector<std::string>{"two", "two", "two", "one", "two"}));
}

}  // namespace QM_FILE_LOCAL
