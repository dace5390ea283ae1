/*
 * Checks a fixed-capacity string and a chunked string store at their exact limits. Within each
 * string test one object is reused, so a check depends on the steps before it. The pool test
 * follows used_bytes() as strings of chosen lengths fill the chunks, then compares Mem::count with
 * its starting value.
 */
#include "Engine/ilib/FixedString.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/StringPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

TEST(FixedString, KeepsAtMost400Characters) {
  std::string long_text(450, 'x');
  FixedString s(long_text.c_str());
  EXPECT_EQ(s.length(), 400);
  EXPECT_EQ(s.text[400], 0);
  s = long_text.c_str();
  EXPECT_EQ(std::string(s), std::string(400, 'x'));

  s = std::string(395, 'a').c_str();
  // With 395 characters held there is room for 5 of these 10, so the append keeps "01234" and
  // drops the rest.
  s += "0123456789";
  EXPECT_EQ(std::string(s), std::string(395, 'a') + "01234");
  s.append_char('z');
  EXPECT_EQ(s.length(), 400);
  EXPECT_EQ(s.text[399], '4');

  FixedString t;
  EXPECT_STREQ(t, "");
  t.append_char('q');
  t += "rs";
  EXPECT_STREQ(t, "qrs");
  FixedString copy(t);
  t = "changed";
  EXPECT_STREQ(copy, "qrs");
  copy = t;
  EXPECT_STREQ(copy, "changed");
  copy = static_cast<const char*>(nullptr);
  EXPECT_STREQ(copy, "");
}

TEST(FixedString, IntegersAreGrouped) {
  FixedString s;
  s = 1234567;
  EXPECT_STREQ(s, "1,234,567");
  s = -5;
  EXPECT_STREQ(s, "(5)");
  s = "n=";
  s += 1000;
  EXPECT_STREQ(s, "n=1,000");
}

TEST(FixedString, MidRepeatFindAndCase) {
  FixedString s("abcdef");
  const char* r = s.mid(2, 3);
  EXPECT_STREQ(r, "cde");
  // Three characters from position 2 stop short of the end, so the result needs a terminator of
  // its own and cannot point into the text.
  EXPECT_NE(r, s.text + 2);
  r = s.mid(2, 10);
  EXPECT_EQ(r, s.text + 2);  // the text itself, not a copy
  EXPECT_STREQ(r, "cdef");
  EXPECT_STREQ(s.mid(2, 4), "cdef");
  // A count of 0 means up to the end.
  EXPECT_STREQ(s.mid(1, 0), "bcdef");
  EXPECT_STREQ(s.mid(6, 1), "");
  EXPECT_STREQ(s.mid(-1, 2), "");

  EXPECT_EQ(s.find("cd"), 2);
  EXPECT_EQ(s.find("x"), -1);

  FixedString m("MiXed 1");
  EXPECT_STREQ(m.upper_copy(), "MIXED 1");
  EXPECT_STREQ(m.lower_copy(), "mixed 1");
  EXPECT_STREQ(m, "MiXed 1");

  FixedString ab("ab");
  ab.repeat(3);
  EXPECT_STREQ(ab, "ababab");
  ab.repeat(1);
  EXPECT_STREQ(ab, "ababab");
  std::string base;
  for (int i = 0; i < 300; ++i) base += static_cast<char>('a' + i % 26);
  FixedString big(base.c_str());
  big.repeat(2);
  // Doubling gives 600 characters, cut at 400: the whole base and its first 100 again.
  EXPECT_EQ(std::string(big), base + base.substr(0, 100));
}

TEST(StringPool, ChunksAndLimits) {
  int blocks = Mem::count;
  {
    StringPool pool;
    std::string t(1999, 'k');
    char* a = pool.add(t.c_str());
    char* b = pool.add(t.c_str(), 1999);
    char* c = pool.add(t.c_str());
    // Each string takes 1999 characters plus a terminator, so two fill 4000 bytes and the third
    // starts a new chunk.
    EXPECT_EQ(b, a + 2000);  // the first two share a chunk
    EXPECT_NE(pool.first, pool.last);
    EXPECT_EQ(c, pool.last->data);
    EXPECT_EQ(pool.used_bytes(), 6000);
    EXPECT_EQ(std::string(a), t);
    EXPECT_EQ(std::string(c), t);

    EXPECT_EQ(pool.add(std::string(4000, 'x').c_str()), nullptr);
    EXPECT_NE(pool.add(std::string(3999, 'x').c_str()), nullptr);
    EXPECT_EQ(pool.used_bytes(), 10000);

    // Null text with a length reserves 9 + 1 bytes.
    char* reserved = pool.add(nullptr, 9);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(pool.used_bytes(), 10010);
    char* prefix = pool.add("abcdef", 3);
    EXPECT_STREQ(prefix, "abc");
    EXPECT_EQ(pool.add("x", -2), nullptr);

    pool.clear();
    EXPECT_EQ(pool.first, nullptr);
    EXPECT_EQ(pool.used_bytes(), 0);
    EXPECT_STREQ(pool.add("again"), "again");
  }
  EXPECT_EQ(Mem::count, blocks);  // every chunk went back
}

}  // namespace QM_FILE_LOCAL
