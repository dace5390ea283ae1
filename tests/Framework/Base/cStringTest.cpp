/*
 * Tests the string class: comparing, searching, assigning, editing, cutting out pieces, converting
 * and formatting. Most checks run over tables of cases, with Make building the start value and
 * Text reading the result. Two properties run through the tests: a string may have no buffer at
 * all or hold an empty text, and its capacity counts the closing zero byte. Several tests also
 * pass a string's own text back to it, which works only if the old bytes are used before they are
 * overwritten or freed.
 */
#include "Framework/Base/cString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

// Maps a missing buffer to the empty text, so tests that must tell the two apart look at GetText
// itself.
std::string Text(const cString& s) { return s.GetText() ? std::string(s.GetText()) : std::string(); }

// Null stands for a string without buffer, "" for one holding the empty text.
cString Make(const char* text) { return text ? cString(text) : cString(); }

// Reduces a comparison to its sign, since the size of the number is not part of what is tested.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// A string without buffer and one with empty text are equal, and both come after any other text.
// Bytes compare as unsigned: 0xE9 is 233 and sorts after 'z' at 122, while as a signed value it
// would be negative and sort before.
TEST(cString, CompareSortsEmptyLast) {
  struct Case {
    const char* self;
    const char* other;
    bool ignoreCase;
    int sign;
  } cases[] = {
      {nullptr, "abc", false, 1}, {"", "abc", false, 1},  {"abc", "", false, -1},   {"abc", nullptr, false, -1},
      {nullptr, "", false, 0},    {"", nullptr, true, 0}, {"abc", "ABC", false, 1}, {"abc", "ABC", true, 0},
      {"abc", "abd", false, -1},  {"b", "abc", true, 1},  {"ab", "abc", false, -1}, {"\xe9", "z", false, 1},
  };
  for (const Case& c : cases) {
    cString s = Make(c.self);
    SCOPED_TRACE(std::string(c.self ? c.self : "(none)") + " vs " + (c.other ? c.other : "(null)"));
    EXPECT_EQ(Sign(s.Compare(c.other, c.ignoreCase)), c.sign);
    EXPECT_EQ(Sign(s.Compare(Make(c.other), c.ignoreCase)), c.sign);
  }
}

// A failed Find still sets the position, to the first start at which the needle no longer fits:
// length of the text minus length of the needle plus 1. "hello" with "xyz" gives 5 - 3 + 1 = 3,
// and "ab" with "abcd" gives 2 - 4 + 1 = -1. A failed FindLast gives -1.
TEST(cString, FindAndFindLastPositions) {
  struct Case {
    const char* hay;
    const char* needle;
    bool last;
    bool ignoreCase;
    bool found;
    int pos;
  } cases[] = {
      {"hello", "lo", false, false, true, 3},   {"hello", "l", true, false, true, 3},
      {"hello", "l", false, false, true, 2},    {"hello", "xyz", false, false, false, 3},
      {"hello", "xyz", true, false, false, -1}, {"hello", "LL", false, true, true, 2},
      {"hello", "LL", false, false, false, 4},  {"ab", "abcd", false, false, false, -1},
      {"hello", "hello", true, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hay) + " / " + c.needle);
    cString hay(c.hay);
    // A start value that no case expects, so a position left unwritten is noticed.
    int pos = 1234;
    bool found = c.last ? hay.FindLast(c.needle, &pos, c.ignoreCase) : hay.Find(c.needle, &pos, c.ignoreCase);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(pos, c.pos);
    pos = 1234;
    found =
        c.last ? hay.FindLast(cString(c.needle), &pos, c.ignoreCase) : hay.Find(cString(c.needle), &pos, c.ignoreCase);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(pos, c.pos);
  }
  // Nothing to search leaves the position alone.
  int pos = 77;
  EXPECT_FALSE(cString("abc").Find("", &pos, false));
  EXPECT_FALSE(cString("abc").Find(static_cast<const char*>(nullptr), &pos, false));
  EXPECT_FALSE(cString().Find("a", &pos, false));
  EXPECT_FALSE(cString("abc").FindLast(cString(), &pos, false));
  EXPECT_EQ(pos, 77);
}

