/*
 * Checks how TextPtr walks, searches, compares, copies and splits text in four character modes: 0
 * for single bytes, 1 for a code page, 2 for two-byte units with the high byte first, and 3 for
 * lead-byte ranges given by the caller. The mode is process-wide, so a test selects one before it
 * looks at any text, and the fixture puts mode 0 back. Many tables give one expected value per
 * mode because the same bytes form different characters. The last two tests cover the code page
 * functions and the case change on their own.
 */
#include "Engine/ilib/TextPtr.h"

#include "Engine/ilib/MbCodePage.h"
#include "Engine/ilib/TextModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Bytes as the tests write them; the buffer has room for results to grow.
struct Buf {
  // Texts must stay below 64 bytes, as the constructor also writes a terminator behind them.
  char b[64];
  explicit Buf(const std::string& s) {
    // The filler makes a missing terminator visible: without one, str() would run on into the x's.
    std::memset(b, 'x', sizeof b);
    std::memcpy(b, s.data(), s.size());
    b[s.size()] = 0;
  }
  std::string str() const { return std::string(b); }
};

using TextPtrModes = TextModeTest;

TEST_F(TextPtrModes, LeadByteModeFormsTwoByteCharacters) {
  select_text_mode(3, "81-9f,e0-fc");
  ASSERT_EQ(text_mode(), 3);
  const char text[] = "\x82\x41\x42";
  TextPtr p(text);
  EXPECT_EQ(p.length(), 2);
  EXPECT_EQ(p.byte_size(), 3);
  EXPECT_EQ(p.byte_size_terminated(), 4);
  // A two-byte character has the value lead byte times 256 plus second byte, here 0x82 and 0x41.
  EXPECT_EQ(p.get(), 0x8241u);
  p.next();
  EXPECT_EQ(p.ptr(), text + 2);
  EXPECT_EQ(p.get(), 0x42u);
  EXPECT_EQ(TextPtr(text).advance(2).ptr(), text + 3);

  // A lead byte before the terminator is a character of its own, and the walk stops.
  const char alone[] = "\x82";
  EXPECT_EQ(TextPtr(alone).length(), 1);
  EXPECT_EQ(TextPtr(alone).get(), 0x82u);
  // Five steps are asked for, but the walk stays on the terminator after one and does not run past
  // it.
  EXPECT_EQ(TextPtr(alone).advance(5).ptr(), alone + 1);
}

TEST_F(TextPtrModes, LeadByteRangeItems) {
  // Ranges are hexadecimal and include both ends: 81-9f marks 31 bytes and e0-fc marks 29. A range
  // that runs backwards marks none, and f0-1ff is held to ff, which gives 16.
  struct Case {
    const char* ranges;
    int count;                // bytes marked
    std::vector<int> marked;  // some of them
  } cases[] = {
      {"a1", 1, {0xA1}},
      {"ff-fe", 0, {}},
      {"f0-1ff", 16, {0xF0, 0xF8, 0xFF}},
      {"81-9f,e0-fc", 31 + 29, {0x81, 0x9F, 0xE0, 0xFC}},
      {"zz,,a1", 1, {0xA1}},  // items without a number are skipped
  };
  for (const Case& c : cases) {
    select_text_mode(3, c.ranges);
    int count = 0;
    // Each byte is tried before an "A". A lead byte takes the "A" with it, so the length is 1
    // instead of 2. Byte 0 is left out because it ends the text.
    for (int b = 1; b < 256; ++b) {
      char t[3] = {static_cast<char>(b), 'A', 0};
      if (TextPtr(t).length() == 1) ++count;
    }
    EXPECT_EQ(count, c.count) << c.ranges;
    for (int b : c.marked) {
      char t[3] = {static_cast<char>(b), 'A', 0};
      EXPECT_EQ(TextPtr(t).get(), static_cast<uint32_t>(b * 256 + 'A')) << c.ranges << " " << b;
    }
  }
}

