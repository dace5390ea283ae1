/*
 * Checks the scrolling credits screen: how its XML becomes a linked list of lines, how Draw moves
 * them upward with the frame time, and when the screen closes. Each test writes a credits file
 * into the scratch game folder before opening the menu, because the lines are read on opening and
 * freed on closing. Tests then pass frame times to Draw or set m_ScrollOffset themselves, and read
 * the visible lines through ShownLines.
 */
#include "Game/FrontEnd/OptionsFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/Game/BuiltGameFolder.h"

namespace QM_FILE_LOCAL {

class CreditsMenuTest : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // Language 0 reads from the English folder, which is where WriteCredits puts its file.
    cTextLibrary::GetInstance()->SetLanguage(0);
  }
  // The credits file of the current language in the scratch game folder.
  void WriteCredits(const std::string& xml) { WriteEnglishFile("Credits.xml", xml); }
  static cCreditsMenu* OpenCredits() {
    cCreditsMenu* credits = cCreditsMenu::GetInstance();
    credits->Open(-1, -1);
    return credits;
  }
  static std::vector<CreditsShownLine> Shown(const cCreditsMenu* credits) {
    std::vector<CreditsShownLine> out(64);
    // ShownLines fills at most 64 entries and returns how many it used, and the vector is cut to
    // that count.
    out.resize(static_cast<size_t>(credits->ShownLines(out.data(), 64)));
    return out;
  }
};

TEST_F(CreditsMenuTest, LinesKeepTheirOrderTypeTextAndColour) {
  WriteCredits(
      "<Credits>"
      "<Line type=\"big\" color=\"yellow\">Quelmarch</Line>"
      "<Any type=\"blank\">ignored</Any>"
      "<Line type=\"heading\" color=\"cyan\">Team</Line>"
      "<Line color=\"mauve\">unknown colour</Line>"
      "<Line red=\"10\">red alone</Line>"
      "<Line red=\"300\" blue=\"-1\" color=\"black\">colour first</Line>"
      "<Line type=\"other\"/>"
      "</Credits>");
  cCreditsMenu* credits = OpenCredits();
  const struct {
    const char* text;
    // Type is 2 for big, 1 for heading and 0 for the rest. Channels not given stay at 255, so
    // red="10" alone yields 10, 255, 255, and a known colour name wins over the separate numbers.
    uint8_t type, red, green, blue;
  } expected[] = {{"Quelmarch", 2, 255, 255, 0},  {" ", 0, 255, 255, 255},
                  {"Team", 1, 0, 255, 255},       {"unknown colour", 0, 255, 255, 255},
                  {"red alone", 0, 10, 255, 255}, {"colour first", 0, 0, 0, 0},
                  {"", 0, 255, 255, 255}};
  ASSERT_EQ(credits->m_LineCount, 7);
  const CreditsLine* line = credits->m_Lines;
  for (const auto& e : expected) {
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->text.GetText(), e.text);
    EXPECT_EQ(line->type, e.type) << e.text;
    EXPECT_EQ(line->red, e.red) << e.text;
    EXPECT_EQ(line->green, e.green) << e.text;
    EXPECT_EQ(line->blue, e.blue) << e.text;
    line = line->next;
  }
  EXPECT_EQ(line, nullptr);
}

