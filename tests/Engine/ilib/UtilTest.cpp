/*
 * Checks the Util helpers with fixed inputs and results worked out by hand: random draws, rounding
 * and integer arithmetic, headings, texts, files, row tables, memory fills and the spiral walk.
 * Most helpers are static and are called without an object; the random generator, the weighted
 * roll and some field readers keep state or are called on a Util instance. Random tests set the
 * seed first, because each draw depends on the seed left by the one before. Many position
 * arguments and results count from 1, with 0 meaning not found, and -1 often stands for no limit.
 */
#include "Engine/ilib/Util.h"

#include "Engine/ilib/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// The generator, stepped by hand, as the reference for the draws.
uint32_t next_seed(uint32_t s) { return s * 22695477u + 1u; }

// From seed 1 the next seed is 1 * 22695477 + 1 = 22695478, and its bits 16 to 30 give 346.
TEST(UtilRandom, SeedOneGivesTheKnownFirstDraws) {
  Util u;
  u.set_seed(1);
  EXPECT_EQ(u.random15(), 346);
  EXPECT_EQ(u.get_seed(), 22695478u);

  u.set_seed(1);
  EXPECT_EQ(u.random(100), 1);  // 346 * 100 >> 15

  // Every draw kind advances the seed exactly once and derives its value from that step.
  u.set_seed(1);
  // s runs beside the generator as an independent copy. Mixing the draw kinds in one sequence
  // means a kind that stepped twice, or not at all, would fail at the seed comparison of its own
  // turn.
  uint32_t s = 1;
  for (int i = 0; i < 200; ++i) {
    s = next_seed(s);
    int r = static_cast<int>((s >> 16) & 0x7FFF);
    switch (i % 6) {
      case 0: ASSERT_EQ(u.random(37), static_cast<int>((static_cast<uint32_t>(r) * 37u) >> 15)); break;
      case 1: ASSERT_EQ(u.random_raw(), s); break;
      case 2: ASSERT_FLOAT_EQ(u.random_fraction(), r / 32768.0f); break;
      // Dividing by 32767 makes both ends reachable: r = 0 gives -3, and r = 32767 gives 12.5, cut
      // to 12, hence 9. random_fraction divides by 32768 instead and so stays below 1.
      case 3: ASSERT_EQ(u.random_int(-3, 9), -3 + static_cast<int>(r / 32767.0 * 12 + 0.5)); break;
      case 4: ASSERT_FLOAT_EQ(u.random_float(2.0f, 4.0f), 2.0f + r / 32767.0f * 2.0f); break;
      case 5: ASSERT_EQ(u.next15(), r); break;
    }
    ASSERT_EQ(u.get_seed(), s);
  }
}

TEST(UtilRandom, RangesHoldAtTheirEdges) {
  Util u;
  u.set_seed(12345);
  for (int i = 0; i < 2000; ++i) {
    // r is at most 32767, so r * 1 >> 15 is 0 for every draw.
    ASSERT_EQ(u.random(1), 0);
    ASSERT_EQ(u.random_int(5, 5), 5);
    int r = u.random_int(-2, 2);
    ASSERT_TRUE(r >= -2 && r <= 2);
    float f = u.random_unit();
    ASSERT_TRUE(f >= 0.0f && f < 1.0f);
  }
  // The two generators are independent.
  util.set_seed(7);
  util_second.set_seed(7);
  util.random15();
  EXPECT_EQ(util_second.get_seed(), 7u);
}

// add_chance adds to a running sum and answers whether the roll is below it. With a roll of 2, the
// sum 2 is not enough and the sum 3 is. A new roll is kept in roll and sets the sum back to 0, so
// a series of add_chance calls must follow its own roll_percent.
TEST(UtilRandom, WeightedRoll) {
  Util u;
  u.set_seed(1);
  int roll = u.roll_percent();  // random(100) + 1 = 2
  EXPECT_EQ(roll, 2);
  EXPECT_EQ(u.add_chance(2), 0);  // 2 < 2
  EXPECT_EQ(u.add_chance(1), 1);  // 2 < 3
  EXPECT_EQ(u.roll_percent(), u.roll);
  EXPECT_EQ(u.chance_sum, 0);
}

