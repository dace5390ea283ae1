#include "Framework/Core/cVorl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ilib/CrashReporter.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "TempFolder.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Window.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

struct PointerHandler : cVorlInputHandler {
  int x = -9999, y = -9999;
  std::vector<int> keys;
  int16_t OnMouseMove(int16_t px, int16_t py) override {
    x = px;
    y = py;
    return 0;
  }
  int16_t OnKey(int16_t code) override {
    keys.push_back(code);
    return 0;
  }
};

// The game's current input handler, as the game hands it in through the framework's hook.
cVorlInputHandler* g_handler = nullptr;
cVorlInputHandler* CurrentHandler() { return g_handler; }
void SetHandler(cVorlInputHandler* handler) {
  g_handler = handler;
  g_VorlGameHooks.inputHandler = handler ? &CurrentHandler : nullptr;
}

// The game as the framework reaches it through its hooks: the cinematic players, the
// application object and the per-frame work.
struct GameDouble {
  bool cutScene = false, cutSceneTakes = false, clip = false, clipTakes = false, movie = false;
  int16_t quitAnswer = 1;
  int activations = 0, deactivations = 0, closes = 0, polls = 0, ticks = 0, starts = 0, stops = 0;

  static GameDouble& Get() {
    static GameDouble game;
    return game;
  }
  static GameDouble& Install() {
    Get() = GameDouble();
    VorlGameHooks& h = g_VorlGameHooks;
    h.cutScenePlaying = [] { return Get().cutScene; };
    h.cutSceneMessage = [](HWND, UINT, WPARAM, LPARAM) { return Get().cutSceneTakes; };
    h.mediaClipShown = [] { return Get().clip; };
    h.mediaClipMessage = [](HWND, UINT, WPARAM, LPARAM) { return Get().clipTakes; };
    h.moviePlaying = [] { return Get().movie; };
    h.movieMessage = [](HWND, UINT, WPARAM, LPARAM) { return true; };
    h.onActivate = [] { ++Get().activations; };
    h.onDeactivate = [] { ++Get().deactivations; };
    h.quit = [] {
      ++Get().closes;
      return Get().quitAnswer;
    };
    h.pollSession = [] { ++Get().polls; };
    h.tickMiniMap = [] { ++Get().ticks; };
    h.startCutScenes = h.startMediaClips = [] { ++Get().starts; };
    h.stopCutScene = h.stopMediaClips = [] { ++Get().stops; };
    return Get();
  }
};

bool g_forward = false;
LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_forward && g_Vorl) return g_Vorl->WindowProc(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<unsigned char> ReadFile(const std::string& name) {
  std::ifstream in(win32::ResolvePath(name.c_str()), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The framework opened on a borderless 800x600 window at the desktop's corner with a device
// of the null backend, as the engine would hand them over.
class cVorlTest : public ::testing::Test {
protected:
  static constexpr int kWidth = 800, kHeight = 600;

  void SetUp() override {
    home_.SetHome();
    win32::ClearPathCache();
    ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));

    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    d3d9null::adapter_profile().desktop.Width = static_cast<UINT>(desktop.right - desktop.left);
    d3d9null::adapter_profile().desktop.Height = static_cast<UINT>(desktop.bottom - desktop.top);

    WNDCLASSA wc{};
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = "VorlTestWindow";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "VorlTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    sys.window = window_;

    RenderDevice::d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(RenderDevice::d3d, nullptr);
    D3DPRESENT_PARAMETERS& pp = RenderDevice::present;
    pp = windowed_present(kWidth, kHeight);
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window_;
    ASSERT_EQ(RenderDevice::d3d->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                              &RenderDevice::device),
              D3D_OK);
    RenderDevice::windowed = true;
    set_display_mode(1);
    null_ = d3d9null::device_of(RenderDevice::device);

    g_Vorl->m_Closing = false;
    g_Vorl->m_Rendering = true;
    ASSERT_EQ(g_Vorl->Open(), 0);
    g_forward = true;
  }

  void TearDown() override {
    g_forward = false;
    SetHandler(nullptr);
    g_VorlGameHooks = VorlGameHooks();
    g_Vorl->m_RenderCallback = nullptr;
    g_Vorl->m_Rendering = true;  // other tests (sound plays) read it
    g_Vorl->Close();
    if (RenderDevice::device) RenderDevice::device->Release();
    if (RenderDevice::d3d) RenderDevice::d3d->Release();
    RenderDevice::device = nullptr;
    RenderDevice::d3d = nullptr;
    sys.window = nullptr;
    DestroyWindow(window_);
    InputState::DrainMessages();
    d3d9null::reset_adapter_profile();
    cDirectorySupport::DestroyInstance();
    cTextLibrary::DestroyInstance();
  }

  std::string UserFolder() const { return cDirectorySupport::GetInstance()->GetDirectory(0)->GetText(); }

  TempFolder home_;
  HWND window_ = nullptr;
  d3d9null::NullDevice* null_ = nullptr;
};

