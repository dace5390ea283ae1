/*
 * Checks that LowerAscii turns only A to Z into small letters, for code points, single bytes and
 * strings alike, under a UTF-8 locale.
 */
#include "Platform/win32/AsciiCase.h"

#include <gtest/gtest.h>

#include <clocale>

namespace QM_FILE_LOCAL {

TEST(AsciiCase, OnlyTheAsciiCapitalsChangeWhateverTheLocale) {
  // A locale whose own rules would fold more than ASCII must not change the answer.
  const char* old = std::setlocale(LC_CTYPE, "C.UTF-8");
  // The neighbours of both letter ranges must stay. 0x141 and 0x10041 end in the byte of 'A', so
  // cutting the value short would show.
  const struct {
    uint32_t in, out;
  } cases[] = {{'A', 'a'}, {'Z', 'z'},   {'@', '@'},   {'[', '['},     {'a', 'a'},
               {'`', '`'}, {0xC4, 0xC4}, {0xFF, 0xFF}, {0x141, 0x141}, {0x10041, 0x10041}};
  for (const auto& c : cases) {
    EXPECT_EQ(win32::LowerAscii(c.in), c.out) << c.in;
    if (c.in < 0x100) {
      EXPECT_EQ(win32::LowerAscii(static_cast<unsigned char>(c.in)), c.out) << c.in;
      EXPECT_EQ(win32::LowerAscii(static_cast<char>(c.in)), static_cast<char>(c.out)) << c.in;
    }
  }
  EXPECT_EQ(win32::LowerAscii(std::string("Data\\\xC4RMY.Xml")), "data\\\xC4rmy.xml");
  std::setlocale(LC_CTYPE, old ? old : "C");
}

}  // namespace QM_FILE_LOCAL