TEST(UtilNumbers, Rounding) {
  // A half goes away from zero, so 2.5 and -2.5 give 3 and -3.
  EXPECT_EQ(Util::round(2.5), 3);
  EXPECT_EQ(Util::round(-2.5), -3);
  EXPECT_EQ(Util::round(-2.4), -2);
  EXPECT_EQ(Util::round(0.49), 0);
  EXPECT_FLOAT_EQ(Util::round_hundredths(0.125f), 0.12f);
  EXPECT_FLOAT_EQ(Util::round_hundredths(-0.126f), -0.13f);
  // 1.25 is exact in binary, so these are true ties and the last argument decides them. With 1 a
  // tie goes down, also for negatives (-1.25 gives -1.3); with 2 it goes up.
  EXPECT_FLOAT_EQ(Util::round_decimals(1.25f, 1, 1), 1.2f);
  EXPECT_FLOAT_EQ(Util::round_decimals(1.25f, 1, 2), 1.3f);
  EXPECT_FLOAT_EQ(Util::round_decimals(-1.25f, 1, 1), -1.3f);
  EXPECT_FLOAT_EQ(Util::round_decimals(1.26f, 1, 0), 1.3f);
  EXPECT_FLOAT_EQ(Util::round_decimals(1.25f, 1, 0), 1.2f);
  EXPECT_DOUBLE_EQ(Util::round_half_up(1.235, 2), 1.24);
}

TEST(UtilNumbers, RootsDistancesAndDivisions) {
  struct Case {
    // 46340 squared is 2147395600, while 46341 squared no longer fits in an int, so 46340 is the
    // largest possible root. Negative input gives 0.
    int a, want;
  } roots[] = {{0, 0}, {1, 1}, {15, 3}, {16, 4}, {17, 4}, {2147483647, 46340}, {-5, 0}};
  for (const Case& c : roots) EXPECT_EQ(Util::isqrt(c.a), c.want) << c.a;
  EXPECT_EQ(Util::hypot(3, 4), 5);
  EXPECT_EQ(Util::hypot(40000, 30000), 50000);  // squares beyond 32 bits
  EXPECT_EQ(Util::distance(1, 1, 4, 5), 5);
  EXPECT_EQ(Util::chebyshev_distance(1, 9, 4, 2), 7);

  // The product is 10,000,000,000, beyond 32 bits, although the quotient fits; the intermediate
  // value has to be wider than int.
  EXPECT_EQ(Util::mul_div(100000, 100000, 1000), 10000000);
  // The plain form cuts toward zero (3.5 to 3, -3.5 to -3). The rounding form takes halves away
  // from zero, whatever mix of signs led there.
  EXPECT_EQ(Util::mul_div(7, 1, 2), 3);
  EXPECT_EQ(Util::mul_div(-7, 1, 2), -3);
  EXPECT_EQ(Util::mul_div_round(7, 1, 2), 4);
  EXPECT_EQ(Util::mul_div_round(-7, 1, 2), -4);
  EXPECT_EQ(Util::mul_div_round(-7, -1, -2), -4);
  EXPECT_EQ(Util::mul_div_round(5, 1, 3), 2);
  EXPECT_EQ(Util::mul_div_unsigned(4000000000u, 3u, 4u), 3000000000u);
  EXPECT_EQ(Util::mul_div_unsigned_round(5u, 1u, 2u), 3u);
  EXPECT_EQ(Util::mul_div(5, 5, 0), 0);  // no division by zero
}