TEST_F(TextPtrModes, SingleByteModeCountsBytes) {
  select_text_mode(0);
  EXPECT_EQ(text_mode(), 0);
  EXPECT_EQ(text_unit_size(), 1);
  EXPECT_EQ(TextPtr("abc").length(), 3);
  // Bytes must be read as unsigned; a signed char would give a negative value here.
  EXPECT_EQ(TextPtr("\xff").get(), 255u);
  EXPECT_EQ(TextPtr("\x82\x41").length(), 2);
}

TEST_F(TextPtrModes, WideModeUnitsAreHighByteFirst) {
  select_text_mode(2);
  EXPECT_EQ(text_unit_size(), 2);
  char out[4] = {1, 1, 1, 1};
  // The result points behind the unit written, so calls can be chained.
  TextPtr after = TextPtr(out).put(0x0041);
  EXPECT_EQ(after.ptr(), out + 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0x41);
  EXPECT_EQ(TextPtr(out).get(), 0x41u);

  std::string w = wide(u"ab\u0141");
  TextPtr p(w.c_str());
  EXPECT_EQ(p.length(), 3);
  EXPECT_EQ(p.byte_size(), 6);
  EXPECT_EQ(p.byte_size_terminated(), 8);
  // Searches read units the way `put` writes them.
  EXPECT_EQ(p.find_char(0x0141).ptr(), w.c_str() + 4);
  EXPECT_EQ(p.find_char('b').ptr(), w.c_str() + 2);
  // Searching for 0 finds the terminator, behind three units of two bytes.
  EXPECT_EQ(p.find_char(0).ptr(), w.c_str() + 6);
  // The bytes 0x41 0x00 do occur at offset 5, across two units. A search that moved by single
  // bytes would find them.
  EXPECT_TRUE(p.find_char(0x4100).is_null());

  char dst[16];
  TextPtr end = TextPtr(dst).copy_end(p);
  // The returned pointer stands on the copied terminator, ready for the next append. The
  // comparison of 8 bytes below includes that terminator.
  EXPECT_EQ(end.ptr(), dst + 6);
  EXPECT_EQ(std::memcmp(dst, w.data(), 8), 0);
}

TEST_F(TextPtrModes, PutWritesOneOrTwoBytes) {
  for (int mode : {1, 3}) {
    if (mode == 1)
      select_code_page_932();
    else
      select_text_mode(3, "81-9f,e0-fc");
    char out[4] = {};
    // A value above 0xFF is written as two bytes, lead byte first; 0x41 below takes only one.
    EXPECT_EQ(TextPtr(out).put(0x8241).ptr(), out + 2) << mode;
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x82);
    EXPECT_EQ(out[1], 0x41);
    EXPECT_EQ(TextPtr(out).put(0x41).ptr(), out + 1);
  }
}

TEST_F(TextPtrModes, AdvanceBackwardsStaysAndPointerOrder) {
  const char t[] = "abc";
  TextPtr p(t);
  // A negative count does not move: in text of mixed widths the start of the character before
  // cannot be told from the byte alone.
  EXPECT_EQ(p.advance(-1), p);
  EXPECT_EQ(p.advance(2).ptr(), t + 2);
  EXPECT_EQ(p.ptr(), t);  // the receiver does not move
  TextPtr q = p++;
  EXPECT_EQ(q.ptr(), t);
  EXPECT_EQ(p.ptr(), t + 1);

  // Two null pointers count as equal. Between a null and a real pointer neither <= nor >= holds,
  // so a false result must not be read as the opposite order.
  TextPtr a, b, c(t);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(a >= b);
  EXPECT_FALSE(a <= c);
  EXPECT_FALSE(a >= c);
  EXPECT_FALSE(c <= a);
  EXPECT_TRUE(c < c.advance(1));
  EXPECT_TRUE(c.advance(1) > c);
  EXPECT_TRUE(c <= c && c >= c);
}

