// The loading screen: the tip of the day from the current language's file, the bar's filled
// width, and the shared dice left untouched by the screen's own random picks.
#include "Game/FrontEnd/FrontEndFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <set>

#include "Framework/Services/cDice.h"
#include "Game/FrontEnd/cProgressScreen.h"

namespace QM_FILE_LOCAL {

class ProgressScreenTest : public FrontEndTest {
protected:
  // Language 0 makes the screen read its tips from the English folder, which is where these tests
  // write them.
  void SetUp() override {
    FrontEndTest::SetUp();
    cTextLibrary::GetInstance()->SetLanguage(0);
  }
  void WriteTips(const std::string& xml) { WriteEnglishFile("TipOfTheDay.xml", xml); }
  // Reads the message while the screen is open and then closes it, so each call is a full opening
  // with a new pick of tip and picture.
  std::string OpenedMessage() {
    cProgressScreen* screen = cProgressScreen::GetInstance();
    screen->Open(100);
    EXPECT_TRUE(screen->m_Open);
    const std::string message = TextOfWidget(screen, "str_message");
    screen->Close();
    return message;
  }
};

TEST_F(ProgressScreenTest, TheMessageIsTheTipTheFileGives) {
  cTextLibrary::GetInstance()->SetText("[TIP_ONE]", "text of the tip");
  // A message holds at most 1023 bytes, so 2000 letters come out as 1023. In the second string the
  // two-byte character fills bytes 1023 and 1024; a cut after 1023 would leave half of it, so the
  // message ends after the 1022 letters. Its bytes stand in a literal of their own because c is a
  // hex digit and would be read into the escape.
  const std::string longTip(2000, 'a');
  // A two-byte character standing across the cut goes whole.
  const std::string cutInside = std::string(1022, 'b') + "\xC3\xA9" + "cc";
  const struct {
    const char* what;
    std::string xml;  // empty: no file
    std::string message;
  } cases[] = {
      {"no tip file", "", ""},
      {"one plain tip", "<Tips><Tip>Guard the stone.</Tip></Tips>", "Guard the stone."},
      {"a tag", "<Tips><Tip>[TIP_ONE]</Tip></Tips>", "text of the tip"},
      {"other children: the first one's text", "<Tips><Hint>first</Hint><Hint>second</Hint></Tips>", "first"},
      {"a tip without text", "<Tips><Tip/></Tips>", ""},
      {"another root", "<Hints><Tip>never</Tip></Hints>", ""},
      {"a long tip", "<Tips><Tip>" + longTip + "</Tip></Tips>", std::string(1023, 'a')},
      {"a character across the cut", "<Tips><Tip>" + cutInside + "</Tip></Tips>", std::string(1022, 'b')},
  };
  for (const auto& c : cases) {
    ::unlink((home_ + "/English/TipOfTheDay.xml").c_str());
    // The file was removed without the cache knowing, so a path remembered from the row before
    // must be dropped ahead of the next lookup.
    win32::ClearPathCache();
    if (!c.xml.empty()) WriteTips(c.xml);
    // Several openings: a single tip is always the one shown.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(OpenedMessage(), c.message) << c.what;
  }
}

// With an even pick among three tips, the chance that 60 openings miss a given one is (2/3)^60,
// about 3 in 100 billion, so bad luck hardly explains a failure.
TEST_F(ProgressScreenTest, EveryTipIsReachedAndThePictureIsOneOfFive) {
  WriteTips("<Tips><Tip>one</Tip><Tip>two</Tip><Tip>three</Tip></Tips>");
  std::set<std::string> seen, pictures;
  for (int i = 0; i < 60; ++i) {
    seen.insert(OpenedMessage());
    pictures.insert(cProgressScreen::GetInstance()->PictureFile());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"}));
  const std::set<std::string> five = {"Assets\\VQR\\LoadImage00.tga", "Assets\\VQR\\LoadImage01.tga",
                                      "Assets\\VQR\\LoadImage02.tga", "Assets\\VQR\\LoadImage03.tga",
                                      "Assets\\VQR\\LoadImage04.tga"};
  for (const std::string& p : pictures) EXPECT_EQ(five.count(p), 1u) << p;
  EXPECT_GT(pictures.size(), 1u);
}

// The width is 300 times current over the maximum, so 1 of 100 gives 3. Values outside the range
// are held: 150 fills the whole bar and -5 none of it. A maximum of 0 or below has no proportion
// to compute and gives 0.
TEST_F(ProgressScreenTest, TheBarFillsInProportionHeldToItsEnds) {
  cProgressScreen* screen = cProgressScreen::GetInstance();
  screen->Open(100);
  const struct { int32_t current, filled; } cases[] = {{1, 3}, {0, 0}, {50, 150}, {100, 300}, {150, 300}, {-5, 0}};
  for (const auto& c : cases) {
    screen->SetProgress(c.current);
    EXPECT_EQ(screen->FilledWidth(300), c.filled) << c.current;
  }
  screen->Open(0);
  screen->SetProgress(10);
  EXPECT_EQ(screen->FilledWidth(300), 0) << "a maximum of 0 draws nothing";
  screen->Open(-4);
  EXPECT_EQ(screen->FilledWidth(300), 0);
}

TEST_F(ProgressScreenTest, StepTextsShowAndClicksAreIgnored) {
  cTextLibrary::GetInstance()->SetText("[PARTICLES_SETUP]", "Particles");
  cProgressScreen* screen = cProgressScreen::GetInstance();
  screen->Open(100);
  screen->SetText("[PARTICLES_SETUP]");
  EXPECT_EQ(TextOfWidget(screen, "str_valuetext"), "Particles");
  screen->OnClick(0, 10, 10);
  EXPECT_TRUE(screen->m_Open);
  cWindow* campaign = screen->FindWidget("icon_campaigninfo_txt");
  ASSERT_NE(campaign, nullptr);
  screen->Show();
  EXPECT_FALSE(campaign->m_Visible);
}

// The same seed has to give the same eight numbers with and without an opening in between. Had the
// screen drawn even one from the shared dice, the second list would start one number later. Two
// tips are written so that there is a choice to make.
TEST_F(ProgressScreenTest, OpeningLeavesTheSharedDiceAsTheyWere) {
  WriteTips("<Tips><Tip>one</Tip><Tip>two</Tip></Tips>");
  cDice* dice = cDice::GetInstance();
  const auto draw = [dice] {
    std::vector<uint32_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(dice->Next16());
    return out;
  };
  dice->Seed(1234);
  const std::vector<uint32_t> without = draw();
  dice->Seed(1234);
  OpenedMessage();
  EXPECT_EQ(draw(), without);
}

}  // namespace QM_FILE_LOCAL
