#include "Engine/ilib/TextModes.h"
#include "Framework/Text/FixtureFont.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cFont.h"

#include <string>
#include <vector>

// The fixture font is monospaced: 10 per character, "." 3.
class cFontTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    const std::string mono = WriteFixtureFont(temp.Path());
    const std::string wide = WriteFixtureFont(temp.Path(), "WideDots", 12);
    WriteText(temp / "Font.ini", FontIni({{mono, 14, "ColorAlpha=255\n"},
                                          {mono, 14, "LineHeight=12\nColorAlpha=255\n"},
                                          {wide, 14, "ColorAlpha=255\n"}}));
    ASSERT_TRUE(cFontSystem::GetInstance()->Load((temp / "Font.ini").c_str()));
  }
  void TearDown() override {
    cFontSystem::DestroyInstance();
    TextDisplayTest::TearDown();
  }
  std::vector<std::string> Wrap(const char* text, int width, int maxLines = 32, bool ellipsis = false,
                                int16_t index = 0) {
    cFont font(index);
    cFont::LineBuffer lines;
    const int n = font.WrapText(text, width, maxLines, ellipsis, lines);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(lines[i]);
    return out;
  }
  struct Queued {
    std::string text;
    int x, y;
  };
  std::vector<Queued> Queue() {
    std::vector<Queued> out;
    cFontSystem* fonts = cFontSystem::GetInstance();
    for (int i = 0; i < fonts->GetQueueCount(); ++i)
      out.push_back({fonts->GetRequest(i)->text, fonts->GetRequest(i)->x, fonts->GetRequest(i)->y});
    return out;
  }
};

TEST_F(cFontTest, LineHeightComesFromTheFontOrItsHeight) {
  EXPECT_EQ(cFont(0).GetLineHeight(), 20) << "16 + 16 / 4";
  EXPECT_EQ(cFont(1).GetLineHeight(), 12);
  EXPECT_EQ(cFont(7).GetLineHeight(), 0);
  cFont f(1);
  f.SetFont(0);
  EXPECT_EQ(f.GetFont(), 0);
  EXPECT_EQ(f.GetLineHeight(), 20);
}

TEST_F(cFontTest, WordWrap) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      // A single word wider than the box breaks where it overflows.
      {"abcdefghij", 55, {"abcde", "fghij"}},
      // The short word ends left of half the width: the line fills up to the overflow.
      {"ab cdefghijkl", 60, {"ab cde", "fghijk", "l"}},
      // It reaches half the width: the line breaks after it and the blank goes.
      {"abcd efghijkl", 60, {"abcd", "efghij", "kl"}},
      {"abc def ghi", 75, {"abc def", "ghi"}},
      // Line ends.
      {"ab\ncd", 100, {"ab", "cd"}},
      {"ab\rcd", 100, {"ab", "cd"}},
      {"ab\r\ncd", 100, {"ab", "cd"}},
      {"ab\\ncd", 100, {"ab", "cd"}},
      {"ab\n", 100, {"ab"}},
      {"ab\n\ncd", 100, {"ab", "", "cd"}},
      // Blanks at the start of the text stay; at the start of a wrapped line they go.
      {"  ab", 100, {"  ab"}},
      {"abcdef   gh", 60, {"abcdef", "gh"}},
      {"", 100, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.lines) << c.text << " in " << c.width;
  EXPECT_EQ(Wrap("abcdefghij", 25, 2), (std::vector<std::string>{"ab", "cd"})) << "stops at the maximum";
  EXPECT_TRUE(Wrap(nullptr, 100).empty());
  // A line takes at most 191 bytes.
  const std::vector<std::string> long_line = Wrap(std::string(300, 'x').c_str(), 10000);
  ASSERT_EQ(long_line.size(), 2u);
  EXPECT_EQ(long_line[0].size(), 191u);
  EXPECT_EQ(long_line[1].size(), 109u);
}

TEST_F(cFontTest, WideLinesKeepRoomForTheirTerminator) {
  struct WideMode {
    WideMode() { select_text_mode(2); }
    ~WideMode() { select_text_mode(0); }
  } wideMode;
  cFont font(0);
  cFont::LineBuffer lines;
  const std::string text = wide(std::u16string(300, u'x'));
  ASSERT_EQ(font.WrapText(text.c_str(), 100000, 32, false, lines), 4);
  EXPECT_EQ(TextPtr(lines[0]).length(), 95);
  EXPECT_EQ(lines[0][190], 0);
  EXPECT_EQ(lines[0][191], 0);
  EXPECT_EQ(TextPtr(lines[3]).length(), 300 - 3 * 95);
}