// Searches and case changes step over the trail bytes of two-byte characters in
// the modes that have them, and see plain bytes in the single-byte mode.
TEST_F(TextPtrModes, SearchAndCasePerMode) {
  // The text is 0x82, "A", "A", blank, "b". In mode 0 the first "A" is at offset 1. In modes 1 and
  // 3 that byte belongs to 0x82, so the first "A" is at 2 and lower() leaves the byte at 1 alone.
  // Only the text search of mode 3 still finds it at 1.
  struct Case {
    int mode;
    int find_a;       // offset of the first 'A', -1 none
    int find_last_a;  // offset of the last 'A'
    int find_text_a;  // offset of the text "A", -1 none
    const char* lower;
    const char* upper;
  } cases[] = {
      {0, 1, 2, 1,
       "\x82"
       "aa b",
       "\x82"
       "AA B"},
      {1, 2, 2, 2,
       "\x82"
       "Aa b",
       "\x82"
       "AA B"},
      {3, 2, 2, 1,
       "\x82"
       "Aa b",
       "\x82"
       "AA B"},  // its text search is byte-wise
  };
  for (const Case& c : cases) {
    if (c.mode == 1)
      select_code_page_932();
    else
      select_text_mode(c.mode, "81-9f,e0-fc");
    const char text[] =
        "\x82"
        "AA b";
    TextPtr t(text);
    TextPtr f = t.find_char('A');
    // Null is turned into -1 first, as a difference with a null pointer would have no meaning.
    EXPECT_EQ(f.is_null() ? -1 : f.ptr() - text, c.find_a) << c.mode;
    EXPECT_EQ(t.find_last_char('A').ptr() - text, c.find_last_a) << c.mode;
    TextPtr ft = t.find_text("A");
    EXPECT_EQ(ft.is_null() ? -1 : ft.ptr() - text, c.find_text_a) << c.mode;
    EXPECT_TRUE(t.find_char('z').is_null());
    EXPECT_EQ(t.find_char(0).ptr(), text + 5);

    Buf low(text), up(text);
    TextPtr(low.b).lower();
    TextPtr(up.b).upper();
    EXPECT_EQ(low.str(), c.lower) << c.mode;
    EXPECT_EQ(up.str(), c.upper) << c.mode;
  }

  select_text_mode(2);
  // The unit 0x0141 has the low byte of "A" and must keep its value through both case changes.
  std::string w = wide(u"Ab\u0141z");
  Buf wl(w);
  std::memcpy(wl.b, w.data(), w.size());
  TextPtr(wl.b).lower();
  std::string wl_expect = wide(u"ab\u0141z");
  EXPECT_EQ(std::memcmp(wl.b, wl_expect.data(), wl_expect.size()), 0);
  TextPtr(wl.b).upper();
  std::string wu_expect = wide(u"AB\u0141Z");
  EXPECT_EQ(std::memcmp(wl.b, wu_expect.data(), wu_expect.size()), 0);
}