TEST(cString, AssignmentBuffers) {
  cString s;
  EXPECT_EQ(s.GetText(), nullptr);
  EXPECT_EQ(s.GetCapacity(), 0);
  s.Assign("");
  EXPECT_NE(s.GetText(), nullptr);
  // One byte for the closing zero. Assigning the literal "" therefore keeps a buffer, unlike
  // assigning an empty cString below.
  EXPECT_EQ(s.GetCapacity(), 1);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_TRUE(s.IsEmpty());

  s.Assign("hello");
  EXPECT_EQ(s.GetCapacity(), 6);
  s.Assign("hi");  // never shrinks
  EXPECT_EQ(s.GetCapacity(), 6);
  EXPECT_EQ(Text(s), "hi");

  cString empty("");
  s.Assign(empty);  // a copied empty string frees the buffer
  EXPECT_EQ(s.GetText(), nullptr);
  EXPECT_EQ(s.GetCapacity(), 0);

  s.Assign("abc");
  s.Assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.GetText(), nullptr);

  cString big("a long text here");
  cString small("x");
  small.Assign(big);  // takes the other's capacity
  EXPECT_EQ(small.GetCapacity(), big.GetCapacity());
  EXPECT_EQ(Text(small), "a long text here");

  cString copy(empty);  // copy construction assigns the text: a 1-byte buffer
  EXPECT_EQ(copy.GetCapacity(), 1);
  cString none;
  cString copyNone(none);
  EXPECT_EQ(copyNone.GetText(), nullptr);

  cString fill(3, '*');
  EXPECT_EQ(Text(fill), "***");
  EXPECT_EQ(fill.GetCapacity(), 4);

  s.Assign("abc");
  s.Clear();
  EXPECT_EQ(s.GetText(), nullptr);
  EXPECT_EQ(s.GetLength(), 0);

  // A piece of the string itself may be assigned back to it.
  s.Assign("abcdef");
  // The source lies inside the buffer being written, so it must be neither freed nor overwritten
  // before it is copied: "abcdef" from offset 2 gives "cdef".
  s.Assign(s.GetText() + 2);
  EXPECT_EQ(Text(s), "cdef");
}

TEST(cString, WideTextKeepsLowBytes) {
  const char16_t wide[] = {u'a', 0x0142, u'c', 0};
  cString s(wide);
  EXPECT_EQ(s.GetLength(), 3);
  // 0x0142 loses its high byte and becomes 0x42.
  EXPECT_EQ(static_cast<unsigned char>(s.GetText()[1]), 0x42);
  EXPECT_EQ(cString(static_cast<const char16_t*>(nullptr)).GetText(), nullptr);

  cString big("0123456789");
  big.AssignWide(u"xy");
  EXPECT_EQ(Text(big), "xy");
  // The buffer of 10 characters plus the zero is kept for the shorter text.
  EXPECT_EQ(big.GetCapacity(), 11);

  cString high("a\xe9");
  char16_t out[8];
  high.CopyToWide(out, 8);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[1], 0xFFE9);  // bytes widen as signed values
  EXPECT_EQ(out[2], 0);
  // With no room even for the closing zero, null is returned.
  EXPECT_EQ(high.CopyToWide(out, 0), nullptr);
}

TEST(cString, AppendAndConcatenate) {
  cString s("ab");
  // Appending nothing, in any of the three forms, must not touch the buffer: the capacity stays at
  // 2 + 1.
  s.Append("");
  s.Append(static_cast<const char*>(nullptr));
  s.Append(cString());
  EXPECT_EQ(Text(s), "ab");
  EXPECT_EQ(s.GetCapacity(), 3);

  cString none;
  none.Append("abc");
  EXPECT_EQ(Text(none), "abc");
  EXPECT_EQ(none.GetCapacity(), 5);  // grown from a counted capacity of 1 by 4

  s.Append(cString("cd"));
  EXPECT_EQ(Text(s), "abcd");

  s.Append(s.GetText());  // its own text, though growing frees it
  EXPECT_EQ(Text(s), "abcdabcd");
  s.Append(s);
  EXPECT_EQ(Text(s), "abcdabcdabcdabcd");

  cString sum = cString() + cString();
  EXPECT_TRUE(sum.IsEmpty());
  EXPECT_EQ(Text(cString("ab") + cString()), "ab");
  EXPECT_EQ(Text(cString("ab") + cString("cd")), "abcd");
}

