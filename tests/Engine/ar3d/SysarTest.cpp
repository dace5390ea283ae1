/*
 * Starts and shuts down the whole engine over a null device and a headless window system, and
 * checks what each stage creates, leaves behind or gives back. Most tests call InitEngine, look at
 * the window, the device and the global surfaces and view, then call DeInitAM3 themselves or leave
 * it to the fixture. Others stop the start early through a missing display mode or a device that
 * cannot be made, lose the device, or send window messages. The globals outlive each test, so
 * hooks and counters are cleared before use. The last two tests cover the pixel tiling functions,
 * which need no engine.
 */
#include "SysFixture.h"

#include "Engine/ar3d/HdrBloom.h"

#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ilib/EngineReady.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Platform/win32/Win32Input.h"
#include "TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace QM_FILE_LOCAL {

// What a shut-down gives back, as the layers above and the device see it: the window gone,
// the device and every surface, buffer and palette on it released, nothing left to draw on.
// The caller holds one extra reference on `device`, which this gives back.
void expect_torn_down(IDirect3DDevice9* device) {
  EXPECT_EQ(sys.window, nullptr);
  EXPECT_EQ(sys.initialised, 0);
  EXPECT_EQ(RenderDevice::device, nullptr);
  EXPECT_EQ(RenderDevice::state, RENDER_DEVICE_NONE);
  EXPECT_EQ(back_buffer_surface.surface, nullptr);
  EXPECT_EQ(depth_surface.surface, nullptr);
  EXPECT_FALSE(DisplayFormat::is_ready());
  EXPECT_FALSE(main_view.can_render());
  EXPECT_EQ(engine_ready.value, 0);
  // Release returns the references left, and each resource still alive would hold one. This must
  // stay last: after a count of zero the pointer may no longer be used.
  EXPECT_EQ(device->Release(), 0u) << "every surface, buffer and palette of the device was given back";
}

// The game's start-up log as the engine writes to it through its hook.
std::vector<std::string>& log_lines() {
  // The hook is a plain function pointer and cannot carry a test's own list, so the lines live
  // here. They persist between tests, so clear them before a start.
  static std::vector<std::string> lines;
  return lines;
}
void record_log_line(const char* text) { log_lines().push_back(text); }

using SysTest = SysFixture;

TEST_F(SysTest, TheWindowIsTitledQuelmarchAtTheSizeOfTheCurrentDisplayMode) {
  struct Case {
    int16_t resolution;
    int width, height;
  } cases[] = {{0, 640, 480}, {2, 1024, 768}, {5, 1600, 1200}};
  for (const Case& c : cases) {
    // The number picks a display mode: 0 is 640 x 480, 2 is 1024 x 768. A number without a mode,
    // such as 9 in later tests, makes the start fail.
    FrameworkDouble::get().resolution = c.resolution;
    ASSERT_TRUE(InitEngine(nullptr)) << c.resolution;
    ASSERT_NE(sys.window, nullptr);
    char title[64] = {};
    GetWindowTextA(sys.window, title, sizeof title);
    EXPECT_STREQ(title, "Quelmarch");
    RECT client{};
    // The client area is compared, not the window's outer rectangle, which also counts borders and
    // title.
    GetClientRect(sys.window, &client);
    EXPECT_EQ(client.right - client.left, c.width);
    EXPECT_EQ(client.bottom - client.top, c.height);
    EXPECT_FALSE(IsWindowVisible(sys.window)) << "showing it is the game's business";
    EXPECT_EQ(current_display_mode.width, c.width);
    EXPECT_EQ(RenderDevice::present.BackBufferWidth, static_cast<UINT>(c.width));
    EXPECT_EQ(RenderDevice::present.BackBufferHeight, static_cast<UINT>(c.height));
    EXPECT_EQ(sys.frame_factor, 1.0f);
    EXPECT_EQ(sys.time_scale, 1.0f);
    // Shut down inside the loop, because a further init would keep the existing window and with it
    // the old size.
    DeInitAM3();
  }
}

