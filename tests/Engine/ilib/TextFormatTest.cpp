/*
 * Checks a text formatter whose directives name their argument by number, as in "%2d", so
 * arguments may be used in any order, repeated or left out. Some directives print numbers or
 * texts, others pick one alternative from a section in braces. The tests then go down to the
 * number texts, to the rings of buffers that hold the results, and to the checked variant, which
 * compares a format with a list of argument kinds. Character modes are process-wide, so the
 * fixture puts the single-byte mode back after each test.
 */
#include "Engine/ilib/TextFormat.h"

#include "Engine/ilib/TextModes.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

using TextFormat = TextModeTest;

TEST_F(TextFormat, DisplayModeLine) {
  // Argument 4 is used twice. For 60, "z" prints the number and "?" picks "Hz"; for 0, "z" prints
  // nothing and "?" picks the empty alternative.
  const char* f = "%1d x %2d x %3d %4z%4?{Hz|}";
  EXPECT_STREQ(text_format(f, 1024, 768, 32, 60), "1,024 x 768 x 32 60Hz");
  EXPECT_STREQ(text_format(f, 1024, 768, 32, 0), "1,024 x 768 x 32 ");
}

TEST_F(TextFormat, IntegerDirectives) {
  // "q" picks by 0, 1 or more, while "p" takes its first alternative for both 0 and 1. "j" counts
  // from 1 and falls to the last alternative outside the range, so 0 and 9 both give "c". The
  // digit after a comma is the style: 2 is money, 3 percent and 4 has no separators.
  struct Case {
    const char* format;
    int a1, a2;
    const char* expected;
  } cases[] = {
      {"%1q{none|one|many}", 0, 0, "none"},
      {"%1q{none|one|many}", 1, 0, "one"},
      {"%1q{none|one|many}", 7, 0, "many"},
      {"%1p{item|items}", 0, 0, "item"},
      {"%1p{item|items}", 1, 0, "item"},
      {"%1p{item|items}", 2, 0, "items"},
      {"%1j{a|b|c}", 2, 0, "b"},
      {"%1j{a|b|c}", 0, 0, "c"},
      {"%1j{a|b|c}", 9, 0, "c"},
      {"%1j{a|b|c}", 1, 0, "a"},
      {"%1?{yes|no}!", 5, 0, "yes!"},
      {"%1?{yes|no}!", 0, 0, "no!"},
      {"<%1d>", -1234567, 0, "<(1,234,567)>"},
      {"%1,2d", -1234, 0, "($1,234)"},
      {"%1,3d", 50, 0, "50%"},
      {"%1,4d", 12345, 0, "12345"},
      {"%1,0d", 12345, 0, "12,345"},
      {"%1z|%2z", 0, 3, "|3"},
      {"%2d", 0, 5, "5"},  // argument 1 takes its slot unused
      {"%3r", 0, 0, ""},
      {"%1r %2r", 1994, 0, "MCMXCIV "},
      {"%9r", 0, 0, ""},
      {"100%%", 0, 0, "100%"},
      {"%1d%x", 5, 0, "5%"},
      {"a%", 0, 0, "a%"},             // no specifier: returned as it is
      {"%1d%", 5, 0, "5"},            // a final "%" is dropped
      {"<%1k>", 5, 0, "<>"},          // unknown letter
      {"<%0d%10d>", 5, 0, "<>"},      // numbers outside 1..9
      {"<%0q{a|b}>", 5, 0, "<>"},     // ... skip their section
      {"%1qx", 5, 0, "x"},            // section letter without a section
      {"%1q{a|b}.", 5, 0, "{a|b}."},  // missing alternative: the section stays as text
      {"%1?{only}", 0, 0, "{only}"},
      {"%1?{%2d|x}", 1, 7, "%2d"},  // alternatives are not expanded
      {"%1?{open", 1, 0, "open"},   // a section left open ends with the format
  };
  // Nine arguments are passed, so a directive such as "%9r" finds one in its place.
  for (const Case& c : cases)
    EXPECT_STREQ(text_format(c.format, c.a1, c.a2, 0, 0, 0, 0, 0, 0, 0), c.expected) << c.format;
}

TEST_F(TextFormat, RomanTextsAndSeveralArguments) {
  EXPECT_STREQ(text_format("%3r", 0, 0, 1994), "MCMXCIV");
  EXPECT_STREQ(text_format("%3r", 0, 0, 0), "");
  EXPECT_STREQ(text_format("Please copy %1s to %2s and restart %3s", "PELK_SSE.DLL", "PELK_87.DLL", "Quelmarch"),
               "Please copy PELK_SSE.DLL to PELK_87.DLL and restart Quelmarch");
  // The format names argument 2 first, but variable arguments can only be taken in order and by
  // their types. The types of all three must therefore be known before the first is taken.
  EXPECT_STREQ(text_format("%2s: %1,2f (%3d)", -3.5, "cost", 7), "cost: ($3.50) (7)");
  EXPECT_STREQ(text_format("%1,3f", 2000.0), "2,000%");
  // The cast gives the variable argument the pointer type that "s" reads. A null text prints as
  // nothing.
  EXPECT_STREQ(text_format("<%1s>", static_cast<const char*>(nullptr)), "<>");
}