// Valid positions run from 0 up to and including the length, so 3 appends to "abc", while 4 and -1
// change nothing. Position 0 also works on a string without buffer.
TEST(cString, InsertAndDelete) {
  struct Case {
    const char* start;
    int pos;
    const char* insert;
    const char* result;
  } inserts[] = {
      {"abc", 0, "xy", "xyabc"}, {"abc", 3, "xy", "abcxy"}, {"abc", 1, "xy", "axybc"}, {"abc", 4, "xy", "abc"},
      {"abc", -1, "xy", "abc"},  {"abc", 1, "", "abc"},     {nullptr, 0, "xy", "xy"},
  };
  for (const Case& c : inserts) {
    cString s = Make(c.start);
    s.Insert(c.pos, c.insert);
    EXPECT_EQ(Text(s), c.result) << c.pos << " " << c.insert;
    cString t = Make(c.start);
    t.Insert(c.pos, cString(c.insert));
    EXPECT_EQ(Text(t), c.result);
  }

  cString room("abc");
  room.SetLength(1, ' ');  // capacity stays 2
  // Makes room beforehand, so that the insert can shift the tail within the existing buffer.
  room.Grow(10);
  room.Insert(1, "Z");  // in place
  EXPECT_EQ(Text(room), "aZ");

  cString self("abcd");
  self.Grow(10);
  // Inserts "cd" before "bcd". Once the tail has moved two places right, offsets 2 and 3 hold
  // "cb", so copying from the old address would give a wrong result.
  self.Insert(1, self.GetText() + 2);  // the inserted bytes come from the moving tail
  EXPECT_EQ(Text(self), "acdbcd");

  cString ch("ac");
  int capacity = ch.GetCapacity();
  ch.InsertChar(1, 'b');
  EXPECT_EQ(Text(ch), "abc");
  EXPECT_EQ(ch.GetCapacity(), capacity + 1);
  // A position past the end leaves the string as it was.
  ch.InsertChar(9, 'x');
  EXPECT_EQ(Text(ch), "abc");

  // A count past the end is cut, so 10 characters from position 3 of "hello" leave "hel". A
  // negative count or position, or a start at or beyond the end, removes nothing.
  struct Del {
    const char* start;
    int pos;
    int count;
    const char* result;
  } deletes[] = {
      {"hello", 1, 2, "hlo"},   {"hello", 3, 10, "hel"},   {"hello", 6, 1, "hello"},  {"hello", 0, 0, "hello"},
      {"hello", 5, 3, "hello"}, {"hello", 2, -2, "hello"}, {"hello", -1, 2, "hello"},
  };
  for (const Del& d : deletes) {
    cString s(d.start);
    s.Delete(d.pos, d.count);
    EXPECT_EQ(Text(s), d.result) << d.pos << "," << d.count;
  }
  cString shrink("hello");
  shrink.Delete(1, 2);
  EXPECT_EQ(shrink.GetCapacity(), 4);  // compacted to the length
}

// 'M' uses both numbers as position and count; 'L' and 'R' use only the first, as a count. Counts
// beyond the text are cut to what is there, and negative arguments give an empty piece.
TEST(cString, PiecesAndTrimming) {
  struct Case {
    char kind;
    const char* text;
    int a;
    int b;
    const char* result;
  } cases[] = {
      {'M', "hello", 1, 3, "ell"}, {'M', "hello", 5, 1, ""},   {'M', "hello", -1, 2, ""}, {'M', "hello", 3, 10, "lo"},
      {'M', "hello", 0, 0, ""},    {'L', "abc", 10, 0, "abc"}, {'L', "abc", 0, 0, ""},    {'L', "abc", 2, 0, "ab"},
      {'R', "abc", 2, 0, "bc"},    {'R', "abc", 9, 0, "abc"},  {'R', "abc", -1, 0, ""},   {'L', nullptr, 3, 0, ""},
  };
  for (const Case& c : cases) {
    cString s = Make(c.text);
    // Filled beforehand, so that an empty piece must really replace the old text. Even then the
    // result keeps a buffer, which the null check confirms.
    cString result("previous");
    cString returned = c.kind == 'M'   ? s.Mid(c.a, c.b, result)
                       : c.kind == 'L' ? s.Left(c.a, result)
                                       : s.Right(c.a, result);
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.a));
    EXPECT_EQ(Text(result), c.result);
    EXPECT_NE(result.GetText(), nullptr);
    EXPECT_EQ(Text(returned), c.result);
  }

  cString self("hello");
  // The result is the source itself, so the piece has to be taken before the target is
  // overwritten.
  self.Mid(1, 3, self);
  EXPECT_EQ(Text(self), "ell");

  cString left("  \tab ");
  left.TrimLeft();
  EXPECT_EQ(Text(left), "ab ");
  cString right("   ");
  right.TrimRight();
  EXPECT_EQ(Text(right), "");
  // Trimming everything away leaves an empty text in a buffer of one byte, whereas a string
  // without buffer stays without one.
  EXPECT_EQ(right.GetCapacity(), 1);
  cString both("\t x y \t");
  both.TrimRight();
  both.TrimLeft();
  EXPECT_EQ(Text(both), "x y");
  cString none;
  none.TrimLeft();
  none.TrimRight();
  EXPECT_EQ(none.GetText(), nullptr);

  cString longer("abc");
  // Growing fills the new places with the given character; shrinking ignores it and cuts the
  // buffer to the length plus the zero.
  longer.SetLength(6, '*');
  EXPECT_EQ(Text(longer), "abc***");
  cString shorter("abc");
  shorter.SetLength(1, ' ');
  EXPECT_EQ(Text(shorter), "a");
  EXPECT_EQ(shorter.GetCapacity(), 2);
}