TEST_F(cFontTest, Ellipsis) {
  struct Case {
    const char* text;
    int width;
    int lines;
    std::vector<std::string> expected;
    int16_t font = 0;  // 2: "..." is 36 wide
  } cases[] = {
      // Three words, room for two: the line ends at the break; "..." goes behind when it fits...
      {"aaa bbb cccccc", 110, 1, {"aaa bbb..."}},
      // ...and otherwise nothing of it shows.
      {"aaa bbb cccccc", 100, 1, {"aaa bbb"}, 2},
      // One long word: "..." replaces the last two characters that fitted...
      {"abcdefghijkl", 75, 1, {"abcde..."}},
      // ...unless it fits behind them.
      {"abcdefghijkl", 79, 1, {"abcdefg..."}},
      // Only the last allowed line gets it, and only when text remains.
      {"abcdefghijkl", 45, 2, {"abcd", "ef..."}},
      {"abc", 100, 1, {"abc"}},
      {"abc\n", 100, 1, {"abc"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Wrap(c.text, c.width, c.lines, true, c.font), c.expected) << c.text << " in " << c.width;
}

TEST_F(cFontTest, FitLengthCountsTheBytesThatFit) {
  cFont f(0);
  EXPECT_EQ(f.FitLength(35, "abcdef"), 3);
  EXPECT_EQ(f.FitLength(30, "abcdef"), 3);
  EXPECT_EQ(f.FitLength(5, "abcdef"), 0);
  EXPECT_EQ(f.FitLength(100, nullptr), 0);
}

TEST_F(cFontTest, BoxLayout) {
  struct Case {
    uint32_t flags;
    int16_t boxHeight;
    const char* text;
    std::vector<Queued> expected;
  } cases[] = {
      {0, 100, "ab cd", {{"ab cd", 100, 0}}},
      {kJustifyCenter, 100, "ab", {{"ab", 100 + 50 - 10, 0}}},
      {kJustifyRight, 100, "ab", {{"ab", 100 + 99 - 20, 0}}},
      {kJustifyCenter | kJustifyRight, 100, "ab", {{"ab", 140, 0}}},
      // Three lines of 12 in 100: centred from 50 - 18, bottom from 99 - 18.
      {kJustifyVCenter, 100, "a\nb\nc", {{"a", 100, 32}, {"b", 100, 44}, {"c", 100, 56}}},
      {kJustifyBottom, 100, "a\nb\nc", {{"a", 100, 81}, {"b", 100, 93}, {"c", 100, 105}}},
      {kJustifyVCenter | kJustifyBottom, 100, "a", {{"a", 100, 44}}},
      // Empty lines take their height but queue nothing.
      {0, 100, "a\n\nb", {{"a", 100, 0}, {"b", 100, 24}}},
      // A box lower than a line still allows one.
      {0, 10, "abcdefghijklmnopqrstuvwxyz", {{"abcdefghij", 100, 0}}},
      // Single line: no wrap; with ellipsis, cut to the box width.
      {kJustifySingleLine, 100, "abcdefghijklmnop", {{"abcdefghijklmnop", 100, 0}}},
      {kJustifySingleLine | kJustifyEllipsis, 100, "abcdefghijklmnop", {{"abcdefghij", 100, 0}}},
  };
  cFont f(1);
  for (const Case& c : cases) {
    f.DrawTextBox(100, 0, 100, c.boxHeight, c.text, c.flags, 255, -1, -1, -1);
    const std::vector<Queued> got = Queue();
    ASSERT_EQ(got.size(), c.expected.size()) << c.flags << " " << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.expected[i].text) << c.flags;
      EXPECT_EQ(got[i].x, c.expected[i].x) << c.flags << " " << got[i].text;
      EXPECT_EQ(got[i].y, c.expected[i].y) << c.flags << " " << got[i].text;
    }
    cFontSystem::GetInstance()->FlushText();
  }
  f.DrawTextBox(0, 0, 5, 100, "abc", kJustifySingleLine | kJustifyEllipsis, 255, -1, -1, -1);
  EXPECT_EQ(cFontSystem::GetInstance()->GetQueueCount(), 0) << "nothing fits";
  // A tall box allows 32 lines.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "a\n";
  f.DrawTextBox(0, 0, 100, 1000, many.c_str(), 0, 255, -1, -1, -1);
  EXPECT_EQ(cFontSystem::GetInstance()->GetQueueCount(), 32);
  cFontSystem::GetInstance()->FlushText();
  f.DrawTextBox(0, 0, 100, 1000, nullptr, 0, 255, -1, -1, -1);
  EXPECT_EQ(cFontSystem::GetInstance()->GetQueueCount(), 0);
}

TEST_F(cFontTest, PlainDrawsAndMeasures) {
  cFont f(1);
  f.DrawText(100, 10, "abcd", 255, -1, -1, -1);
  f.DrawTextCentred(100, 10, "abcd", 255, -1, -1, -1);
  f.DrawTextRight(100, 10, "abcd", 255, -1, -1, -1);
  f.DrawText(100, 10, nullptr, 255, -1, -1, -1);
  const std::vector<Queued> q = Queue();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].x, 100);
  EXPECT_EQ(q[1].x, 80);
  EXPECT_EQ(q[2].x, 60);
  int16_t rect[4];
  f.MeasureText("abc", rect);
  EXPECT_EQ(rect[2], 30);
  EXPECT_EQ(rect[3], 16);
  struct Case {
    const char* text;
    int16_t w, h;
  } cases[] = {{"", 1, 1}, {"abc", 30, 12}, {"abcdefghij", 50, 2 * 12 + 1}, {"abcdefghijklmnop", 50, 4 * 12 + 3}};
  for (const Case& c : cases) {
    f.MeasureWrappedText(c.text, 50, rect);
    EXPECT_EQ(rect[2], c.w) << c.text;
    EXPECT_EQ(rect[3], c.h) << c.text;
  }
}