TEST(UtilNumbers, SmallHelpers) {
  EXPECT_EQ(Util::clamp(5, 0, 3), 3);
  EXPECT_EQ(Util::clamp(-1, 0, 3), 0);
  EXPECT_DOUBLE_EQ(Util::clamp_float(0.5, 0.0, 1.0), 0.5);
  // The tolerance is relative: 0.02 of 100 allows a difference of about 2, so 101 passes and 103
  // does not.
  EXPECT_TRUE(Util::nearly_equal(100.0f, 101.0f, 0.02f));
  EXPECT_FALSE(Util::nearly_equal(100.0f, 103.0f, 0.02f));
  EXPECT_TRUE(Util::nearly_equal(-100.0f, -101.0f, 0.02f));
  EXPECT_FALSE(Util::nearly_equal(-100.0f, 100.0f, 0.02f));
  // Eight directions form a circle, so the difference is the shorter way round and never above 4:
  // from 0 to 5 it is 8 - 5 = 3.
  EXPECT_EQ(Util::direction_difference(0, 7), 1);
  EXPECT_EQ(Util::direction_difference(1, 5), 4);
  EXPECT_EQ(Util::direction_difference(0, 5), 3);
  // The rectangles are given as left, top, right, bottom. The first pair overlaps vertically,
  // leaving the horizontal gap 10 - 5 = 5; the second overlaps horizontally, leaving 28 - 20 = 8.
  EXPECT_EQ(Util::rect_gap(10, 10, 20, 20, 0, 0, 5, 30), 5);
  EXPECT_EQ(Util::rect_gap(10, 10, 20, 20, 12, 28, 14, 30), 8);
  EXPECT_EQ(Util::rect_gap(10, 10, 20, 20, 15, 15, 25, 25), 0);
  uint32_t word = 0;
  Util::set_bit(word, 0);
  Util::set_bit(word, 19);
  // Position 20 leaves the word unchanged: the result holds only bit 0 and bit 19, which is
  // 0x80000.
  Util::set_bit(word, 20);
  EXPECT_EQ(word, 0x80001u);
}

TEST(UtilNumbers, Headings) {
  // Indexed by dx + 1, then dy + 1. Heading 0 points along +dy and 90 along +dx; no movement also
  // gives 0. Only the signs count, so (5, -3) is the same as (1, -1).
  const int table[3][3] = {{225, 270, 315}, {180, 0, 0}, {135, 90, 45}};
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(Util::step_heading(dx, dy), table[dx + 1][dy + 1]);
  EXPECT_EQ(Util::step_heading(5, -3), 135);
  // Headings outside 0 to 359 wrap: -90 acts as 270 and 450 as 90. Close to an axis the step is
  // straight, as for 85 and 354, but 186 is already diagonal.
  struct Case {
    int degrees, dx, dy;
  } cases[] = {{0, 0, 1},    {45, 1, 1},   {90, 1, 0},  {135, 1, -1}, {180, 0, -1}, {186, -1, -1},
               {270, -1, 0}, {300, -1, 1}, {354, 0, 1}, {-90, -1, 0}, {450, 1, 0},  {85, 1, 0}};
  for (const Case& c : cases) {
    // 9 is no possible step, so an output left unwritten shows up.
    int dx = 9, dy = 9;
    Util::heading_step(c.degrees, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.degrees;
    EXPECT_EQ(dy, c.dy) << c.degrees;
  }
}

TEST(UtilTexts, NumberTexts) {
  EXPECT_STREQ(Util::format_number(1234567, 1), "1,234,567");
  EXPECT_STREQ(Util::format_number(-5, 1), "(5)");
  EXPECT_STREQ(Util::format_number(1234, 4), "1234");
  EXPECT_STREQ(Util::int_text(-42), "-42");
  struct Case {
    int n;
    const char* text;
  } ordinals[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},
                  {12, "12th"}, {13, "13th"}, {21, "21st"}, {111, "111st"}, {1001, "1,001st"}};
  for (const Case& c : ordinals) EXPECT_STREQ(Util::ordinal_text(c.n), c.text);
  // Small values are padded with zeros, 0x12 to 0012, and the eight bytes of Data4 form one
  // unbroken group.
  struct Guid {
    uint32_t Data1;
    uint16_t Data2, Data3;
    uint8_t Data4[8];
  } g = {0x1234ABCD, 0x12, 0xBEEF, {1, 2, 3, 4, 0xA5, 6, 7, 0xFF}};
  EXPECT_STREQ(Util::guid_text(g), "{1234ABCD-0012-BEEF-01020304A50607FF}");
}

