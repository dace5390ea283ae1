/*
 * Checks the movie player in three parts: how a picture is fitted to the screen, which window
 * messages skip a movie, and how movie files open, play and fail. The first two call static
 * functions and need no movie. The playing tests write a small clip into a scratch folder, open it
 * through the player and call Update until it reports the end, moving the clock by hand between
 * calls. Failures to open are read back from the startup log. The device, the log, the sound layer
 * and the clock are process-wide, so the fixture sets them up and takes them down in a fixed
 * order.
 */
#include "Game/FrontEnd/cMoviePlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/uti3d/SoundStream.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/cVorl.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/video/ClipWriter.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Window.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

TEST(MoviePlayerFit, ThePictureKeepsItsShapeCentredWithBandsOnTwoSides) {
  // The scale is the smaller of 1024/w and 768/h. For 1280x720 that is 0.8 rather than 1.07, so
  // the picture is 576 high and leaves (768 - 576) / 2 = 96 above it. For 480x480 it is 1.6, which
  // gives a width of 768 and 128 at the left. A size of 0x0 must give scale 1 at the origin
  // instead of a division by zero.
  const struct {
    int w, h;
    float scale, x, y;
  } cases[] = {{640, 480, 1.6f, 0, 0}, {1280, 720, 0.8f, 0, 96}, {480, 480, 1.6f, 128, 0}, {0, 0, 1.0f, 0, 0}};
  for (const auto& c : cases) {
    float scale = 0, x = -1, y = -1;
    cMoviePlayer::Fit(1024, 768, c.w, c.h, &scale, &x, &y);
    EXPECT_FLOAT_EQ(scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(x, c.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(y, c.y) << c.w << "x" << c.h;
  }
}

TEST(MoviePlayerInput, AKeyOrLeftClickSkipsOnItsReleaseAndARightClickNever) {
  // The framework's one object, whose rendering flag the filter follows.
  ASSERT_NE(g_Vorl, nullptr);
  cVorl& vorl = *g_Vorl;
  // The object outlives this test, so the flag is put back at the end.
  const bool wasRendering = vorl.m_Rendering;
  ORVMain* app = ORVMain::GetInstance();
  // An ordinary press is swallowed without ending the movie, and its release ends it.
  // WM_SYSKEYDOWN and WM_LBUTTONDBLCLK end it at once. WM_TIMER and WM_ACTIVATE must still reach
  // the window.
  const struct {
    UINT message;
    bool consumed, skips;
  } cases[] = {
      {WM_KEYDOWN, true, false},     {WM_LBUTTONDOWN, true, false}, {WM_KEYUP, true, true},
      {WM_SYSKEYDOWN, true, true},   {WM_LBUTTONUP, true, true},    {WM_LBUTTONDBLCLK, true, true},
      {WM_RBUTTONDOWN, true, false}, {WM_RBUTTONUP, true, false},   {WM_MOUSEWHEEL, true, false},
      {WM_SETCURSOR, true, false},   {WM_TIMER, false, false},      {WM_ACTIVATE, false, false},
  };
  for (bool rendering : {true, false}) {
    vorl.m_Rendering = rendering;
    for (const auto& c : cases) {
      // Set again for each message, because a message that skips clears it and the next row would
      // then seem to skip too.
      app->m_moviePlaying = 1;
      // While nothing is rendered, no message is consumed and none skips, whatever its row says.
      EXPECT_EQ(cMoviePlayer::MovieInputFilter(nullptr, c.message, 0, 0), rendering && c.consumed) << c.message;
      EXPECT_EQ(app->m_moviePlaying == 0, rendering && c.skips) << std::hex << c.message;
    }
  }
  vorl.m_Rendering = wasRendering;
  ORVMain::DestroyInstance();
}

// A movie file in a scratch game folder, played on a null device with the sound layer's manual
// output, on a clock the test moves.
class cMoviePlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The log the tests read lies in the test's own user folder: in the shared one, any other
    // test program starting beside this one begins the file anew under it.
    temp_.SetHome();
    ASSERT_TRUE(folder_.Ok());
    win32::ClearPathCache();
    // Has to be set before FSOUND_Init, so that the sound layer starts with its manual output and
    // needs no sound card.
    setenv("QUELMARCH_SOUND", "manual", 1);
    ASSERT_TRUE(FSOUND_Init(44100, 16, 0));
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS pp = windowed_present(320, 240);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              D3D_OK);
    // The global only borrows the device; the reference belongs to the fixture, which clears the
    // global before releasing it.
    RenderDevice::device = device_;
    log_.reset(new cLogger("Startup.log", 0, 3, true));
    g_StartupLog = log_.get();
  }
  void TearDown() override {
    // The player and the sound stream go first, while the device and the sound layer they work
    // with still exist.
    cMoviePlayer::DestroyInstance();
    SoundStream::destroy_instance();
    win32::FreezeTimeGetTime(false);
    win32::SetTimeGetTimeOffset(0);
    // Cleared before the logger is destroyed, so the global never points at a dead object.
    g_StartupLog = nullptr;
    log_.reset();
    RenderDevice::device = nullptr;
    // TearDown also runs when an ASSERT has ended SetUp early, so either pointer may still be
    // null.
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    FSOUND_Close();
    unsetenv("QUELMARCH_SOUND");
    win32::ClearPathCache();
  }
  bool WriteIntro(int frames) {
    ClipSpec spec;
    spec.container = "asf";
    spec.video = AV_CODEC_ID_WMV2;
    spec.audio = AV_CODEC_ID_WMAV2;
    spec.frames = frames;
    // False means only that an encoder is missing, which lets the caller skip its test. A clip
    // that fails to be written is a test failure, and the result is still true.
    if (!clip_encoder_available(spec.video) || !clip_encoder_available(spec.audio)) return false;
    temp_.MakeFolders("MOVIE");
    std::string why;
    EXPECT_TRUE(write_clip(temp_.file("MOVIE/PYL Intro.wmv"), spec, &why)) << why;
    // The movie has just come into being, so an earlier lookup of its path must not be remembered.
    win32::ClearPathCache();
    return true;
  }
  std::string Log() {
    std::ifstream in(win32::ResolvePath(log_->GetPath()));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  TempFolder temp_;
  // Built from temp_, so it has to be declared after it: members are constructed in the order of
  // their declaration.
  CurrentFolder folder_{temp_.Path()};
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  std::unique_ptr<cLogger> log_;
};