TEST_F(SysTest, TheWindowStartsWhollyOnTheDesktopWhereItFits) {
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  for (int16_t resolution : {0, 1, 5}) {
    FrameworkDouble::get().resolution = resolution;
    ASSERT_TRUE(sys.create_window()) << resolution;
    RECT frame{};
    GetWindowRect(sys.window, &frame);
    EXPECT_EQ(frame.left, 0) << resolution;
    EXPECT_EQ(frame.top, 0) << resolution;
    // A window larger than the desktop cannot fit, so for it only the top left corner is checked.
    if (frame.right - frame.left <= screenW && frame.bottom - frame.top <= screenH) {
      EXPECT_LE(frame.right, screenW) << resolution;
      EXPECT_LE(frame.bottom, screenH) << resolution;
    }
    // No engine was started here, so the window is destroyed by hand. Destroying it sets
    // window_gone, which is cleared so that the next round starts like the first.
    DestroyWindow(sys.window);
    sys.window = nullptr;
    sys.window_gone = 0;
  }
}

TEST_F(SysTest, BringUpLeavesADeviceToDrawOnAndTearDownGivesEverythingBack) {
  // The second round shows that a start after a shut-down finds nothing left over that stops it.
  for (int round = 0; round < 2; ++round) {
    neighbour_calls_clear();
    ASSERT_TRUE(InitEngine(nullptr));
    EXPECT_TRUE(IsWindow(sys.window));
    ASSERT_NE(RenderDevice::device, nullptr);
    EXPECT_EQ(engine_ready.value, 1);
    EXPECT_EQ(RenderDevice::state, RENDER_DEVICE_SURFACES);
    EXPECT_EQ(back_buffer_surface.surface, RenderDevice::back_buffer);
    EXPECT_EQ(depth_surface.surface, RenderDevice::depth_buffer);
    EXPECT_TRUE(DisplayFormat::is_ready());
    EXPECT_EQ(main_view.scene, &main_scene);
    EXPECT_TRUE(main_view.can_render());
    EXPECT_EQ(ErrorHandler::callback[1], &on_error_box_open);
    // The device makes its HDR effect; its targets wait for the first frame through it.
    HdrBloom* hdr = RenderDevice::hdr_bloom;
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->created, 0);
    // Makes the targets now, since no frame is rendered here; without them the checks after the
    // shut-down would find nothing created in the first place.
    if (RenderDevice::hdr_supported) hdr->create();

    HWND window = sys.window;
    IDirect3DDevice9* device = RenderDevice::device;
    // The extra reference keeps the device alive through the shut-down, so expect_torn_down can
    // read its final count.
    device->AddRef();
    neighbour_calls_clear();
    DeInitAM3();
    EXPECT_FALSE(IsWindow(window));
    expect_torn_down(device);
    EXPECT_EQ(hdr->created, 0);
    EXPECT_EQ(hdr->scene, nullptr);

    // A second shut-down releases nothing twice.
    neighbour_calls_clear();
    DeInitAM3();
    EXPECT_TRUE(neighbour_calls().empty());
  }
}

TEST_F(SysTest, ShutDownBeforeAStartDoesNothing) {
  DeInitAM3();
  EXPECT_EQ(sys.window, nullptr);
  EXPECT_EQ(RenderDevice::state, RENDER_DEVICE_NONE);
  EXPECT_TRUE(neighbour_calls().empty()) << "nothing released";
}

TEST_F(SysTest, StartsAndShutsDownTwiceWithoutLeftovers) {
  // Taken before the first start, so both runs are held to the same number of memory blocks and a
  // leak in either one shows.
  const int blocks = Mem::count;
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(InitEngine(nullptr)) << "run " << run;
    EXPECT_EQ(sys.frame_count, 0u);
    EXPECT_EQ(sys.real_time, 0u);
    sys.is_active = 1;
    // Steps of 100, 200 and 50 ms make three frames and a real time of 350. The second run reaches
    // the same totals only if the start cleared the counters.
    for (int32_t t : {100, 300, 350}) {
      game_values.game_time = t;
      sys.engine_tick();
    }
    EXPECT_EQ(sys.frame_count, 3u);
    EXPECT_EQ(sys.real_time, 350u);
    DeInitAM3();
    EXPECT_EQ(Mem::count, blocks) << "run " << run;
    game_values.game_time = 0;
  }
}

TEST_F(SysTest, ASecondWindowInitKeepsTheFirstWindow) {
  ASSERT_TRUE(InitEngine(nullptr));
  HWND first = sys.window;
  // Calls the base class's init directly: with a window in place it reports success and makes no
  // second one.
  EXPECT_TRUE(sys.SysBase::init(nullptr));
  EXPECT_EQ(sys.window, first);
}