TEST_F(CreditsMenuTest, TheTextRisesOnePixelPer30MsAndFadesInAtTheBottom) {
  WriteCredits(
      "<Credits><Line>first</Line><Line type=\"heading\">second</Line><Line type=\"big\">third</Line>"
      "<Line>fourth</Line></Credits>");
  cCreditsMenu* credits = OpenCredits();
  std::vector<CreditsShownLine> shown = Shown(credits);
  ASSERT_EQ(shown.size(), 1u) << "only the first line is inside the band";
  EXPECT_EQ(shown[0].y, 550);
  EXPECT_EQ(shown[0].alpha, 0) << "it starts fully transparent";

  // Frame times and the offset after each frame.
  const struct {
    uint32_t time;
    int32_t offset;
  } frames[] = {{1000, 549}, {1030, 549}, {1060, 549}, {1061, 548}, {1091, 547}, {1100, 547}, {1121, 546}};
  // The offset starts at 550 and the first frame already moves it. Later, 1091 and 1121 each come
  // 30 ms after the last step and move one pixel, while 1100 comes only 9 ms after it and moves
  // nothing.
  for (const auto& f : frames) {
    credits->Draw(f.time);
    EXPECT_EQ(credits->m_ScrollOffset, f.offset) << f.time;
  }

  credits->m_ScrollOffset = 534;
  shown = Shown(credits);
  EXPECT_EQ(shown[0].alpha, 255) << "full opacity 16 pixels higher";
  credits->m_ScrollOffset = 535;
  // Opacity grows by 16 for each pixel risen from 550: 15 pixels give 240, and 16 would give 256,
  // which is held at 255.
  EXPECT_EQ(Shown(credits)[0].alpha, 240);

  // Line spacing: 16 pixels, plus 10 after a heading and 15 after a big line.
  credits->m_ScrollOffset = 200;
  shown = Shown(credits);
  ASSERT_EQ(shown.size(), 4u);
  // The offset is the first line's y. The second is at 200 + 16 = 216, the third at 216 + 16 + 10
  // = 242 and the fourth at 242 + 16 + 15 = 273.
  const int32_t ys[] = {200, 216, 242, 273};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(shown[i].y, ys[i]) << i;
  EXPECT_EQ(shown[0].alpha, 255);
  EXPECT_TRUE(credits->m_Open);
}

TEST_F(CreditsMenuTest, TheScreenClosesOnceTheLastLineHasLeftTheBand) {
  WriteCredits("<Credits><Line>one</Line><Line>two</Line></Credits>");
  cCreditsMenu* credits = OpenCredits();
  credits->m_ScrollOffset = 150 - 16;  // the last line at the top edge
  // This frame moves the offset to 133 and the last line to 149, just above the band's edge at
  // 150. The screen closes only on the next frame.
  credits->Draw(5000);
  EXPECT_TRUE(credits->m_Open);
  EXPECT_EQ(Shown(credits).size(), 0u) << "one more step takes it out";
  credits->Draw(5100);
  EXPECT_FALSE(credits->m_Open);
  EXPECT_EQ(credits->m_Lines, nullptr) << "closing frees the lines";

  // The button ends them at once; other codes do not.
  OpenCredits();
  credits->OnClick(5, 0, 0);
  EXPECT_TRUE(credits->m_Open);
  credits->OnClick(0, 0, 0);
  EXPECT_FALSE(credits->m_Open);
}

TEST_F(CreditsMenuTest, TheDemoCreditsNameTheTeam) {
  const std::string demo = BuiltGameFile("English/Credits.xml");
  std::ifstream in(demo);
  ASSERT_TRUE(in.good()) << demo;
  WriteCredits(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  cCreditsMenu* credits = OpenCredits();
  bool named = false;
  // Only one line has to match, so the credits can be reordered or extended without breaking the
  // test.
  for (const CreditsLine* line = credits->m_Lines; line; line = line->next)
    named = named || std::string(line->text.GetText()) == "the Quelmarch team";
  EXPECT_TRUE(named);
  EXPECT_GT(credits->m_LineCount, 10);
}

TEST_F(CreditsMenuTest, AMissingOrEmptyFileClosesOnTheFirstFrame) {
  // The null pointer stands for no file and must come first, because each later pass leaves its
  // file in the folder.
  for (const char* xml : {static_cast<const char*>(nullptr), "<Credits/>", "<Other><Line>x</Line></Other>", "<Cred"}) {
    if (xml) WriteCredits(xml);
    cCreditsMenu* credits = OpenCredits();
    EXPECT_EQ(credits->m_LineCount, 0) << (xml ? xml : "no file");
    credits->Draw(100);
    EXPECT_FALSE(credits->m_Open) << (xml ? xml : "no file");
  }
}

}  // namespace QM_FILE_LOCAL
