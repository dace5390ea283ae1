/*
 * Tests a text reader that holds its whole input in memory and walks through it with a single
 * position. Tokens, lines, searches, numbers and text blocks all advance that position, so calls
 * can be mixed and each one continues where the last stopped. An argument of 0 to get_token or
 * next_char peeks, and 1 consumes. Input comes from a buffer, a named file or a section of an open
 * File.
 */
#include "Engine/ilib/FileTxt.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTestSupport.h"
#include "Engine/ilib/Mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

std::vector<std::string> all_tokens(FileTxt& t) {
  std::vector<std::string> out;
  while (const char* tok = t.get_token(1)) out.push_back(tok);
  return out;
}

using Strings = std::vector<std::string>;

TEST(FileTxt, Tokens) {
  // Longer than the 128 characters a token can hold. The other 72 are dropped, not returned as a
  // second token.
  std::string word200(200, 'w');
  // Blanks, tabs, line ends and the characters = , : all separate tokens, and runs of them never
  // produce an empty one. A 0x1A byte ends the text even when more follows.
  struct Case {
    const char* name;
    std::string text;
    Strings tokens;
  } cases[] = {
      {"crlf", "a b\r\nc\r\n", {"a", "b", "c"}},
      {"last line without a line end", "a b\r\nc", {"a", "b", "c"}},
      {"empty", "", {}},
      {"only blanks and line ends", "  \r\n\r\n \t ", {}},
      {"separators", "x=1, y:2\tz\r\n", {"x", "1", "y", "2", "z"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"end mark inside", std::string("one two\x1A three"), {"one", "two"}},
      {"long word", word200 + " next\r\n", {std::string(128, 'w'), "next"}},
      {"blank lines between", "a\r\n\r\n\r\n  b", {"a", "b"}},
  };
  for (const Case& c : cases) {
    FileTxt t(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(all_tokens(t), c.tokens) << c.name;
    EXPECT_EQ(t.get_token(1), nullptr) << c.name;  // stays at the end
  }
}

TEST(FileTxt, PeekingLeavesThePosition) {
  const char text[] = "first second";
  // Leaves out the terminating zero, so the length covers just the characters.
  FileTxt t(text, sizeof text - 1);
  EXPECT_STREQ(t.get_token(0), "first");
  EXPECT_STREQ(t.get_token(0), "first");
  EXPECT_STREQ(t.get_token(1), "first");
  EXPECT_STREQ(t.get_token(0), "second");
  EXPECT_STREQ(t.get_token(1), "second");
  // Saved at the end of the text to show that a peek that finds nothing does not move the position
  // either.
  char* end = t.text_pos;
  EXPECT_EQ(t.get_token(0), nullptr);
  EXPECT_EQ(t.text_pos, end);
  t.rewind();
  EXPECT_STREQ(t.get_token(1), "first");
}

TEST(FileTxt, Lines) {
  // An empty file still yields one empty line, together with the null. Of two empty lines in a row
  // only the first is reported, since separators before the next line are skipped. A line cut at n
  // loses its remainder: with n = 3, "abcdefgh" gives "abc" and the next call returns "ij".
  struct Case {
    const char* name;
    std::string text;
    int n;
    Strings lines;  // read_line until it returns null; the last is read with it
  } cases[] = {
      {"crlf", "first line\r\nsecond\r\n", 40, {"first line", "second"}},
      {"last line without a line end", "a\r\nlast", 40, {"a", "last"}},
      {"empty file", "", 40, {""}},
      {"leading separators", "  key: x\r\n", 40, {"key: x"}},
      {"empty line", "\r\n\r\nthird\r\n", 40, {"", "third"}},
      {"cut at n", "abcdefgh\r\nij\r\n", 3, {"abc", "ij"}},
      {"lf only", "one\ntwo\n", 40, {"one", "two"}},
  };
  for (const Case& c : cases) {
    FileTxt t(c.text.data(), static_cast<int>(c.text.size()));
    Strings got;
    char out[64];
    // Bounds the loop, so a reader that never returned null would fail the comparison instead of
    // hanging.
    for (int guard = 0; guard < 10; ++guard) {
      // Filling with x makes a missing terminator visible in the copied line.
      std::memset(out, 'x', sizeof out);
      char* next = t.read_line(out, c.n);
      got.push_back(out);
      if (!next) break;
    }
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(FileTxt, FindNextLineAndNumbers) {
  std::string text = "junk aaab key = value\r\n 1.5 2.25\r\nend";
  FileTxt t(text.data(), static_cast<int>(text.size()));
  // In "aaab" the match from the first a breaks at the third character, so the search has to
  // resume at the second a. The result points past the match and the blank after it.
  char* at = t.find_text("aab");  // a partial match does not hide the real one
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(std::string(at, 3), "key");
  at = t.find("key");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, 'v');  // separators after it are skipped
  at = t.next_line();
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, '1');
  EXPECT_FLOAT_EQ(t.get_float(), 1.5f);
  EXPECT_FLOAT_EQ(t.get_float(), 2.25f);
  EXPECT_EQ(t.next_char(0), 'e');
  EXPECT_EQ(t.next_char(1), 'e');
  EXPECT_EQ(t.next_char(1), 'n');
  // A failed search uses up the rest of the text: the d of "end" is gone and the next character
  // reads as 0.
  EXPECT_EQ(t.find_text("zzz"), nullptr);
  EXPECT_EQ(t.next_char(1), 0);
  EXPECT_FLOAT_EQ(t.get_float(), 0.0f);
  EXPECT_EQ(t.next_line(), nullptr);
}

TEST(FileTxt, TextBlocks) {
  std::string text = "  Hello\r\nworld\x0B\r\nnext~rest";
  FileTxt t(text.data(), static_cast<int>(text.size()));
  char block[64];
  // Leading blanks are skipped, a CRLF becomes a space, 0x0B with its CRLF becomes a newline, and
  // ~ ends the block and is consumed. The result counts the terminator: 16 characters + 1 = 17.
  EXPECT_EQ(t.read_text_block(block, sizeof block), 17);
  EXPECT_STREQ(block, "Hello world\nnext");
  EXPECT_STREQ(t.get_token(1), "rest");

  FileTxt small(text.data(), static_cast<int>(text.size()));
  // The limit includes the terminator, leaving room for three characters.
  EXPECT_EQ(small.read_text_block(block, 4), 4);
  EXPECT_STREQ(block, "Hel");
  std::string lone = "a\rb\nc";
  FileTxt l(lone.data(), static_cast<int>(lone.size()));
  // Without its partner a CR is kept as it is, while a lone LF turns into a space.
  l.read_text_block(block, sizeof block);
  EXPECT_STREQ(block, "a\rb c");
}

TEST(FileTxt, FromFilesAndOpenFiles) {
  TempFolder temp;
  std::string path = temp.file("Script.TXT");
  std::string body = "alpha beta\r\ngamma\r\n";
  write_all(path, Bytes(body.begin(), body.end()));
  std::string empty = temp.file("empty.txt");
  write_all(empty, {});
  int blocks = Mem::count;
  {
    std::string other_case = temp.file("script.txt");
    FileTxt t(other_case.c_str());
    EXPECT_FALSE(t.is_open());
    EXPECT_EQ(t.text_size, static_cast<int>(body.size()));
    // An end marker sits just behind the text, at index text_size.
    EXPECT_EQ(t.text[t.text_size], FILETXT_END);
    EXPECT_EQ(all_tokens(t), (Strings{"alpha", "beta", "gamma"}));

    FileTxt e(empty.c_str());
    EXPECT_EQ(e.text_size, 0);
    EXPECT_EQ(e.get_token(1), nullptr);
    char line[8];
    EXPECT_EQ(e.read_line(line, 7), nullptr);
    EXPECT_STREQ(line, "");

    File f;
    ASSERT_EQ(f.open(path.c_str()), 1);
    // Skips "alpha ". The next 9 bytes are "beta", CRLF and "gam", which cuts the last word in
    // two.
    f.seek(6, 0);
    FileTxt part(f, 9);
    EXPECT_EQ(all_tokens(part), (Strings{"beta", "gam"}));
    // Starts at offset 15, where the previous section left the file, so it picks up the other half
    // of "gamma".
    FileTxt rest(f, 1000);  // only what the file holds
    EXPECT_EQ(all_tokens(rest), (Strings{"ma"}));
  }
  // Checked after the inner scope has closed, when the destructors have released their blocks.
  EXPECT_EQ(Mem::count, blocks);
}

TEST(FileTxtDeathTest, MissingFileIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        FileTxt t("no/such/file.txt");
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "Error opening file no/such/file.txt");
}

}  // namespace QM_FILE_LOCAL