TEST_F(SysTest, NoCurrentDisplayModeMeansNoWindowAndNoDevice) {
  FrameworkDouble::get().resolution = 9;
  log_lines().clear();
  game_hooks.startup_log = &record_log_line;
  EXPECT_FALSE(InitEngine(nullptr));
  EXPECT_EQ(sys.window, nullptr);
  EXPECT_EQ(RenderDevice::device, nullptr);
  // Exactly one line: the fixture's memory reader reports too little for the prefetch line, and
  // the start ends before it logs anything further.
  EXPECT_EQ(log_lines(), std::vector<std::string>{"Quelmarch: Sys.Init"}) << "the log says how far the start came";
}

TEST_F(SysTest, ADeviceThatCannotBeCreatedEndsTheStartAndIsTornDownLater) {
  // Full screen on a card that lists no modes: no device can be made.
  d3d9null::adapter_profile().modes.clear();
  // Full screen needs a mode from the adapter's list, which was just emptied, so the window is
  // created and the device is not.
  game_values.video.fullscreen = 1;
  ErrorBoxRecorder boxes;
  EXPECT_FALSE(InitEngine(nullptr));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // Only the beginning is compared, as the text goes on inside the bracket.
  EXPECT_EQ(boxes.boxes[0].text.rfind("Create Device fails (", 0), 0u) << boxes.boxes[0].text;
  EXPECT_NE(sys.window, nullptr) << "what was created so far stays";
  // The error box callback is not in place when no device came up; a complete start sets it.
  EXPECT_EQ(ErrorHandler::callback[1], nullptr);
  DeInitAM3();
  EXPECT_EQ(sys.window, nullptr);
  EXPECT_EQ(RenderDevice::state, RENDER_DEVICE_NONE);
}

TEST_F(SysTest, PrefetchOnlyWithEnoughMemory) {
  struct Case {
    // The two readers sit on either side of the limit: 0x0FF00000 bytes is exactly 255 MB and
    // prefetches, one byte less does not.
    uint64_t (*memory)();
    std::vector<std::string> lines;
  } cases[] = {
      {[]() -> uint64_t { return 0x0FF00000u; }, {"Quelmarch: Prefetch 64 MB memory", "Quelmarch: Sys.Init"}},
      {[]() -> uint64_t { return 0x0FEFFFFFu; }, {"Quelmarch: Sys.Init"}},
  };
  for (const Case& c : cases) {
    sys_set_memory_size_reader(c.memory);
    FrameworkDouble::get().resolution = 9;  // the start stops right after the log lines
    log_lines().clear();
    game_hooks.startup_log = &record_log_line;
    EXPECT_FALSE(InitEngine(nullptr));
    EXPECT_EQ(log_lines(), c.lines);
  }
}

TEST_F(SysTest, WindowMessages) {
  ASSERT_TRUE(InitEngine(nullptr));
  HWND w = sys.window;
  EXPECT_EQ(SendMessageA(w, WM_INPUTLANGCHANGEREQUEST, 0, 0), 0);

  // A framework's window procedure sees every message first and answers for it; without one
  // the engine's own handler does.
  static UINT framework_saw;
  // Static, because a lambda can become a plain function pointer only if it captures nothing.
  framework_saw = 0;
  framework_hooks.window_proc = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    framework_saw = message;
    // An answer the engine's handler does not give for this message, so the result of SendMessageA
    // shows who replied.
    return 7;
  };
  sys.redraw_pending = 0;
  EXPECT_EQ(SendMessageA(w, WM_PAINT, 0, 0), 7);
  EXPECT_EQ(framework_saw, static_cast<UINT>(WM_PAINT));
  // Still 0, so the paint message did not reach the engine's handler as well.
  EXPECT_EQ(sys.redraw_pending, 0);
  framework_hooks.window_proc = nullptr;
  SendMessageA(w, WM_PAINT, 0, 0);
  EXPECT_EQ(sys.redraw_pending, 1);

  // Deactivation puts the identity ramp back; activation sends the device's own.
  RenderDevice::set_brightness(0.5f);
  struct Case {
    WPARAM wparam;
    uint8_t active, suspended;
    bool identity;
  } cases[] = {
      {0, 0, 1, true}, {1, 1, 0, false}, {0x100, 0, 1, true} /* only the low byte counts */, {0x1FF, 0xFF, 0, false}};
  // is_active takes the low byte as it is: 0x100 gives 0 and counts as deactivation, while 0x1FF
  // gives 0xFF and not 1. suspended is the opposite, and only activation asks for a redraw.
  for (const Case& c : cases) {
    sys.redraw_pending = 0;
    SendMessageA(w, WM_ACTIVATEAPP, c.wparam, 0);
    EXPECT_EQ(sys.is_active, c.active) << c.wparam;
    EXPECT_EQ(sys.suspended, c.suspended) << c.wparam;
    EXPECT_EQ(sys.redraw_pending, c.active ? 1 : 0) << c.wparam;
    D3DGAMMARAMP ramp{};
    RenderDevice::device->GetGammaRamp(0, &ramp);
    // An identity ramp spreads 0 to 65535 over 256 entries, so each step is 65535 / 255 = 257 and
    // entry 1 holds 257.
    EXPECT_EQ(ramp.red[1] == 257, c.identity) << c.wparam << " " << ramp.red[1];
  }

  // Windows uses the low four bits of this parameter itself, so the handler must ignore the 2 to
  // recognise the command. The engine answers it by minimising its window.
  SendMessageA(w, WM_SYSCOMMAND, SC_MONITORPOWER | 2, 0);
  EXPECT_TRUE(IsIconic(w));
}