TEST_F(cVorlTest, OpenBorrowsTheEnginesWindowAndDeviceOnce) {
  EXPECT_TRUE(g_Vorl->m_Opened);
  EXPECT_EQ(g_Vorl->m_Window, window_);
  ASSERT_NE(g_Vorl->m_Display, nullptr);
  EXPECT_EQ(g_Vorl->m_Display->m_Device, RenderDevice::device);
  EXPECT_NE(g_VorlSprite, nullptr);
  EXPECT_TRUE(g_Vorl->m_Format32);
  EXPECT_TRUE(g_Vorl->m_Windowed);
  EXPECT_EQ(g_Vorl->m_Resolution, 1);
  EXPECT_EQ(g_ScreenWidth, 800);
  EXPECT_NE(RootWindow::Get(), nullptr);
  EXPECT_EQ(g_Vorl->Open(), 1);
  cVorlDisplay* display = g_Vorl->m_Display;
  EXPECT_EQ(g_Vorl->m_Display, display);
}

TEST_F(cVorlTest, PointerIsScaledToTheVirtualScreen) {
  PointerHandler handler;
  SetHandler(&handler);
  struct Case {
    int16_t resolution;
    int x, y;  // window pixels; negative ones come as a captured pointer outside the window
    int vx, vy;
  } cases[] = {
      {4, 1279, 1023, 1023, 767}, {2, 1023, 767, 1023, 767}, {0, 639, 479, 1022, 766}, {1, 400, 300, 512, 384},
      {5, 1599, 1199, 1023, 767}, {3, 640, 480, 512, 384},   {4, -10, -1, -8, 0},      {1, -800, 0, -1024, 0},
  };
  for (const Case& c : cases) {
    g_Vorl->SetDisplayMode(true, c.resolution, 0);
    g_Vorl->WindowProc(window_, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
    EXPECT_EQ(handler.x, c.vx) << c.resolution << ": " << c.x << "," << c.y;
    EXPECT_EQ(handler.y, c.vy) << c.resolution << ": " << c.x << "," << c.y;
  }
  g_Vorl->SetDisplayMode(true, 1, 0);
}

TEST_F(cVorlTest, KeysAndSystemCommandsThroughTheWindowProcedure) {
  PointerHandler handler;
  SetHandler(&handler);
  EXPECT_EQ(g_Vorl->WindowProc(window_, WM_KEYDOWN, VK_CONTROL, 0x001D0001), 0);
  g_Vorl->WindowProc(window_, WM_KEYDOWN, 'S', 0x001F0001);
  g_Vorl->WindowProc(window_, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC01D0001u));
  g_Vorl->WindowProc(window_, WM_SYSKEYDOWN, VK_MENU, 0x20380001);
  g_Vorl->WindowProc(window_, WM_SYSKEYDOWN, VK_F4, 0x003E0001);
  g_Vorl->WindowProc(window_, WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0380001u));
  // F10 is swallowed even though nothing wants it, so the system menu never opens.
  EXPECT_EQ(g_Vorl->WindowProc(window_, WM_SYSKEYDOWN, VK_F10, 0x00440001), 0);
  // The modifiers themselves arrive as keys too.
  EXPECT_EQ(handler.keys, (std::vector<int>{806, 483, 804, 703, 319}));
  EXPECT_TRUE(IsWindow(window_));

  EXPECT_EQ(g_Vorl->WindowProc(window_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(g_Vorl->WindowProc(window_, WM_SYSCOMMAND, SC_MONITORPOWER | 2, 0), 0);
  EXPECT_FALSE(IsIconic(window_)) << "the monitor-power command never reaches the engine";

  // Deactivation stops rendering and forgets held keys.
  g_Vorl->WindowProc(window_, WM_KEYDOWN, 'W', 0x00110001);
  g_Vorl->WindowProc(window_, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(g_Vorl->m_Rendering);
  EXPECT_FALSE(InputState::IsKeyDown('W'));
  g_Vorl->WindowProc(window_, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
  EXPECT_TRUE(g_Vorl->m_Rendering);
}

TEST_F(cVorlTest, AGamesWindowDestroyedAfterTheCloseLeavesTheNextGameRendering) {
  // A game ends by closing the framework; the engine then destroys its window, which loses its
  // activation on the way. Sound and drawing of a later game in the process wait on m_Rendering.
  SetActiveWindow(window_);
  ASSERT_EQ(GetActiveWindow(), window_);
  g_Vorl->Close();
  sys.window = nullptr;
  DestroyWindow(window_);
  window_ = nullptr;
  EXPECT_TRUE(g_Vorl->m_Rendering);
}

TEST_F(cVorlTest, TheGamesPlayersApplicationAndFrameWorkAreReachedThroughTheirHooks) {
  PointerHandler handler;
  SetHandler(&handler);
  GameDouble& game = GameDouble::Install();
  // Who sees a key first: a playing cut-scene, then a shown media clip, then a playing video,
  // before the framework's own routing.
  struct Case {
    bool cutScene, cutSceneTakes, clip, clipTakes, movie;
    bool routed;  // the game's input handler got the key
  } cases[] = {
      {true, true, false, false, false, false},   // the cut-scene takes it
      {true, false, false, false, false, true},   // playing, but lets it pass
      {false, true, false, false, false, true},   // not playing: not asked
      {false, false, true, true, false, false},   // the media clip takes it
      {true, false, true, false, false, true},    // both let it pass
      {false, false, false, false, true, false},  // the video's player alone sees it
  };
  for (const Case& c : cases) {
    game.cutScene = c.cutScene;
    game.cutSceneTakes = c.cutSceneTakes;
    game.clip = c.clip;
    game.clipTakes = c.clipTakes;
    game.movie = c.movie;
    handler.keys.clear();
    const LRESULT result = g_Vorl->WindowProc(window_, WM_KEYDOWN, VK_F5, 0x003F0001);
    g_Vorl->WindowProc(window_, WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC03F0001u));
    EXPECT_EQ(!handler.keys.empty(), c.routed) << c.cutScene << c.cutSceneTakes << c.clip << c.clipTakes << c.movie;
    if ((c.cutScene && c.cutSceneTakes) || (c.clip && c.clipTakes)) {
      EXPECT_EQ(result, 1);
    }
  }
  game.movie = false;

  // The game keeps the window open by answering 0; otherwise the close goes on to the engine.
  game.quitAnswer = 0;
  EXPECT_EQ(g_Vorl->WindowProc(window_, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_EQ(game.closes, 1);

  g_Vorl->WindowProc(window_, WM_ACTIVATE, WA_INACTIVE, 0);
  g_Vorl->WindowProc(window_, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);  // minimised: nothing
  EXPECT_EQ(game.activations, 0);
  g_Vorl->WindowProc(window_, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
  EXPECT_EQ(game.deactivations, 1);
  EXPECT_EQ(game.activations, 1);

  // A frame polls the session and ticks the mini-map; a frame nobody sees and a message step
  // only poll.
  g_Vorl->xMain();
  EXPECT_EQ(game.polls, 1);
  EXPECT_EQ(game.ticks, 1);
  g_Vorl->xMain(false);
  EXPECT_EQ(game.polls, 2);
  EXPECT_EQ(game.ticks, 1);
  g_Vorl->PumpMessages();
  EXPECT_EQ(game.polls, 3);
  EXPECT_EQ(game.ticks, 1);

  // Closing stops both players; opening starts them.
  g_Vorl->Close();
  EXPECT_EQ(game.stops, 2);
  ASSERT_EQ(g_Vorl->Open(), 0);
  EXPECT_EQ(game.starts, 2);
}

TEST_F(cVorlTest, PrintScreenTakesAScreenshotNumberedAfterTheExistingOnes) {
  for (int i = 1; i <= 5; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "Screen%03d.bmp", i);
    home_.MakeFile(win32::ResolvePath((UserFolder() + name).c_str()).substr(home_.Path().size() + 1));
  }
  g_Vorl->m_RenderCallback = [] { RenderDevice::device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0); };
  g_Vorl->xMain();  // the front buffer now shows the cleared frame

  // The print-screen key-up asks for it; the next frame writes it.
  EXPECT_EQ(g_Vorl->WindowProc(window_, WM_KEYUP, VK_SNAPSHOT, static_cast<LPARAM>(0xC1370001u)),
            DefWindowProcA(window_, WM_KEYUP, VK_SNAPSHOT, 0));
  EXPECT_TRUE(g_Vorl->m_Display->m_ScreenshotRequested);
  g_Vorl->xMain();
  EXPECT_FALSE(g_Vorl->m_Display->m_ScreenshotRequested);

  const std::vector<unsigned char> bmp = ReadFile(UserFolder() + "Screen006.bmp");
  ASSERT_EQ(bmp.size(), 54u + kWidth * kHeight * 3);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(le32(&bmp[2]), 54u + kWidth * kHeight * 3);
  EXPECT_EQ(le32(&bmp[10]), 54u);
  EXPECT_EQ(le32(&bmp[18]), static_cast<uint32_t>(kWidth));
  EXPECT_EQ(le32(&bmp[22]), static_cast<uint32_t>(kHeight));
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(le32(&bmp[38]), 4724u);
  // Blue, green, red.
  EXPECT_EQ(bmp[54], 0x99);
  EXPECT_EQ(bmp[55], 0x66);
  EXPECT_EQ(bmp[56], 0x33);
  EXPECT_TRUE(ReadFile(UserFolder() + "Screen007.bmp").empty());
}

TEST_F(cVorlTest, ScreenshotOfAWindowPartlyOffTheDesktopIsClipped) {
  g_Vorl->m_RenderCallback = [] { RenderDevice::device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0); };
  g_Vorl->xMain();
  SetWindowPos(window_, nullptr, -100, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::string name = UserFolder() + "Shot.bmp";
  g_Vorl->m_Display->SaveScreenshot(name.c_str());
  const std::vector<unsigned char> bmp = ReadFile(name);
  ASSERT_EQ(bmp.size(), 54u + kWidth * kHeight * 3);
  EXPECT_EQ(bmp[54] | bmp[55] | bmp[56], 0) << "left of the desktop is black";
  const size_t inside = 54 + 150 * 3;
  EXPECT_EQ(bmp[inside], 0x99);
  EXPECT_EQ(bmp[inside + 2], 0x33);
}

TEST_F(cVorlTest, LostDeviceIsResetByTheFrameworkAndDrawingResumes) {
  static d3d9null::NullDevice* device;
  static int frames;
  device = null_;
  frames = 0;
  // The device is lost in the middle of the first frame.
  g_Vorl->m_RenderCallback = [] {
    if (frames++ == 0) device->lose_device();
  };
  g_Vorl->xMain();
  EXPECT_EQ(null_->counters().presents, 0u);
  g_Vorl->xMain();  // still lost: the frame is skipped
  EXPECT_EQ(frames, 1);
  null_->allow_reset();
  g_Vorl->xMain();
  EXPECT_EQ(null_->counters().resets, 1u);
  EXPECT_EQ(null_->cooperation(), d3d9null::Cooperation::Operational);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(null_->counters().presents, 1u);
  EXPECT_NE(g_VorlSprite, nullptr);
  g_Vorl->xMain();
  EXPECT_EQ(null_->counters().presents, 2u);
  EXPECT_FALSE(g_Vorl->m_Display->m_InRender);
}

TEST_F(cVorlTest, FrameDrawsWidgetsUnlessToldNotToAndPresentsUnlessDeferred) {
  struct Counting : cWindow {
    int draws = 0;
    int16_t Draw() override {
      ++draws;
      return 0;
    }
  };
  Counting* widget = new Counting;
  RootWindow::Get()->AddChild(widget);
  g_Vorl->xMain();
  EXPECT_EQ(widget->draws, 1);
  g_Vorl->m_Display->m_DrawWidgets = false;
  g_deferPresent = true;
  g_Vorl->xMain();
  g_deferPresent = false;
  EXPECT_EQ(widget->draws, 1);
  EXPECT_EQ(null_->counters().presents, 1u);

  // A frame nobody sees steps the screens and draws nothing: no widget, no scene.
  struct Stepping : cVorlMenu {
    Stepping() { m_Loaded = true; }
    int steps = 0, draws = 0;
    int16_t Update(uint32_t) override { return static_cast<int16_t>(++steps); }
    int16_t Draw(uint32_t) override { return static_cast<int16_t>(++draws); }
  } screen;
  screen.m_UpdateDraw = true;
  screen.Open(0, 0);
  g_Vorl->m_Display->m_DrawWidgets = true;
  g_Vorl->xMain(false);
  EXPECT_EQ(screen.steps, 1);
  EXPECT_EQ(screen.draws, 0);
  EXPECT_EQ(widget->draws, 1);
  EXPECT_EQ(null_->counters().scenes, 2u);
  g_Vorl->xMain();
  EXPECT_EQ(screen.steps, 2);
  EXPECT_EQ(screen.draws, 1);
  screen.Close();
  // No rendering while inactive.
  g_Vorl->m_Rendering = false;
  g_Vorl->xMain();
  EXPECT_EQ(null_->counters().scenes, 3u);
}

TEST_F(cVorlTest, TextureBudgetCountsKilobytesInUse) {
  cVorlDisplay* display = g_Vorl->m_Display;
  EXPECT_EQ(display->GetTextureBudget(), 64000);
  EXPECT_EQ(display->ReserveTextureMemory(1000), 1000);
  EXPECT_EQ(display->ReserveTextureMemory(-400), 600);
  // Nothing to evict: the amount goes over the budget rather than failing.
  display->SetTextureBudget(500);
  EXPECT_EQ(display->ReserveTextureMemory(0), 600);
}

TEST_F(cVorlTest, ResolutionsTheAdapterLists) {
  for (int16_t i = 0; i <= 5; ++i) EXPECT_TRUE(g_Vorl->IsResolutionSupported(i)) << i;
  // An adapter without 1600x1200 in X8R8G8B8.
  std::vector<D3DDISPLAYMODE>& modes = d3d9null::adapter_profile().modes;
  for (size_t i = modes.size(); i-- > 0;)
    if (modes[i].Width == 1600 && modes[i].Height == 1200) modes.erase(modes.begin() + static_cast<long>(i));
  IDirect3D9* smaller = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3D9* own = g_Vorl->m_Display->m_Direct3D;
  g_Vorl->m_Display->m_Direct3D = smaller;
  EXPECT_FALSE(g_Vorl->IsResolutionSupported(5));
  EXPECT_TRUE(g_Vorl->IsResolutionSupported(4));
  EXPECT_TRUE(g_Vorl->IsResolutionSupported(9)) << "outside the table: 640x480";
  g_Vorl->m_Display->m_Direct3D = own;
  smaller->Release();
}

TEST_F(cVorlTest, CrashFilterWritesTheReportAndLogsWhere) {
  // The game hands its start-up log in; here the test stands in for it.
  cLogger startup("Startup.log", cLogger::FLAG_TITLE_FOLDER, 3, true);
  g_StartupLog = &startup;
  EXPECT_EQ(cVorl::CrashDumpFilter(nullptr), 1);
  const std::string name = UserFolder() + "Quelmarch-0-90-0000-US.dmp";
  EXPECT_FALSE(ReadFile(name).empty());
  std::ifstream log(win32::ResolvePath(StartupLog()->GetPath()));
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("CRASH: Saved dump file to '" + name + "'"), std::string::npos) << text;
  g_StartupLog = nullptr;
}

TEST_F(cVorlTest, CrashFilterWithoutAStartupLogStillWritesTheReport) {
  ASSERT_EQ(StartupLog(), nullptr);
  EXPECT_EQ(cVorl::CrashDumpFilter(nullptr), 1);
}

TEST(cVorlClosedTest, ResolutionAnswersTrueBeforeTheDisplayExists) {
  ASSERT_EQ(g_Vorl->m_Display, nullptr);
  EXPECT_TRUE(g_Vorl->IsResolutionSupported(5));
  EXPECT_TRUE(g_Vorl->IsResolutionSupported(42));
}

}  // namespace QM_FILE_LOCAL