TEST_F(TextPtrModes, ComparisonsPerMode) {
  struct Case {
    int mode;
    const char* a;
    const char* b;
    // In mode 3, 0x8241 against 0x8243 shows all four: compare gives -1, ncompare gives 1, and
    // both collates give the difference of -2. The sign of ncompare is no order there. In mode 0,
    // 0xE0 sorts after "a" only because bytes are compared as unsigned.
    int compare, ncompare2, collate, icollate;
  } cases[] = {
      // Single-byte: ordinal by unsigned bytes.
      {0, "abc", "abd", -1, 0, -1, -1},
      {0, "\xe0", "a", 1, 1, 1, 1},
      {0, "ABC", "abc", -1, -1, -1, 0},
      // Code page: by character values; limited compares keep the order.
      {1, "\x82\x41x", "\x82\x42x", -1, -1, -1, -1},
      {1, "\x82\x42", "\x82\x41", 1, 1, 1, 1},
      {1, "A\x82\x41", "a\x82\x41", -1, -1, -1, 0},
      // Lead-byte: limited compares give 1 for any difference, collates the difference.
      {3, "\x82\x41x", "\x82\x43x", -1, 1, -2, -2},
      {3, "\x82\x43", "\x82\x41", 1, 1, 2, 2},
      {3, "Ab", "ab", -1, 1, 'A' - 'a', 0},
      {3, "same", "same", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.mode == 1)
      select_code_page_932();
    else
      select_text_mode(c.mode, "81-9f,e0-fc");
    TextPtr a(c.a);
    EXPECT_EQ(a.compare(c.b), c.compare) << c.mode << " " << c.a;
    EXPECT_EQ(a.ncompare(c.b, 2), c.ncompare2) << c.mode << " " << c.a;
    EXPECT_EQ(a.collate(c.b), c.collate) << c.mode << " " << c.a;
    EXPECT_EQ(a.icollate(c.b), c.icollate) << c.mode << " " << c.a;
  }
  // Only the first n characters count.
  select_text_mode(3, "81-9f,e0-fc");
  // The limit counts characters, so 1 covers both bytes of the first one and the differing letters
  // are not reached.
  EXPECT_EQ(TextPtr("\x82\x41x").ncompare("\x82\x41y", 1), 0);
  EXPECT_EQ(TextPtr("\x82\x41x").nicollate("\x82\x41X", 2), 0);
  // The nb calls count bytes: here 1 stops before the letters that differ, and in the wide mode
  // below 2 bytes are one unit.
  EXPECT_EQ(TextPtr("ab").nbcompare("ac", 1), 0);
  select_text_mode(2);
  std::string a = wide(u"ab"), b = wide(u"aB"), c = wide(u"\u0100");
  EXPECT_GT(TextPtr(a.c_str()).compare(b.c_str()), 0);
  EXPECT_EQ(TextPtr(a.c_str()).icollate(b.c_str()), 0);
  EXPECT_LT(TextPtr(a.c_str()).compare(c.c_str()), 0);  // 0x0061 < 0x0100
  EXPECT_EQ(TextPtr(a.c_str()).nbcompare(b.c_str(), 2), 0);
}

TEST_F(TextPtrModes, CopiesAndAppendsCountCharacters) {
  select_text_mode(3, "81-9f,e0-fc");
  const char two[] = "\x82\x41\x82\x42z";
  {
    Buf d("");
    // The filler in Buf shows that a terminator is written after the two characters in this mode.
    // The wide copy further down leaves its destination open.
    TextPtr(d.b).ncopy(two, 2);
    EXPECT_EQ(d.str(), "\x82\x41\x82\x42");
  }
  {
    Buf d("ab");
    TextPtr(d.b).ncat(two, 1);
    EXPECT_EQ(d.str(), "ab\x82\x41");
  }
  {
    Buf d("");
    // The end of the range is not copied, and a terminator is added after it. With a null end the
    // copy runs to the end of the source.
    TextPtr end = TextPtr(d.b).copy_range(two + 2, two + 4);
    EXPECT_EQ(d.str(), "\x82\x42");
    EXPECT_EQ(end.ptr(), d.b + 2);
    EXPECT_EQ(TextPtr(d.b).copy_range(two, nullptr).ptr(), d.b + 5);
    // A backwards range copies nothing.
    EXPECT_EQ(TextPtr(d.b).copy_range(two + 4, two).ptr(), d.b);
    // The earlier text is gone: a backwards range still writes the terminator.
    EXPECT_EQ(d.str(), "");
  }

  // The code page's byte-limited copy and append never split a character.
  select_code_page_932();
  {
    Buf d("");
    // Three bytes would take half of the second character, so only the first is copied and the
    // third byte is zero.
    TextPtr(d.b).nbcopy(two, 3);
    EXPECT_EQ(std::string(d.b, 3), std::string("\x82\x41\0", 3));
  }
  {
    Buf d("a");
    TextPtr(d.b).nbcat(two, 3);
    EXPECT_EQ(d.str(), "a\x82\x41");
    // The append lands directly behind the character, which shows that the limited append left a
    // terminated text.
    TextPtr(d.b).cat("!");
    EXPECT_EQ(d.str(), "a\x82\x41!");
  }

  // Wide: n counts units.
  select_text_mode(2);
  std::string w = wide(u"abc");
  {
    char d[16];
    std::memset(d, 'x', sizeof d);
    TextPtr(d).ncopy(w.c_str(), 2);  // no terminator, as the C library's n-copy
    EXPECT_EQ(std::memcmp(d, w.data(), 4), 0);
    EXPECT_EQ(d[4], 'x');
    // The append has to find the end of its destination, so the open copy is first replaced by a
    // terminated text.
    std::string ab = wide(u"ab");
    std::memcpy(d, ab.data(), ab.size());
    TextPtr(d).ncat(w.c_str(), 1);
    std::string aba = wide(u"aba");
    EXPECT_EQ(std::memcmp(d, aba.data(), aba.size()), 0);
  }
}