TEST_F(SysTest, ClosingTheWindowFirstStillTearsTheDeviceDown) {
  ASSERT_TRUE(InitEngine(nullptr));
  // Destroying the window clears sys.window before the shut-down runs, so the device has to be
  // released without a window to go by.
  DestroyWindow(sys.window);
  EXPECT_EQ(sys.window_gone, 1);
  EXPECT_EQ(sys.window, nullptr);
  IDirect3DDevice9* device = RenderDevice::device;
  device->AddRef();
  DeInitAM3();
  expect_torn_down(device);
  MSG msg;
  // PM_REMOVE also takes the quit message out of the queue, so it does not wait there for a later
  // reader.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the window posted the quit message";
}

TEST_F(SysTest, ActivationResetsALostDeviceOnceItCanBeReset) {
  ASSERT_TRUE(InitEngine(nullptr));
  null_device()->lose_device();
  IDirect3DSurface9* const lost_back_buffer = back_buffer_surface.surface;
  // While the device is lost but cannot be reset, activation leaves the old surface pointer in
  // place and the view refuses to render.
  sys.activate();
  EXPECT_NE(RenderDevice::check_lost(), 0) << "not resettable yet";
  EXPECT_EQ(back_buffer_surface.surface, lost_back_buffer);
  EXPECT_FALSE(main_view.can_render());

  // From here a reset is accepted; activation performs it and must point both surface objects at
  // the device's new buffers.
  null_device()->allow_reset();
  sys.activate();
  EXPECT_EQ(RenderDevice::check_lost(), 0);
  EXPECT_EQ(back_buffer_surface.surface, RenderDevice::back_buffer);
  EXPECT_EQ(depth_surface.surface, RenderDevice::depth_buffer);
  EXPECT_NE(back_buffer_surface.surface, nullptr);
  EXPECT_TRUE(main_view.can_render());
}

TEST_F(SysTest, ErrorBoxesShowOverAnUnlockedBackBufferThatComesBackAsItWas) {
  struct LockWatcher {
    // A class inside a function cannot have static data members, so the values are held in static
    // functions, where the plain function pointer can reach them.
    static int& boxes() {
      static int count = 0;
      return count;
    }
    static bool& locked_under_box() {
      static bool locked = false;
      return locked;
    }
    static int show(HWND, const char*, const char*, UINT) {
      ++boxes();
      locked_under_box() = back_buffer_surface.locked;
      return IDOK;
    }
  };
  ErrorBoxFunction saved = ErrorHandler::box_function;
  ErrorHandler::box_function = &LockWatcher::show;
  ASSERT_TRUE(InitEngine(nullptr));
  for (bool locked : {true, false}) {
    if (locked) {
      ASSERT_TRUE(back_buffer_surface.lock());
    }
    // Starts as true, so a false afterwards also proves that the box function ran.
    LockWatcher::locked_under_box() = true;
    ErrorHandler::message_box("%s", "trouble");
    EXPECT_FALSE(LockWatcher::locked_under_box()) << locked;
    // The lock is taken again after the box if it was held before, and an unlocked buffer stays
    // unlocked.
    EXPECT_EQ(back_buffer_surface.locked, locked);
    back_buffer_surface.unlock();
  }

  // Without a device the box still shows, and the released display is left alone.
  DeInitAM3();
  neighbour_calls_clear();
  ErrorHandler::message_box("%s", "again");
  // Two boxes from the loop and one after the shut-down.
  EXPECT_EQ(LockWatcher::boxes(), 3);
  EXPECT_EQ(neighbour_call_count(), 0);
  ErrorHandler::box_function = saved;
}