TEST(cString, AtGrowsWithZeroBytes) {
  cString s("abc");
  int capacity = s.GetCapacity();
  // Asking for a position past the end extends the string: index 5 makes the length 6. The buffer
  // may be replaced on the way, so pointers taken earlier must not be used afterwards.
  char* p = s.At(5);
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.GetCapacity(), capacity + 7);
  EXPECT_EQ(p, s.GetText() + 5);
  // Compares raw bytes because a text comparison would stop at the first zero: three letters,
  // three filled places and the closing zero.
  EXPECT_EQ(memcmp(s.GetText(), "abc\0\0\0\0", 7), 0);
  EXPECT_EQ(s.At(1), s.GetText() + 1);
  // A negative index is treated as 0.
  EXPECT_EQ(s.At(-3), s.GetText());

  cString none;
  *none.At(0) = 'x';
  EXPECT_EQ(Text(none), "x");
  EXPECT_EQ(none.GetLength(), 1);
}

TEST(cString, CopyTo) {
  cString s("abcd");
  char buffer[8];
  memset(buffer, '#', sizeof buffer);
  // The size counts the closing zero, so 4 leaves room for three characters.
  EXPECT_EQ(s.CopyTo(buffer, 4), buffer);
  EXPECT_STREQ(buffer, "abc");
  memset(buffer, '#', sizeof buffer);
  s.CopyTo(buffer, 1);
  // A size of 1 holds just the closing zero, and the byte behind it must stay untouched.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], '#');
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(s.CopyTo(buffer, 0), nullptr);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_STREQ(cString().CopyTo(buffer, 8), "");
}

TEST(cString, NumberConversions) {
  // Conversion skips leading blanks and stops at the first character that does not fit, so
  // "-17xyz" is -17. "1e3" is 1 as an integer but 1000 as a floating-point number, and text
  // without a number gives 0.
  struct Case {
    const char* text;
    int asInt;
    double asDouble;
  } cases[] = {
      {nullptr, 0, 0.0}, {"", 0, 0.0},    {"42", 42, 42.0},  {"-17xyz", -17, -17.0},
      {"  8", 8, 8.0},   {"abc", 0, 0.0}, {"3.75", 3, 3.75}, {"1e3", 1, 1000.0},
  };
  for (const Case& c : cases) {
    cString s = Make(c.text);
    SCOPED_TRACE(c.text ? c.text : "(none)");
    EXPECT_EQ(s.ToInt(), c.asInt);
    EXPECT_EQ(s.ToIntOrZero(), c.asInt);
    EXPECT_EQ(s.ToLong(), c.asInt);
    EXPECT_DOUBLE_EQ(s.ToDouble(), c.asDouble);
    EXPECT_FLOAT_EQ(s.ToFloat(), static_cast<float>(c.asDouble));
  }
  cString n;
  n.Format("%d|%.2f|%s", -12, 0.5, "x");
  EXPECT_EQ(Text(n), "-12|0.50|x");
  // 3 + 1 + 4 + 1 + 1 characters.
  EXPECT_EQ(n.GetLength(), 10);
}

TEST(cString, FormatBuffers) {
  cString none;
  none.Format("%s", "");
  EXPECT_EQ(none.GetLength(), 0);
  EXPECT_EQ(none.GetCapacity(), 1);

  cString big("0123456789");
  const char* buffer = big.GetText();
  big.Format("%s", "");
  EXPECT_EQ(big.GetLength(), 0);
  EXPECT_EQ(big.GetText(), buffer);  // never shrinks here
  EXPECT_EQ(big.GetCapacity(), 11);

  // The argument points into the string that receives the result, which is empty at this point.
  // The output must be complete before that buffer is written, or the argument would change while
  // it is read.
  big.Format("%s-%s", big.GetText(), "x");  // its own text as an argument
  EXPECT_EQ(Text(big), "-x");

  cString self("abc");
  self.Format("%s%s%s%s", self.GetText(), self.GetText(), self.GetText(), self.GetText());
  EXPECT_EQ(Text(self), "abcabcabcabc");
  // Four times three characters plus the zero. The result outgrows the old buffer, which must live
  // until all four arguments have been read.
  EXPECT_EQ(self.GetCapacity(), 13);

  // Longer than a 4,096-byte work area would hold: formatted whole.
  std::string longText(10000, 'q');
  cString s;
  s.Format("<%s>", longText.c_str());
  // The 10000 characters and the two brackets; the capacity adds one for the closing zero.
  EXPECT_EQ(s.GetLength(), 10002);
  EXPECT_EQ(Text(s), "<" + longText + ">");
  EXPECT_EQ(s.GetCapacity(), 10003);
}

}  // namespace QM_FILE_LOCAL