TEST(UtilTexts, StringHelpers) {
  char out[64];
  // substring counts its start from 0, and a length of -1 takes the rest. find_char and find_text
  // below count from 1, so the two kinds of position must not be mixed without an adjustment of
  // one.
  Util::substring(out, "abcdef", 2, 3);
  EXPECT_STREQ(out, "bcd");
  Util::substring(out, "abcdef", 4, -1);
  EXPECT_STREQ(out, "def");
  Util::substring(out, "abc", 9, 2);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(Util::find_char("a,b,c", ',', 1, -1), 2);
  EXPECT_EQ(Util::find_char("a,b,c", ',', 3, -1), 4);
  EXPECT_EQ(Util::find_char("a,b,c", ',', 3, 3), 0);
  EXPECT_EQ(Util::find_text("xxabcab", "ab", 1, -1), 3);
  EXPECT_EQ(Util::find_text("xxabcab", "ab", 4, -1), 6);
  EXPECT_EQ(Util::find_text("xxabcab", "ab", 4, 6), 0);  // must end by the limit

  // When the limit falls inside a word, the cut moves back to the last blank: 8 characters are
  // "hello wo", which becomes "hello". A limit exactly at a word's end keeps the word, and a text
  // with no blank is cut hard at the limit.
  struct Cut {
    const char* text;
    int n;
    const char* want;
  } cuts[] = {{"hello world", 8, "hello"},
              {"hello world", 5, "hello"},
              {"hello", 8, "hello"},
              {"helloworld", 5, "hello"},
              {"a b c d", 4, "a b"}};
  for (const Cut& c : cuts) EXPECT_STREQ(Util::cut_at_word(out, c.text, c.n), c.want) << c.text << " " << c.n;

  EXPECT_EQ(Util::to_upper('q'), 'Q');
  EXPECT_EQ(Util::to_upper('\xE9'), '\xE9');
  EXPECT_EQ(Util::to_lower('Q'), 'q');
  EXPECT_EQ(Util::length_without_leading_blanks("  ab  ", 1, -1), 4);
  EXPECT_EQ(Util::length_without_trailing_blanks("  ab  ", 1, -1), 4);
  // Only the first four characters, "ab" and two blanks, are looked at; "cd" lies past the limit.
  EXPECT_EQ(Util::length_without_trailing_blanks("ab  cd", 1, 4), 2);
  EXPECT_STREQ(Util::copy_trim_left(out, "  ab "), "ab ");
  EXPECT_STREQ(Util::copy_trim_right(out, "  ab "), "  ab");
  EXPECT_STREQ(Util::copy_first_word(out, "  ab cd"), "ab");
  std::strcpy(out, "  word rest");
  EXPECT_STREQ(Util::first_word(out), "word");
  EXPECT_STREQ(Util::blanks(out, 3), "   ");
  // A length of 0 means the whole text, not an empty one. That is why "  x" is blank for length 2
  // but not for 0.
  EXPECT_EQ(Util::is_blank("   ", 0), 1);
  EXPECT_EQ(Util::is_blank("", 0), 1);
  EXPECT_EQ(Util::is_blank("  x", 2), 1);
  EXPECT_EQ(Util::is_blank("  x", 0), 0);
  std::strcpy(out, "ab");
  // The buffer is brought to exactly the given width, by blanks or by cutting. A nonzero mark says
  // where the text ends: "ab.cd" with '.' loses everything from the dot on before the blanks are
  // added.
  EXPECT_STREQ(Util::pad(out, 5, 0), "ab   ");
  std::strcpy(out, "ab.cd");
  EXPECT_STREQ(Util::pad(out, 6, '.'), "ab    ");
  std::strcpy(out, "abcdefgh");
  EXPECT_STREQ(Util::pad(out, 4, 0), "abcd");
  std::strcpy(out, "ab");
  EXPECT_STREQ(Util::pad(out, 4, '#'), "ab  ");  // a missing mark pads from the end
  EXPECT_TRUE(Util::is_name_char('_'));
  EXPECT_TRUE(Util::is_name_char('\\'));
  EXPECT_FALSE(Util::is_name_char('-'));
  // The word must be followed by a blank or the end of the text, which rules out ALPHABET; case
  // counts.
  EXPECT_EQ(Util::word_equal("ALPHA BETA", "ALPHA"), 1);
  EXPECT_EQ(Util::word_equal("ALPHA", "ALPHA"), 1);
  EXPECT_EQ(Util::word_equal("ALPHABET", "ALPHA"), 0);
  EXPECT_EQ(Util::word_equal("alpha", "ALPHA"), 0);
  EXPECT_EQ(Util::begins_with("Assets\\x", "Assets"), 1);
  EXPECT_EQ(Util::begins_with("assets\\x", "Assets"), 0);
  EXPECT_EQ(Util::begins_with_nocase("assets\\x", "Assets"), 1);
  // sum += c * (sum + i + 1), signed characters, 32-bit wrap.
  EXPECT_EQ(Util::hash("ab", -1), 97u + 98u * (97u + 2u));
  EXPECT_EQ(Util::hash("ab", 1), 97u);
  EXPECT_EQ(Util::hash("\xFF", -1), static_cast<uint32_t>(-1));
}