TEST_F(TextFormat, WithoutSpecifierTheFormatItselfComesBack) {
  const char* plain = "no specifiers here";
  // This compares addresses. No copy is made, so the result lives only as long as the caller's
  // format.
  EXPECT_EQ(text_format(plain), plain);
  const char* odd = "%x";
  EXPECT_EQ(text_format(odd), odd);
  EXPECT_NE(text_format("100%%"), static_cast<const char*>(nullptr));
}

TEST_F(TextFormat, NumberTexts) {
  // The last value is the smallest int, whose negation does not fit in an int; its digits must
  // still come out right. It is written as a difference because 2147483648 is no int constant.
  struct IntCase {
    int value, style;
    const char* expected;
  } ints[] = {
      {1234567, 1, "1,234,567"},
      {-1234, 2, "($1,234)"},
      {50, 3, "50%"},
      {12345, 4, "12345"},
      {0, 1, "0"},
      {999, 1, "999"},
      {1000, 1, "1,000"},
      {-2147483647 - 1, 2, "($2,147,483,648)"},
  };
  for (const IntCase& c : ints) EXPECT_STREQ(text_number(c.value, c.style), c.expected) << c.value;

  // Values below 1,000 in size keep two decimals and larger ones have none: -999.99 gives
  // "(999.99)" and -1000.0 gives "(1,000)".
  struct RealCase {
    double value;
    int style;
    const char* expected;
  } reals[] = {
      {5.25, 1, "5.25"},    {-5.25, 1, "(5.25)"},     {0.05, 1, "0.05"},       {1234.5, 1, "1,234"},
      {12.5, 3, "12.50%"},  {-3.5, 2, "($3.50)"},     {2000.0, 3, "2,000%"},   {0.0, 1, "0.00"},
      {999.5, 4, "999.50"}, {-999.99, 1, "(999.99)"}, {-1000.0, 1, "(1,000)"}, {1234567.0, 1, "1,234,567"},
  };
  for (const RealCase& c : reals) EXPECT_STREQ(text_real(c.value, c.style), c.expected) << c.value;

  // Zero and negative values give an empty text. Of 12345 only the last four digits are written,
  // as 2345.
  struct RomanCase {
    int value;
    const char* expected;
  } romans[] =
      {
          {1, "I"},   {4, "IV"},      {9, "IX"},           {14, "XIV"},         {40, "XL"},
          {90, "XC"}, {400, "CD"},    {1994, "MCMXCIV"},   {3999, "MMMCMXCIX"}, {0, ""},
          {-5, ""},   {4000, "MMMM"}, {12345, "MMCCCXLV"},  // only four positions are written
      };
  for (const RomanCase& c : romans) EXPECT_STREQ(text_roman(c.value), c.expected) << c.value;
}