TEST_F(TextPtrModes, CopyTrimmedTurnsFixedFieldIntoText) {
  select_text_mode(0);
  Buf a("");
  // The second argument is the width of the field. Blanks at its end are cut and the text is
  // terminated.
  TextPtr(a.b).copy_trimmed("AB  ", 4);
  EXPECT_EQ(a.str(), "AB");
  Buf b("");
  // A full field leaves no room within the width for a terminator, so the caller has to provide
  // one. The fifth byte is still the filler.
  TextPtr(b.b).copy_trimmed("ABCD", 4);
  EXPECT_EQ(std::string(b.b, 5), "ABCDx");  // four bytes, no terminator
  Buf c("");
  // The field is "A B" and two blanks. The inner blank stays, since a letter follows it within the
  // width.
  TextPtr(c.b).copy_trimmed("A B   CD", 5);  // the blanks that open at the limit are cut
  EXPECT_EQ(c.str(), "A B");
  Buf d("");
  TextPtr(d.b).copy_trimmed("AB", 8);
  EXPECT_EQ(d.str(), "AB");
}

TEST_F(TextPtrModes, TokensAndSets) {
  select_text_mode(0);
  // An array and not a literal, because token writes terminators into the text.
  char text[] = "  ab  cd";
  TextPtr pos(text);
  EXPECT_STREQ(pos.token(" ").ptr(), "ab");
  // Each call moves pos behind the token it returns. After the last one pos stays null, so further
  // calls are harmless and keep giving null.
  EXPECT_STREQ(pos.token(" ").ptr(), "cd");
  EXPECT_TRUE(pos.token(" ").is_null());
  EXPECT_TRUE(pos.token(" ").is_null());

  char trailing[] = "x,,";
  TextPtr t(trailing);
  EXPECT_STREQ(t.token(",").ptr(), "x");
  // Only delimiters are left behind "x", so the position is null at once and no empty tokens
  // follow.
  EXPECT_TRUE(t.is_null());

  TextPtr s("abc;def");
  EXPECT_EQ(s.span_not(";,"), 3);
  EXPECT_EQ(s.span("cba"), 3);
  EXPECT_EQ(s.find_any(";,").ptr(), s.ptr() + 3);
  // skip_set gives the first character outside the set, and null if the text ends before one is
  // found.
  EXPECT_EQ(s.skip_set("ab").ptr(), s.ptr() + 2);
  EXPECT_TRUE(s.skip_set("abcdef;").is_null());
  EXPECT_TRUE(s.find_any("xyz").is_null());

  // In the lead-byte mode a delimiter byte inside a two-byte character is no delimiter.
  select_text_mode(3, "81-9f,e0-fc");
  char dbcs[] = "\x82|a|b";
  TextPtr d(dbcs);
  EXPECT_STREQ(d.token("|").ptr(), "\x82|a");
  EXPECT_STREQ(d.token("|").ptr(), "b");
}

