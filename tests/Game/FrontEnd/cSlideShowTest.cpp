/*
 * Checks on a hand-moved clock which moment a slide show stands at, where its displays are placed
 * and what a bad file loads as. Load fills the show's lists from the XML, Start and Advance turn
 * the clock into elapsed time, and Place computes a display's rectangle and alpha for a given
 * moment. Another test covers the intro scene's shared show. The last, built only when a game
 * folder is defined, follows the demo's shows and cut scene to their files.
 */
#include "Game/FrontEnd/cSlideShow.h"

#include <gtest/gtest.h>

#include <string>

#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/cCutScene.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/HeldClockFixture.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// A show in a scratch folder, on a clock the test moves.
class cSlideShowTest : public HeldClockTest {
protected:
  // The intro scene and the object scene are shared between tests, so they are switched off and
  // destroyed here, ahead of the base class's own cleanup.
  void TearDown() override {
    cIntroSceneManager::SetEnabled(false);
    cObjectScene::DestroyInstance();
    HeldClockTest::TearDown();
  }
  // Each call loads into the same show_ member, so a reference returned earlier then shows the new
  // content.
  cSlideShow& Show(const std::string& xml, const char* name = "Show.xml") {
    MakeFile(name, xml);
    show_.SetFileName(name);
    show_.Load();
    return show_;
  }

  cSlideShow show_;
};

// With a length of 10000, a looping show at 25000 stands at 5000. At 20000 it stands at 10000, not
// 0: an exact multiple counts as the end of a round. Without the loop the time runs on past the
// length.
TEST_F(cSlideShowTest, ALoopingShowTakesTheRemainderOfItsLength) {
  const struct {
    const char* loop;
    DWORD at;
    int32_t shown;
  } cases[] = {{"on", 25000, 5000}, {"on", 20000, 10000}, {"on", 9000, 9000}, {"off", 25000, 25000}};
  for (const auto& c : cases) {
    Clock(0);
    cSlideShow& show = Show(std::string("<SlideShow loop=\"") + c.loop + "\" duration=\"10000\"/>");
    show.Start();
    Clock(c.at);
    show.Advance();
    EXPECT_EQ(show.m_elapsed, c.shown) << c.loop << " " << c.at;
  }
  // A stopped show keeps its moment.
  show_.Stop();
  Clock(40000);
  show_.Advance();
  EXPECT_EQ(show_.m_elapsed, 25000);
  Clock(41000);
  show_.Advance();
  EXPECT_EQ(show_.m_elapsed, 25000) << "the clock's move while stopped is not counted later";
}

TEST_F(cSlideShowTest, ADisplayShowsForItsDurationMovedScaledAboutItsCentreAndFaded) {
  // Key times count from the display's own start, and the show's x and y are added to each
  // position. The second display takes its missing height from the image; the third names an image
  // that is not defined.
  cSlideShow& show = Show(
      "<SlideShow x=\"100\" y=\"50\" duration=\"5000\">"
      "<Bitmap id=\"1\" file=\"pic.png\"/><Image id=\"7\" bitmap=\"1\" x=\"0\" y=\"0\" width=\"200\" height=\"100\"/>"
      "<Clear x=\"0\" y=\"700\" width=\"1024\" height=\"68\"/><Other/>"
      "<Display image=\"7\" start=\"1000\" duration=\"2000\">"
      "<Key parameter=\"scale\" time=\"1000\" value=\"0.5\"/><Key parameter=\"alpha\" time=\"1000\" value=\"0\"/>"
      "<Key parameter=\"x\" time=\"1000\" value=\"40\"/><Key parameter=\"spin\" time=\"500\" value=\"9\"/></Display>"
      "<Display image=\"7\" start=\"0\" duration=\"100\" width=\"50\"/>"
      "<Display image=\"8\" start=\"0\" duration=\"100\"/></SlideShow>");
  ASSERT_EQ(show.m_displays.size(), 3u);
  ASSERT_EQ(show.m_clears.size(), 1u);
  EXPECT_EQ(show.m_clears[0].y, 700);
  const cSlideShow::Display& d = show.m_displays[0];
  EXPECT_EQ(d.width, 200);

  cSlideShow::Placement p;
  // The span includes its start and excludes its end: shown at 1000 and 2999, gone at 3000.
  EXPECT_FALSE(show.Place(d, 999, &p));
  EXPECT_FALSE(show.Place(d, 3000, &p));
  // At 1500 the display is half way to its keys, so the scale is 0.75 and x is 20. The width falls
  // from 200 to 150, and half the lost 50 moves the left edge in: 100 + 20 + 25 = 145. The height
  // loses 25, so the top moves down by 12.5.
  const struct {
    int32_t t;
    float left, top, width, alpha;
  } frames[] = {
      {1000, 100, 50, 200, 255},                    // the default keys: in place, whole, opaque
      {1500, 100 + 20 + 25, 50 + 12.5f, 150, 127},  // half way to the keys at 1000
      {2000, 100 + 40 + 50, 50 + 25, 100, 0},       // halved about the centre, moved 40
      {2999, 100 + 40 + 50, 50 + 25, 100, 0},       // held to the end
  };
  for (const auto& f : frames) {
    ASSERT_TRUE(show.Place(d, f.t, &p)) << f.t;
    EXPECT_FLOAT_EQ(p.left, f.left) << f.t;
    EXPECT_FLOAT_EQ(p.top, f.top) << f.t;
    EXPECT_FLOAT_EQ(p.width, f.width) << f.t;
    EXPECT_FLOAT_EQ(p.height, f.width / 2) << f.t;
    // Half of 255 is 127.5, so a tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(p.alpha, f.alpha, 1) << f.t;
    EXPECT_FLOAT_EQ(p.angle, 0) << "an unknown parameter is ignored";
  }
  EXPECT_EQ(show.m_displays[1].width, 50) << "the display's own size wins";
  EXPECT_EQ(show.m_displays[1].height, 100);
  EXPECT_EQ(show.FindImage(8), nullptr);
  EXPECT_EQ(show.m_displays[2].width, 0) << "an undefined image has no size";
}

