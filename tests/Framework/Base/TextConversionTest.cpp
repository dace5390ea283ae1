/*
 * Checks the conversions between ANSI and UTF-16 text and the bounded ANSI copy: what they write,
 * what they return, and how they treat bad arguments and short buffers.
 */
#include "Framework/Base/TextConversion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QM_FILE_LOCAL {

TEST(TextConversion, InvalidArgumentsWriteNothing) {
  char16_t wide[4] = {u'#', u'#', u'#', u'#'};
  char narrow[4] = {'#', '#', '#', '#'};
  // The number is spelled out once to pin the value of E_INVALIDARG itself.
  EXPECT_EQ(ConvertAnsiToWide(wide, "ab", 0), static_cast<HRESULT>(0x80070057u));
  EXPECT_EQ(ConvertAnsiToWide(wide, nullptr, 4), E_INVALIDARG);
  EXPECT_EQ(ConvertAnsiToWide(nullptr, "ab", 4), E_INVALIDARG);
  EXPECT_EQ(wide[0], u'#');
  EXPECT_EQ(ConvertWideToAnsi(narrow, u"ab", -1), E_INVALIDARG);
  EXPECT_EQ(ConvertWideToAnsi(narrow, nullptr, 4), E_INVALIDARG);
  EXPECT_EQ(CopyAnsiString(narrow, "ab", 0), E_INVALIDARG);
  EXPECT_EQ(CopyAnsiString(nullptr, "ab", 4), E_INVALIDARG);
  EXPECT_EQ(narrow[0], '#');
}

TEST(TextConversion, RoundTripThroughTheAnsiCodePage) {
  // Bytes of Windows code page 1252, where 0x80 is the euro sign, U+20AC.
  const char ansi[] = "Caf\xe9 \x80 \x93x\x94 \x9f";
  char16_t wide[32];
  ASSERT_EQ(ConvertAnsiToWide(wide, ansi, 32), S_OK);
  const char16_t expected[] = u"Caf\u00e9 \u20ac \u201cx\u201d \u0178";
  EXPECT_EQ(std::u16string(wide), std::u16string(expected));

  char back[32];
  ASSERT_EQ(ConvertWideToAnsi(back, wide, 32), S_OK);
  EXPECT_STREQ(back, ansi);

  // What the code page lacks becomes its default character.
  ASSERT_EQ(ConvertWideToAnsi(back, u"a\u4e2db", 32), S_OK);
  EXPECT_STREQ(back, "a?b");
}

TEST(TextConversion, TooSmallBufferFailsTerminated) {
  char16_t wide[3];
  // Three units hold two characters and the terminator, so "ab" just fits.
  EXPECT_EQ(ConvertAnsiToWide(wide, "abcdef", 3), E_FAIL);
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(ConvertAnsiToWide(wide, "ab", 3), S_OK);
  EXPECT_EQ(std::u16string(wide), u"ab");

  char narrow[3];
  EXPECT_EQ(ConvertWideToAnsi(narrow, u"abcdef", 3), E_FAIL);
  EXPECT_EQ(narrow[2], 0);

  char copy[4];
  // Unlike the conversions, the copy cuts the text and still reports success.
  EXPECT_EQ(CopyAnsiString(copy, "abcdef", 4), S_OK);
  EXPECT_STREQ(copy, "abc");
}

}  // namespace QM_FILE_LOCAL
