/*
 * Compares the Windows-style C runtime functions with literal expected results: the random
 * sequence, MulDiv, case handling and path splitting. The tests share no data of their own. Order
 * matters within the random test, because the generator keeps its state per thread and each draw
 * advances it. The path test feeds the parts from _splitpath back into _makepath, so the two must
 * agree on which part owns each separator and dot.
 */
#include "Platform/win32/CRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>

namespace QM_FILE_LOCAL {

TEST(CRuntime, RandReproducesTheWindowsSequence) {
  crt::srand(1);
  // The first value follows from seed 1 by the known Windows formula: (1 * 214013 + 2531011) >> 16
  // = 2745024 >> 16 = 41.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(crt::rand(), value);
  crt::srand(1);
  EXPECT_EQ(crt::rand(), 41);
  // Each thread starts from seed 1 and keeps its own.
  int other = 0;
  // join() finishes the thread before its result is read. Its draw must not advance this thread,
  // whose next value is still the second one, 18467.
  std::thread([&] { other = crt::rand(); }).join();
  EXPECT_EQ(other, 41);
  EXPECT_EQ(crt::rand(), 18467);
  for (int i = 0; i < 1000; ++i) {
    int value = crt::rand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, crt::kRandMax);
  }
}

// The sign comes from all three arguments: -10 * -3 / -4 is -7.5, which becomes -8. A result of -1
// also marks failure.
TEST(CRuntime, MulDivRoundsAndRefuses) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {10, 3, 4, 8},    // 7.5 rounds up
      {-10, 3, 4, -8},  // -7.5 rounds away from zero
      {10, -3, 4, -8},
      {10, 3, -4, -8},
      {-10, -3, -4, -8},
      {7, 1, 3, 2},                  // 2.33
      {5, 1, 3, 2},                  // 1.67
      {65536, 65536, 65536, 65536},  // the product needs 64 bits
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MAX, 2, 1, -1},  // overflow
      {INT_MIN, 1, 1, -1},  // beyond -2147483647 too
      {1, 1, 0, -1},        // no divisor
      {0, 5, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(CRuntime, CaseHelpers) {
  EXPECT_EQ(_stricmp("Assets", "ASSETS"), 0);
  EXPECT_LT(_stricmp("a_", "AB"), 0);  // compared lower-case: '_' is below 'b'
  EXPECT_GT(_stricmp("abc", "AB"), 0);
  // The first eight characters match. The ninth is a backslash against a slash, and the compare
  // does not treat them as equal.
  EXPECT_EQ(_strnicmp("Scenario\\x", "SCENARIO/y", 8), 0);
  EXPECT_NE(_strnicmp("Scenario\\x", "SCENARIO/y", 9), 0);
  // An array, because both functions change the text in place. The byte 0xC4 is outside ASCII and
  // must pass through unchanged.
  char text[] = "Mixed Case 123 \xC4";
  EXPECT_STREQ(_strlwr(text), "mixed case 123 \xC4");
  EXPECT_STREQ(_strupr(text), "MIXED CASE 123 \xC4");
}

TEST(CRuntime, SplitAndMakePaths) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The folder keeps its last separator, and only a dot after that separator starts an extension,
  // so "dir.d\\file" has none.
  const Case cases[] = {
      {"C:\\Games\\Quelmarch\\Scenario\\map.qsc", "C:", "\\Games\\Quelmarch\\Scenario\\", "map", ".qsc"},
      {"Assets/Anim\\walk.v2.AMT", "", "Assets/Anim\\", "walk.v2", ".AMT"},
      {"noext", "", "", "noext", ""},
      {"dir.d\\file", "", "dir.d\\", "file", ""},
      {".hidden", "", "", "", ".hidden"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, name, ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
    char joined[_MAX_PATH];
    _makepath(joined, drive, dir, name, ext);
    EXPECT_STREQ(joined, c.path);
  }
  char only[_MAX_DIR];
  // Parts passed as null are skipped.
  _splitpath("a\\b\\c.txt", nullptr, only, nullptr, nullptr);
  EXPECT_STREQ(only, "a\\b\\");

  char path[_MAX_PATH];
  // The missing colon, backslash and dot are filled in. Below, "Anim/" already ends in a separator
  // and gets no second one.
  _makepath(path, "D", "Data", "file", "txt");
  EXPECT_STREQ(path, "D:Data\\file.txt");
  _makepath(path, nullptr, "Anim/", "*", nullptr);
  EXPECT_STREQ(path, "Anim/*");
  // Parts too long for the buffer are cut, never written past it.
  std::string longDir(400, 'd');
  _makepath(path, nullptr, longDir.c_str(), "name", ".ext");
  // The last byte of the buffer is kept for the terminator.
  EXPECT_EQ(std::strlen(path), static_cast<size_t>(_MAX_PATH - 1));
  std::string longPath = longDir + "\\" + std::string(300, 'n') + ".e";
  char name[_MAX_FNAME];
  _splitpath(longPath.c_str(), nullptr, nullptr, name, nullptr);
  EXPECT_EQ(std::strlen(name), static_cast<size_t>(_MAX_FNAME - 1));
}

}  // namespace QM_FILE_LOCAL