TEST_F(cMoviePlayerTest, TheIntroPlaysToItsEndOnItsOwnClock) {
  if (!WriteIntro(5)) GTEST_SKIP() << "no WMV encoder";
  cMoviePlayer* player = cMoviePlayer::GetInstance();
  for (int index : {0, 2, -1}) {
    player->PlayIndex(index);
    EXPECT_FALSE(player->IsOpen()) << index;
    EXPECT_EQ(player->Update(), cMoviePlayer::NOTHING);
  }
  // The video's opening waits on the real clock for the sound to come up; only then is it held.
  player->PlayIndex(1);
  win32::FreezeTimeGetTime(true);
  ASSERT_TRUE(player->IsOpen());
  EXPECT_EQ(player->m_number, 1);
  EXPECT_EQ(player->GetFrameTexture(), nullptr) << "no picture before the first update";
  // A second request keeps the open movie.
  player->PlayIndex(1);
  EXPECT_TRUE(player->IsOpen());

  int pictures = 0, status = cMoviePlayer::PLAYING;
  // The limit of 100 steps, five seconds of the test's clock, keeps a movie that never ends from
  // hanging the test.
  for (int step = 0; step < 100 && status != cMoviePlayer::FINISHED && status != cMoviePlayer::FINISHED_NEW_FRAME;
       ++step) {
    status = player->Update();
    if (status == cMoviePlayer::NEW_FRAME) ++pictures;
    // The offset is a total and not an addition: the steps set 50, 100, 150 and so on, and with
    // the clock frozen nothing else moves it.
    win32::SetTimeGetTimeOffset(static_cast<DWORD>((step + 1) * 50));
  }
  // Three of the five frames are enough, since a last picture reported as FINISHED_NEW_FRAME is
  // not counted.
  EXPECT_GE(pictures, 3);
  EXPECT_TRUE(status == cMoviePlayer::FINISHED || status == cMoviePlayer::FINISHED_NEW_FRAME) << status;
  EXPECT_NE(player->GetFrameTexture(), nullptr);
  player->Stop();
  EXPECT_FALSE(player->IsOpen());
  EXPECT_EQ(player->Update(), cMoviePlayer::NOTHING);
}

TEST_F(cMoviePlayerTest, AMissingOrEmptyMovieIsSkippedWithALineNamingIt) {
  cMoviePlayer* player = cMoviePlayer::GetInstance();
  player->PlayIndex(1);
  EXPECT_FALSE(player->IsOpen());
  EXPECT_NE(Log().find("movie \"MOVIE\\PYL Intro.wmv\" not found"), std::string::npos) << Log();
  temp_.MakeFile("MOVIE/Empty.wmv", "");
  temp_.MakeFile("MOVIE/Junk.wmv", "not a movie at all");
  // The MOVIE folder did not exist when the first lookup was made, so what was remembered of it
  // has to go.
  win32::ClearPathCache();
  player->PlayFile("MOVIE\\Empty.wmv");
  EXPECT_FALSE(player->IsOpen());
  // The number is set even though the movie failed to open, so it does not show that one is
  // playing.
  EXPECT_EQ(player->m_number, cMoviePlayer::kFileMovie);
  player->PlayFile("MOVIE\\Junk.wmv");
  EXPECT_FALSE(player->IsOpen());
  EXPECT_EQ(player->Update(), cMoviePlayer::NOTHING) << "which its callers take as the end";
  EXPECT_NE(Log().find("\"MOVIE\\Empty.wmv\" is empty"), std::string::npos) << Log();
  EXPECT_NE(Log().find("\"MOVIE\\Junk.wmv\" could not be played"), std::string::npos) << Log();
}

#ifdef QM_GAME_DIR
// The demo game folder's movies, as the movie tool makes them, open and show pictures.
TEST_F(cMoviePlayerTest, TheDemoIntroAndLogoMoviesPlay) {
  CurrentFolder game(QM_GAME_DIR);
  ASSERT_TRUE(game.Ok());
  win32::ClearPathCache();
  for (const char* movie : {"MOVIE\\PYL Intro.wmv", "MOVIE\\Logo.wmv"}) {
    cMoviePlayer* player = cMoviePlayer::GetInstance();
    player->PlayFile(movie);
    ASSERT_TRUE(player->IsOpen()) << movie << "\n" << Log();
    EXPECT_EQ(player->m_video.width, 320) << movie;
    EXPECT_EQ(player->m_video.height, 240) << movie;
    EXPECT_TRUE(player->m_video.has_audio()) << movie;
    int status = cMoviePlayer::PLAYING;
    // The clock runs freely here, and a picture has to come within three updates.
    for (int step = 0; step < 3 && status != cMoviePlayer::NEW_FRAME; ++step) status = player->Update();
    EXPECT_EQ(status, cMoviePlayer::NEW_FRAME) << movie;
    // The movie is still open at this point, so the next one gets a new player.
    cMoviePlayer::DestroyInstance();
  }
  win32::ClearPathCache();
}
#endif

}  // namespace QM_FILE_LOCAL