TEST_F(SysTest, TheMusicFolderIsFoundBesideTheGame) {
  TempFolder folder;
  // Declared after the folder, so it goes out of scope before the folder does.
  CurrentFolder here(folder.Path());
  ASSERT_TRUE(here.Ok());

  ASSERT_TRUE(InitEngine(nullptr));
  EXPECT_STREQ(sys.music_folder, "");
  EXPECT_EQ(sys.cd_drive, 0);
  DeInitAM3();

  // Made in lower case, yet the engine reports "MUSIC\\": the result is a fixed spelling and not
  // the name found on disk.
  mkdir("music", 0700);
  if (FILE* f = std::fopen("music/demo.wav", "wb")) std::fclose(f);
  ASSERT_TRUE(InitEngine(nullptr));
  EXPECT_STREQ(sys.music_folder, "MUSIC\\");
  DeInitAM3();
}

TEST_F(SysTest, ErrorBoxesBelongToTheEngineWindow) {
  struct OwnerRecorder {
    static HWND& owner() {
      static HWND h = nullptr;
      return h;
    }
    static int show(HWND o, const char*, const char*, UINT) {
      owner() = o;
      return IDOK;
    }
  };
  ErrorBoxFunction saved = ErrorHandler::box_function;
  ErrorHandler::box_function = &OwnerRecorder::show;
  ASSERT_TRUE(InitEngine(nullptr));
  ErrorHandler::message_box("%s", "x");
  EXPECT_EQ(OwnerRecorder::owner(), sys.window);
  DeInitAM3();
  ErrorHandler::message_box("%s", "y");
  // The shut-down cleared sys.window, so a later box has no owner instead of a handle to a
  // destroyed window.
  EXPECT_EQ(OwnerRecorder::owner(), nullptr);
  ErrorHandler::box_function = saved;
}

TEST(SysTiles, TileAndUntileAreInverse) {
  // 16 x 16 pixels of 2 bytes in rows of 40 bytes.
  const int pitch = 40, bpp = 2, w = 16, h = 16;
  std::vector<uint8_t> image(pitch * h), tiled(w * h * bpp, 0xEE), back(pitch * h, 0);
  // Multiplying by the odd number 7 gives 256 different bytes in a row before the pattern repeats,
  // so a misplaced pixel is noticed.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  SysBase::tile_8x8(image.data(), pitch, bpp, w, h, tiled.data());
  // The second tile of the first tile row begins with pixel (8, 0); the first tile's second
  // row is pixel row 1.
  EXPECT_EQ(tiled[8 * 8 * bpp], image[8 * bpp]);
  EXPECT_EQ(tiled[8 * bpp], image[pitch]);
  EXPECT_EQ(tiled[2 * 8 * 8 * bpp], image[8 * pitch]);
  SysBase::untile_8x8(tiled.data(), pitch, bpp, w, h, back.data());
  // Only the 32 pixel bytes of each row are compared; the 8 bytes of padding up to the pitch are
  // not part of the tiles.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * bpp; ++x) ASSERT_EQ(back[y * pitch + x], image[y * pitch + x]) << x << "," << y;
}

TEST(SysTiles, RowsWiderThanTheWorkAreaAreRefused) {
  // 1032 pixels of 4 bytes: a row of 4,128 bytes would overrun the 32 KB work area.
  const int w = 1032, h = 8, bpp = 4, pitch = w * bpp;
  std::vector<uint8_t> image(pitch * h, 1), tiled(pitch * h, 0);
  // Eight rows are handled together: 8 * 4128 = 33,024 bytes against 32,768. The call then writes
  // nothing at all, so the output stays zero.
  SysBase::tile_8x8(image.data(), pitch, bpp, w, h, tiled.data());
  EXPECT_EQ(tiled, std::vector<uint8_t>(pitch * h, 0));
  // 1024 pixels fit exactly.
  SysBase::tile_8x8(image.data(), pitch, bpp, 1024, h, tiled.data());
  EXPECT_EQ(tiled[0], 1);
}

}  // namespace QM_FILE_LOCAL