// Fields have a fixed width and need no terminator at their end: " 42  7" read with width 4 stops
// before the 7. Trailing blanks are dropped and inner ones kept, and field_text returns at most
// 120 characters.
TEST(UtilTexts, Fields) {
  Util u;
  EXPECT_STREQ(u.field_text("ALPHA   BETA", 8), "ALPHA");
  EXPECT_STREQ(u.field_text("        ", 8), "");
  std::string wide(200, 'x');
  EXPECT_EQ(std::strlen(u.field_text(wide.c_str(), 200)), 120u);
  char out[16];
  EXPECT_STREQ(Util::copy_field(out, "AB  CD   ", 9), "AB  CD");
  EXPECT_EQ(u.field_int(" 42  7", 4), 42);
  EXPECT_EQ(u.field_int("12345", 3), 123);
  EXPECT_DOUBLE_EQ(u.field_real("2.5xx", 3), 2.5);
}

TEST(UtilFiles, ExistenceDirectoriesAndTimes) {
  TempFolder temp;
  write_all(temp.file("Older.dat"), {1});
  write_all(temp.file("newer.DAT"), {2});
  // An explicit old time makes the order certain; two files written one after the other could
  // otherwise carry the same time.
  struct utimbuf old_time = {1000000, 1000000};
  utime(temp.file("Older.dat").c_str(), &old_time);
  std::string dir = temp.file("");

  EXPECT_TRUE(Util::file_exists((dir + "OLDER.DAT").c_str()));
  EXPECT_TRUE(Util::file_exists((dir + "*.dat").c_str()));
  EXPECT_FALSE(Util::file_exists((dir + "missing.dat").c_str()));
  EXPECT_FALSE(Util::file_exists(""));

  EXPECT_TRUE(Util::is_directory(dir.c_str()));  // with its trailing separator
  EXPECT_TRUE(Util::is_directory((dir.substr(0, dir.size() - 1) + "\\").c_str()));
  EXPECT_FALSE(Util::is_directory((dir + "older.dat").c_str()));
  EXPECT_FALSE(Util::is_directory(nullptr));
  EXPECT_FALSE(Util::is_directory(""));

  std::string older = dir + "older.dat", newer = dir + "Newer.dat", missing = dir + "none.dat";
  // The sign tells which file is older, and 2 or -2 that the second or the first is missing. 0
  // means equal times or both missing, so it does not prove that the files exist.
  EXPECT_EQ(Util::compare_file_times(older.c_str(), newer.c_str()), -1);
  EXPECT_EQ(Util::compare_file_times(newer.c_str(), older.c_str()), 1);
  EXPECT_EQ(Util::compare_file_times(newer.c_str(), newer.c_str()), 0);
  EXPECT_EQ(Util::compare_file_times(newer.c_str(), missing.c_str()), 2);
  EXPECT_EQ(Util::compare_file_times(missing.c_str(), newer.c_str()), -2);
  EXPECT_EQ(Util::compare_file_times(missing.c_str(), missing.c_str()), 0);

  char name[261];
  EXPECT_STREQ(Util::file_name_part(name, "Assets\\Sounds/click.wav"), "click.wav");
  EXPECT_STREQ(Util::file_name_part(name, "plain"), "plain");
  char out[64];
  // The name is cut at its first dot, not its last, so "old" goes together with "dat".
  EXPECT_STREQ(Util::replace_extension(out, "map.old.dat", "txt"), "map.txt");
  EXPECT_STREQ(Util::replace_extension(out, "map", "txt"), "txt");
}