// Seven more calls give other buffers and the eighth returns to the first. A caller may therefore
// keep a result for seven further calls, and no longer.
TEST_F(TextFormat, RingsRotateThroughEightBuffers) {
  char* first = temp_text(nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_NE(temp_text(nullptr), first);
  EXPECT_EQ(temp_text(nullptr), first);

  char* number = temp_number_text("12");
  for (int i = 0; i < 7; ++i) EXPECT_NE(temp_number_text(nullptr), number);
  EXPECT_EQ(temp_number_text(nullptr), number);

  // Eight results of one call stay alive together.
  EXPECT_STREQ(text_format("%1d %2d %3d %4d %5d %6d %7d %8d", 1, 2, 3, 4, 5, 6, 7, 8), "1 2 3 4 5 6 7 8");
}

TEST_F(TextFormat, ResultsAreCutToTheirBuffers) {
  std::string long_text(300, 'a');
  // One argument is used twice, so 600 characters are wanted. 255 remain, with the terminator as
  // byte 256.
  const char* r = text_format("%1s%1s", long_text.c_str());
  EXPECT_EQ(std::strlen(r), 255u);

  char* t = temp_text(long_text.c_str());
  EXPECT_EQ(std::strlen(t), 255u);

  // The value has 301 digits before separators are added, far more than the 31 characters a number
  // text can hold.
  const char* n = text_real(1e300, 1);
  EXPECT_EQ(std::strlen(n), 31u);
  EXPECT_EQ(std::strncmp(n, "1,000,000,000", 13), 0);
  EXPECT_EQ(std::strlen(temp_number_text(long_text.c_str())), 31u);

  // A two-byte character that does not fit is left out whole.
  select_text_mode(3, "81-9f");
  std::string dbcs = "a";
  for (int i = 0; i < 200; ++i) dbcs += "\x82\x41";
  r = text_format("%1s", dbcs.c_str());
  EXPECT_EQ(std::strlen(r), 255u);  // "a" and 127 two-byte characters
  EXPECT_EQ(std::string(r + 253, 2), "\x82\x41");
  // Without the leading "a" the characters start at even offsets. 127 of them fill 254 bytes, and
  // the next would need the terminator's place, so one byte stays unused.
  dbcs = dbcs.substr(1);
  r = text_format("%1s", dbcs.c_str());
  EXPECT_EQ(std::strlen(r), 254u);
  t = temp_text(dbcs.c_str());
  EXPECT_EQ(std::strlen(t), 254u);
}

const char* checked(const char* format, const char* kinds, ...) {
  va_list args;
  // The list starts after kinds, the last named parameter, and is ended in the function that
  // started it.
  va_start(args, kinds);
  const char* r = text_vformat_checked(format, kinds, args);
  va_end(args);
  return r;
}

// A format from data is held to the arguments the caller names; nothing else is read.
TEST_F(TextFormat, CheckedFormatsReadOnlyTheArgumentsGiven) {
  // Kinds holds one letter per argument: "d" for int, "f" for double and "s" for text. A format is
  // refused if it names an argument beyond the list or reads one as another kind. The list itself
  // is refused for an unknown letter or more than nine letters, even where the format uses only
  // the first.
  struct Case {
    const char* format;
    const char* kinds;
    const char* expected;  // null: refused
  } cases[] = {
      {"%1d/%2d/%3,4d", "ddd", "1/2/2000"},
      {"%3d %1s %2,2f", "sfd", "3 text ($2.00)"},
      {"%2d only", "ddd", "2 only"},
      {"%1x %12d %0d.", "", "  ."},  // letters and numbers that take no argument
      {"100%%", "", "100%"},
      {"%1s", "ddd", nullptr},
      {"%1d", "s", nullptr},
      {"%1f", "d", nullptr},
      {"%2d", "f", nullptr},
      {"%4d", "ddd", nullptr},
      {"%9?{a|b}", "", nullptr},
      {"%1d and %1s", "d", nullptr},
      {"%1d", "dq", nullptr},          // an unknown kind
      {"%1d", "dddddddddd", nullptr},  // more than nine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " with " + c.kinds);
    // The arguments passed must have the types that kinds promises, since reading a variable
    // argument as another type is undefined. The first branch passes ten ints to cover the longest
    // list.
    const char* r = c.kinds[0] == 'd' && c.kinds[1] == 'd'
                        ? checked(c.format, c.kinds, 1, 2, 2000, 4, 5, 6, 7, 8, 9, 10)
                    : c.kinds[0] == 's' ? checked(c.format, c.kinds, "text", -2.0, 3)
                    : c.kinds[0] == 'd' ? checked(c.format, c.kinds, 1)
                    : c.kinds[0] == 'f' ? checked(c.format, c.kinds, 1.5)
                                        : checked(c.format, c.kinds);
    if (c.expected) {
      ASSERT_NE(r, nullptr);
      EXPECT_STREQ(r, c.expected);
    } else {
      EXPECT_EQ(r, nullptr);
    }
  }
  const char* plain = "no specifiers";
  EXPECT_EQ(checked(plain, nullptr), plain);
  // A null format gives an empty text, so it cannot be mistaken for a refusal, which is null.
  EXPECT_STREQ(checked(nullptr, "d", 1), "");
}

TEST_F(TextFormat, WalksTheFormatByCharacters) {
  // In the lead-byte mode the "%" below is the second byte of a character.
  select_text_mode(3, "81-9f");
  // 0x82 takes the "%" as its second byte, so there is no directive and the format itself comes
  // back.
  const char* f = "\x82%1d";
  EXPECT_EQ(text_format(f, 5), f);
  // The expected text is split because "\x41" directly followed by 5 would be read as one longer
  // hex escape.
  EXPECT_STREQ(text_format("\x82\x41%1d\x82\x42", 5),
               "\x82\x41"
               "5\x82\x42");

  // Wide mode: format and result are wide; number texts become wide characters.
  select_text_mode(2);
  std::string wf = wide(u"n=%1,2d %2s");
  std::string ws = wide(u"\u0141x");
  const char* r = text_format(wf.c_str(), 1500, ws.c_str());
  std::string expected = wide(u"n=$1,500 \u0141x");
  // Wide text contains zero bytes, so it is compared by length. The length includes the two-byte
  // terminator.
  EXPECT_EQ(std::string(r, expected.size()), expected);

  // A wide text longer than the buffer ends on a whole unit and a two-byte terminator.
  std::u16string many(200, u'w');
  std::string wl = wide(many);
  r = text_format(wide(u"%1s").c_str(), wl.c_str());
  // 127 units take 254 bytes, and the terminator fills the last two of the 256. The 200 units
  // would have needed 400.
  EXPECT_EQ(TextPtr(r).length(), 127);
  EXPECT_EQ(r[254], 0);
  EXPECT_EQ(r[255], 0);
}

}  // namespace QM_FILE_LOCAL