TEST_F(TextPtrModes, CodePageChoice) {
  // An empty locale name is the user's default: the code-page mode whatever the mode line says.
  set_code_page("", 1252, 3, "81-9f");
  // The given mode 3 and its range are passed over. Code page 1252 has no lead bytes, so 0x82 and
  // 0x41 are two characters.
  EXPECT_EQ(text_mode(), 1);
  EXPECT_EQ(mb_code_page(), 1252u);
  EXPECT_EQ(TextPtr("\x82\x41").length(), 2);

  // A rejected locale falls back to the code page number.
  set_code_page("Klingon", 936, 0, "");
  EXPECT_EQ(text_mode(), 1);
  EXPECT_EQ(mb_code_page(), 936u);
  // The literal is split because "a" is a hex digit and would be read as part of the escape before
  // it.
  EXPECT_EQ(TextPtr("\xb0\xa1"
                    "a")
                .length(),
            2);

  // Neither: a box says so and the given mode stays.
  {
    // The recorder sits in its own block, so that it catches the box of this one call.
    ErrorBoxRecorder boxes;
    set_code_page("Klingon", 99999, 3, "e0-fc");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Code Page 99999 not supported");
    EXPECT_EQ(boxes.boxes[0].caption, "Quelmarch");
  }
  EXPECT_EQ(text_mode(), 3);
  // The new ranges hold although the code page was refused: 0xE0 now takes the next byte, and
  // 0x82, which is outside them, does not.
  EXPECT_EQ(TextPtr("\xe0"
                    "a")
                .length(),
            1);
  EXPECT_EQ(TextPtr("\x82"
                    "a")
                .length(),
            2);

  // A mode above 3 changes nothing.
  select_text_mode(7);
  // The lead-byte ranges stay as well as the mode, so 0xE0 still takes the "a".
  EXPECT_EQ(text_mode(), 3);
  EXPECT_EQ(TextPtr("\xe0"
                    "a")
                .length(),
            1);
}

TEST(MbCodePage, LocaleNames) {
  // A name may give a language, a country after "_" and a code page after a dot. Without a number
  // the language decides, as 1251 for Russian. Text after the dot that is no number is refused,
  // and so is a country without a language.
  struct Case {
    const char* name;
    bool accepted;
    unsigned code_page;
  } cases[] = {
      {"Japanese_Japan.932", true, 932},
      {"german", true, 1252},
      {"Russian_Russia", true, 1251},
      {"korean", true, 949},
      {".936", true, 936},
      {"C", true, 0},
      {"English.65001", false, 0},
      {"Klingon", false, 0},
      {"English.abc", false, 0},
      {"_Japan", false, 0},
  };
  for (const Case& c : cases) {
    // Set before each case, so that a refused name can be seen to leave the code page as it was.
    mb_set_code_page(850);
    EXPECT_EQ(mb_set_locale(c.name, 0), c.accepted) << c.name;
    EXPECT_EQ(mb_code_page(), c.accepted ? c.code_page : 850u) << c.name;
  }
  EXPECT_FALSE(mb_set_code_page(65001));
  EXPECT_TRUE(mb_set_code_page(932));
  // The lead bytes of 932 lie in two ranges; 0xA0 and 0xFD are just outside them.
  EXPECT_TRUE(mb_is_lead(0x81) && mb_is_lead(0xFC) && !mb_is_lead(0xA0) && !mb_is_lead(0xFD));
  // This test has no fixture to clean up after it, so it puts the process-wide code page back
  // itself.
  mb_set_code_page(0);
}

TEST(CharCase, ChangesOnlyTheAsciiLetters) {
  EXPECT_EQ(char_lower('A'), static_cast<uint32_t>('a'));
  EXPECT_EQ(char_upper('z'), static_cast<uint32_t>('Z'));
  // "[" is the character right after "Z", so it tests the upper edge of the range.
  EXPECT_EQ(char_lower('['), static_cast<uint32_t>('['));
  EXPECT_EQ(char_lower(0xC0), 0xC0u);
  // The low byte is an "A", but the whole value is compared, so two-byte characters keep their
  // second byte.
  EXPECT_EQ(char_lower(0x8241), 0x8241u);
  EXPECT_EQ(char_upper(0x0161), 0x0161u);
}

}  // namespace QM_FILE_LOCAL