// The key comes first and the table row second. Comparing instead of subtracting avoids overflow
// for values far apart.
int compare_ints(const void* key, const void* row) {
  int a = *static_cast<const int*>(key), b = *static_cast<const int*>(row);
  return a < b ? -1 : a > b ? 1 : 0;
}

TEST(UtilRows, BinarySearchInsertAndDelete) {
  const int rows[] = {10, 20, 20, 30};
  // Both results count from 1. For 20, the match is row 2 and the insert position is 4, after both
  // equal rows; for a missing key, found is 0 and position says where it belongs, up to one past
  // the end for 35.
  struct Case {
    int key, found, position;
  } cases[] = {{20, 2, 4}, {25, 0, 4}, {5, 0, 1}, {35, 0, 5}, {10, 1, 2}, {30, 4, 5}};
  for (const Case& c : cases) {
    int position = -1;
    EXPECT_EQ(Util::binary_search(&c.key, rows, 4, sizeof(int), compare_ints, &position), c.found) << c.key;
    EXPECT_EQ(position, c.position) << c.key;
  }
  // An empty table finds nothing, and the position pointer may be null when the caller does not
  // need it.
  int key = 10;
  EXPECT_EQ(Util::binary_search(&key, rows, 0, sizeof(int), compare_ints, nullptr), 0);

  int table[6] = {1, 2, 3, 0, 0, 0};
  int row = 9;
  EXPECT_EQ(Util::insert_row(table, 3, sizeof(int), 4, &row), &table[3]);  // appends
  EXPECT_EQ(std::vector<int>(table, table + 4), (std::vector<int>{1, 2, 3, 9}));
  // A null row opens a zeroed gap at position 2. The array needs room for one row more than the
  // count passed; here six slots hold at most five rows.
  EXPECT_EQ(Util::insert_row(table, 4, sizeof(int), 2, nullptr), &table[1]);
  EXPECT_EQ(std::vector<int>(table, table + 5), (std::vector<int>{1, 0, 2, 3, 9}));
  Util::delete_row(table, 5, sizeof(int), 1);
  EXPECT_EQ(std::vector<int>(table, table + 4), (std::vector<int>{0, 2, 3, 9}));
  Util::delete_row(table, 4, sizeof(int), 4);  // the last row moves nothing
  EXPECT_EQ(std::vector<int>(table, table + 4), (std::vector<int>{0, 2, 3, 9}));
}