// An empty file, a cut-off tag, a foreign root and a missing file each count as loaded with no
// displays, so Start and Draw have to cope with empty lists.
TEST_F(cSlideShowTest, AnUnreadableFileGivesAnEmptyLoadedShow) {
  for (const char* text : {"", "<SlideShow", "<Other><Display image=\"1\"/></Other>"}) {
    cSlideShow& show = Show(text);
    EXPECT_TRUE(show.m_loaded);
    EXPECT_TRUE(show.m_displays.empty() && show.m_images.empty()) << text;
    show.Start();
    show.Draw();
  }
  show_.SetFileName("Missing.xml");
  EXPECT_TRUE(show_.Load());
  EXPECT_TRUE(show_.m_displays.empty());
}

TEST_F(cSlideShowTest, TheIntroSceneKeepsARunningShowOfTheSameNameInAnyCase) {
  MakeFile("Video/Campaign.xml", "<SlideShow duration=\"1000\" loop=\"on\"><Image id=\"1\"/></SlideShow>");
  MakeFile("Video/Other.xml", "<SlideShow/>");
  cIntroSceneManager::SetEnabled(true);
  cIntroSceneManager::Play("Video\\Campaign.xml");
  cSlideShow* running = cIntroSceneManager::GetSlideShow();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(running->m_images.size(), 1u);
  Clock(400);
  cIntroSceneManager::DrawFrame();
  EXPECT_EQ(running->m_elapsed, 400);
  cIntroSceneManager::Play("video\\campaign.xml");
  EXPECT_EQ(cIntroSceneManager::GetSlideShow(), running) << "the same show goes on";
  EXPECT_EQ(running->m_elapsed, 400);
  cIntroSceneManager::Play("Video\\Other.xml");
  // Only null is ruled out here, since a new show may get the address of the old one; the empty
  // image list tells them apart.
  EXPECT_NE(cIntroSceneManager::GetSlideShow(), nullptr);
  EXPECT_TRUE(cIntroSceneManager::GetSlideShow()->m_images.empty());
  cIntroSceneManager::Stop();
  EXPECT_EQ(cIntroSceneManager::GetSlideShow(), nullptr);
}

}  // namespace QM_FILE_LOCAL

#ifdef QM_GAME_DIR
namespace QM_FILE_LOCAL {

// The demo game folder's slide shows and cut scene, as the build assembles them: every picture,
// the voice and the subtitles are there.
TEST(DemoCinematics, TheShowsFindTheirPicturesAndTheCutSceneItsVoiceAndTexts) {
  CurrentFolder game(QM_GAME_DIR);
  ASSERT_TRUE(game.Ok());
  // The current folder has changed, so relative paths remembered from before could give wrong
  // answers.
  win32::ClearPathCache();
  for (const char* name : {"Video\\Campaign.xml", "Video\\Prologue.xml"}) {
    cSlideShow show;
    show.SetFileName(name);
    show.Load();
    EXPECT_FALSE(show.m_displays.empty()) << name;
    for (const cSlideShow::Bitmap& b : show.m_bitmaps) EXPECT_TRUE(win32::PathExists(b.file.c_str())) << b.file;
    // A display names an image and the image names a bitmap; both links must hold for a picture to
    // appear.
    for (const cSlideShow::Display& d : show.m_displays) {
      const cSlideShow::Image* image = show.FindImage(d.image);
      ASSERT_NE(image, nullptr) << name;
      EXPECT_NE(show.FindBitmap(image->bitmap), nullptr) << name;
    }
  }
  cTextLibrary* text = cTextLibrary::GetInstance();
  text->SetLanguage(0);
  // The texts are loaded before the cut scene, whose lines are checked below for tags that found
  // no text.
  ASSERT_TRUE(text->LoadFile(cString("VQRText.xml")));
  cCutScene* cut = cCutScene::GetInstance();
  ASSERT_TRUE(cut->Load("CutScenes\\Prologue.xml"));
  EXPECT_EQ(cut->m_textCount, 3);
  for (int i = 0; i < cut->m_textCount; ++i) EXPECT_NE(cut->m_texts[i].text[0], '[') << "an unresolved tag";
  EXPECT_TRUE(win32::PathExists(cut->m_voicePath.c_str())) << cut->m_voicePath;
  EXPECT_TRUE(win32::PathExists(cut->m_file.c_str())) << cut->m_file;
  // This test has no fixture, so it clears the text library and the path cache itself.
  cTextLibrary::DestroyInstance();
  win32::ClearPathCache();
}

}  // namespace QM_FILE_LOCAL
#endif