TEST(UtilFill, Fill16AndFillExcept) {
  uint16_t words[4] = {};
  // The length counts 16-bit words, not bytes, so the fourth word stays 0.
  Util::fill16(words, 0xBEEF, 3);
  EXPECT_EQ(words[2], 0xBEEF);
  EXPECT_EQ(words[3], 0);

  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> ranges;  // offset, length
    const char* want;                         // '.' kept, '#' filled
  } cases[] = {
      {"none", {}, "##########"},
      {"ascending", {{1, 2}, {5, 1}}, "#..##.####"},
      {"unordered", {{5, 1}, {1, 2}}, "#..##.####"},
      {"overlapping", {{2, 4}, {1, 2}, {3, 1}}, "#.....####"},
      {"to the end", {{7, 9}}, "#######..."},
      {"empty range", {{3, 0}}, "##########"},
  };
  for (const Case& c : cases) {
    // The eleventh byte is the terminator; only ten are filled, so the block can still be compared
    // as a string.
    char block[11] = "..........";
    const void* a[3] = {nullptr, nullptr, nullptr};
    int n[3] = {0, 0, 0};
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      a[i] = block + c.ranges[i].first;
      n[i] = c.ranges[i].second;
    }
    // All three pairs are always passed, and the count before them says how many are valid. In "to
    // the end" the range 7 to 15 runs past the block, and only its last three bytes are kept.
    Util::fill_except(block, '#', 10, static_cast<int>(c.ranges.size()), a[0], n[0], a[1], n[1], a[2], n[2]);
    EXPECT_STREQ(block, c.want) << c.name;
  }
}

TEST(UtilSpiral, WalksRingsClockwise) {
  const int want[][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {-1, 2}};
  for (int index = 1; index <= 10; ++index) {
    int dx, dy;
    Util::spiral_offset(index, 900, 900, &dx, &dy);
    EXPECT_EQ(dx, want[index - 1][0]) << index;
    EXPECT_EQ(dy, want[index - 1][1]) << index;
  }
  // Ring n ends at index (2n + 1) squared, at (-n, n): 9 gives (-1, 1) and 25 gives (-2, 2). The
  // next index starts the following ring.
  int dx, dy;
  Util::spiral_offset(25, 900, 900, &dx, &dy);
  EXPECT_EQ(dx, -2);
  EXPECT_EQ(dy, 2);

  // Each ring visits each of its cells once.
  for (int ring = 1; ring <= 3; ++ring) {
    int side = 2 * ring + 1;
    std::vector<int> seen(static_cast<size_t>(side * side), 0);
    for (int index = 1; index <= side * side; ++index) {
      Util::spiral_offset(index, 900, 900, &dx, &dy);
      // These must stop the test on failure, because the offsets index seen below. Adding ring
      // shifts them to 0 and up: for ring 1, (-1, -1) is cell 0 and (1, 1) is cell 8.
      ASSERT_LE(std::abs(dx), ring);
      ASSERT_LE(std::abs(dy), ring);
      ++seen[static_cast<size_t>((dy + ring) * side + dx + ring)];
    }
    for (int v : seen) EXPECT_EQ(v, 1) << "ring " << ring;
  }

  // The table gives what the walk gives, within and beyond its 900 entries.
  for (int index : {1, 2, 9, 10, 25, 500, 900, 901, 1234}) {
    int tx, ty;
    Util::spiral_lookup(index, 900, 900, &tx, &ty);
    Util::spiral_offset(index, 900, 900, &dx, &dy);
    EXPECT_EQ(tx, dx) << index;
    EXPECT_EQ(ty, dy) << index;
  }
  // Indexes wrap at the area: 3 x 3 cells (lookup) and 4 x 4 cells (walk).
  Util::spiral_lookup(10, 3, 3, &dx, &dy);
  // Index 10 wraps past the 9 cells to 1, the centre.
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  Util::spiral_offset(18, 3, 3, &dx, &dy);
  // The walk wraps at 16, so 18 becomes 2, the first step off the centre.
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 1);
  Util::spiral_lookup(5, 0, 10, &dx, &dy);
  EXPECT_EQ(dx, 0);
}

TEST(UtilClock, TimeMovesForward) {
  uint32_t a = Util::get_time();
  Util::delay(0.01f);
  // The clock counts milliseconds, so 0.01 seconds is 10. The unsigned difference stays right even
  // if the counter wraps between the two readings.
  EXPECT_GE(Util::get_time() - a, 10u);
  EXPECT_GT(Util::available_memory(), 0u);
}

}  // namespace QM_FILE_LOCAL
