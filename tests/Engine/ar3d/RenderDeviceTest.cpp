/*
 * Runs RenderDevice and the functions around it against a null Direct3D 9 device, and checks what
 * happens at creation, on a device loss and on a mode change. A case sets up the adapter profile
 * or framework values first, calls InitEngine, then reads RenderDevice's static fields and the
 * state that the null device recorded. Those statics outlive a case, so the fixture sets the ones
 * used here before and after it. Reset listeners append to one shared string, which is cleared
 * just before the step under test, so the order of calls can be compared as text.
 */
#include "SysFixture.h"

#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "TempFolder.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace QM_FILE_LOCAL {

// Holds no members of its own: what the cases share is static or global state, which SetUp and
// TearDown have to put back by hand. A case that changes another static must add it here, or later
// cases start from the changed value.
class RenderDeviceTest : public SysFixture {
protected:
  void SetUp() override {
    SysFixture::SetUp();
    RenderDevice::mode_change_pause_ms = 0;
    // With -1 here, a tier found after InitEngine must have been worked out while the device was
    // created.
    RenderDevice::tier = -1;
    RenderDevice::radeon_adapter = 0;
    RenderDevice::video_memory_mb = 0;
    RenderDevice::ms_type_requested = RenderDevice::ms_quality_requested = 0;
  }
  // The base fixture is torn down first, so the values written afterwards are the ones that stay
  // for the next test.
  void TearDown() override {
    SysFixture::TearDown();
    RenderDevice::mode_change_pause_ms = 1000;
    RenderDevice::tier = -1;
    RenderDevice::d3d10_present = RenderDevice::vista = -1;
    RenderDevice::radeon_adapter = 0;
    RenderDevice::video_memory_mb = 0;
    RenderDevice::ms_type_requested = RenderDevice::ms_quality_requested = 0;
    RenderDevice::ms_quality_levels = 0;
    // Replacing the whole struct drops the callbacks a case installed, so a later test's device
    // loss does not write into the log.
    game_hooks = GameHooks();
  }
  // Only the size varies; refresh and format stay fixed. The cases call this before InitEngine,
  // because the desktop has to be in place when the back buffer size is chosen.
  void set_desktop(UINT w, UINT h) { d3d9null::adapter_profile().desktop = {w, h, 60, D3DFMT_X8R8G8B8}; }
};

// Listener log shared by the callbacks.
std::string g_listener_log;
// A callback receives only its user value, not its node, so remove_self finds the node to
// unregister through this pointer. It must be set before the pass starts.
ResetListener* g_self_removing = nullptr;

// The user value is the letter to log. Mode 0 is a release and adds '-', other modes are a restore
// and add '+', so listener 'B' being released gives "B-".
void note_listener(uintptr_t user, int mode, int32_t value) {
  g_listener_log += static_cast<char>(user);
  g_listener_log += mode ? '+' : '-';
  (void)value;
}

// Logs before unregistering, so the release shows in the log while the restore that would follow
// does not. The node leaves the list while the release pass is walking it, and the pass must still
// reach the nodes after it.
void remove_self(uintptr_t user, int mode, int32_t value) {
  note_listener(user, mode, value);
  if (mode == 0) RenderDevice::remove_reset_listener(g_self_removing);
}

// Takes the device through three stages: lost and not resettable, a reset that fails, and a reset
// that succeeds. Listeners hold resources that may depend on earlier ones, hence release in
// reverse order of registration and restore in the order of registration.
TEST_F(RenderDeviceTest, ListenersAreReleasedLastFirstAndRestoredFirstFirstAndAFailedResetRetriesHarmlessly) {
  ASSERT_TRUE(InitEngine(nullptr));
  // Only this case's listeners: the HDR effect's targets are let go.
  if (RenderDevice::hdr_bloom) RenderDevice::hdr_bloom->release();
  TextureManager::purge_cache(0);
  ResetListener a, b, c;
  a.init(&note_listener, 'A', 0);
  b.init(&note_listener, 'B', 0);
  c.init(&note_listener, 'C', 0);
  for (ResetListener* n : {&a, &b, &c}) RenderDevice::add_reset_listener(n);
  RenderDevice::add_reset_listener(&b);  // a second registration changes nothing
  // The sides differ, so swapping width and height while the buffer is remade would show in the
  // checks below.
  init_extra_depth_buffer(512, 256);

  null_device()->lose_device();
  g_listener_log.clear();
  sys.check_device();
  EXPECT_EQ(g_listener_log, "") << "not resettable yet: nothing is touched";

  // Reset refuses while the device is still lost: everything is released and stays so.
  null_device()->lose_device();
  // Calling reset directly skips the wait for a resettable device that check_device has just
  // shown, so the release pass runs even though the device then refuses.
  RenderDevice::reset();
  EXPECT_EQ(g_listener_log, "C-B-A-");
  EXPECT_EQ(RenderDevice::back_buffer, nullptr);
  EXPECT_EQ(RenderDevice::extra_depth_buffer, nullptr);

  null_device()->allow_reset();
  g_listener_log.clear();
  sys.check_device();
  // Listeners get a second release without a restore in between, so a callback has to cope with
  // having nothing left to free.
  EXPECT_EQ(g_listener_log, "C-B-A-A+B+C+") << "the retry releases again, then restores in order";
  EXPECT_EQ(RenderDevice::check_lost(), 0);
  EXPECT_NE(RenderDevice::back_buffer, nullptr);
  // The surface wrappers must be pointed at the new buffers as well, since the ones they held
  // before were released for the reset.
  EXPECT_EQ(back_buffer_surface.surface, RenderDevice::back_buffer);
  EXPECT_EQ(depth_surface.surface, RenderDevice::depth_buffer);
  ASSERT_NE(RenderDevice::extra_depth_buffer, nullptr) << "the extra depth buffer survives the failed try too";
  EXPECT_EQ(RenderDevice::extra_depth_width, 512);
  EXPECT_EQ(RenderDevice::extra_depth_height, 256);
  EXPECT_EQ(RenderDevice::flip_position, 0u);

  // Removing: a middle node, an unregistered one, and a node that removes itself mid-pass.
  RenderDevice::remove_reset_listener(&b);
  RenderDevice::remove_reset_listener(&b);
  g_self_removing = &c;
  // The callback is swapped on a node that is already registered. This works because the list
  // links the node itself, which also means a node must stay alive while it is registered.
  c.callback = &remove_self;
  null_device()->lose_device();
  null_device()->allow_reset();
  g_listener_log.clear();
  sys.check_device();
  // C is released first and removes itself, the walk still goes on to A, and the restore pass
  // finds A alone. B was removed earlier and does not appear.
  EXPECT_EQ(g_listener_log, "C-A-A+");
  // The nodes are locals of this case, so the last one has to be unlinked before it goes out of
  // scope. The empty list must then have neither a first nor a last node.
  RenderDevice::remove_reset_listener(&a);
  EXPECT_EQ(RenderDevice::first_listener, nullptr);
  EXPECT_EQ(RenderDevice::last_listener, nullptr);
}

// Pins down the order around a reset: listeners release, the application hears of the loss, the
// device resets, the application hears of the reset, and listeners restore. The hooks therefore
// run while listener resources are gone.
TEST_F(RenderDeviceTest, TheApplicationIsToldBetweenTheListenerPasses) {
  ASSERT_TRUE(InitEngine(nullptr));
  ResetListener a;
  a.init(&note_listener, 'A', 0);
  RenderDevice::add_reset_listener(&a);
  game_hooks.device_lost = [] { g_listener_log += "lost "; };
  game_hooks.device_reset = [] { g_listener_log += "reset "; };
  null_device()->lose_device();
  null_device()->allow_reset();
  g_listener_log.clear();
  sys.check_device();
  EXPECT_EQ(g_listener_log, "A-lost reset A+");
  // A failed Reset tells the application of the loss only.
  null_device()->lose_device();
  g_listener_log.clear();
  // The device was lost without allow_reset, so the reset fails after the release pass, and
  // neither the second hook nor the restore runs.
  RenderDevice::reset();
  EXPECT_EQ(g_listener_log, "A-lost ");
  RenderDevice::remove_reset_listener(&a);
}

TEST_F(RenderDeviceTest, BackBufferSizeFollowsTheDesktopInAWindowAndTheFrameworkInFullScreen) {
  // In a window the smaller of the framework's index and the desktop's index wins: desktop
  // 1024x768 has index 2, so a requested 4 becomes 2 and gives 1024x768. With desktop 1152x864,
  // also index 2, a requested 1 stays 1 and gives 800x600. Full screen ignores the limit, though
  // mode_limit still reports it.
  struct Case {
    UINT desk_w, desk_h;
    int16_t resolution;
    int fullscreen;
    UINT width, height;
    int mode_limit;
  } cases[] = {
      {1024, 768, 4, 0, 1024, 768, 2},   // windowed: capped by the desktop
      {1024, 768, 4, 1, 1280, 1024, 2},  // full screen keeps the framework's index
      {1280, 960, 5, 0, 1280, 960, 3},   {1280, 1024, 5, 0, 1280, 1024, 4},
      {1152, 864, 1, 0, 800, 600, 2},  // under the desktop: the framework's own
      {1600, 1200, 5, 0, 1600, 1200, 5},
  };
  for (const Case& c : cases) {
    set_desktop(c.desk_w, c.desk_h);
    FrameworkDouble::get().resolution = c.resolution;
    game_values.video.fullscreen = c.fullscreen;
    ASSERT_TRUE(InitEngine(nullptr)) << c.desk_w << "x" << c.desk_h;
    EXPECT_EQ(RenderDevice::present.BackBufferWidth, c.width) << c.desk_w << " " << c.resolution;
    EXPECT_EQ(RenderDevice::present.BackBufferHeight, c.height) << c.desk_w << " " << c.resolution;
    EXPECT_EQ(RenderDevice::mode_limit, c.mode_limit) << c.desk_w;
    EXPECT_EQ(RenderDevice::present.Windowed, c.fullscreen ? FALSE : TRUE);
    // Both keep to the display's refresh.
    EXPECT_EQ(RenderDevice::present.PresentationInterval,
              c.fullscreen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(current_display_mode.width, static_cast<int>(c.width));
    // The size is chosen when the engine starts, so each row needs a full shutdown before the next
    // one can choose again.
    DeInitAM3();
  }
}

// When the caps claim no user clip planes, the count comes from trying them on the device: the
// profile accepts 4, so 4 is the result. With an ordinary profile the caps value is used as it is.
TEST_F(RenderDeviceTest, ClipPlanesAreProbedWhenTheCapsReportNone) {
  d3d9null::adapter_profile().caps.MaxUserClipPlanes = 0;
  d3d9null::adapter_profile().clip_planes_accepted = 4;
  ASSERT_TRUE(InitEngine(nullptr));
  EXPECT_EQ(RenderDevice::clip_plane_count, 4u);
  // Probing switches planes on, so it must leave the enable mask at zero, or later drawing would
  // be clipped by leftover planes.
  EXPECT_EQ(null_device()->state().render[D3DRS_CLIPPLANEENABLE], 0u);
  DeInitAM3();
  d3d9null::reset_adapter_profile();
  ASSERT_TRUE(InitEngine(nullptr));
  EXPECT_EQ(RenderDevice::clip_plane_count, d3d9null::adapter_profile().caps.MaxUserClipPlanes);
}

// A reset loses the device's state, so cached values no longer describe it. If the caches were
// kept, a setter could take a value for already sent and skip it.
TEST_F(RenderDeviceTest, AResetMakesTheNextDrawSendEverythingAgain) {
  ASSERT_TRUE(InitEngine(nullptr));
  RenderDevice::set_stage_color_op(0, D3DTOP_MODULATE);
  // A nonzero count is planted so that the zero found after the reset proves it was cleared.
  RenderDevice::light_slot_count = 5;
  null_device()->lose_device();
  null_device()->allow_reset();
  sys.check_device();
  EXPECT_EQ(RenderDevice::stage_cache[0][2], -1);
  EXPECT_EQ(RenderDevice::state_value_cache[0], -1) << "forgotten after the defaults are sent";
  EXPECT_EQ(RenderDevice::state_value_cache[5], -1);
  EXPECT_EQ(RenderDevice::light_slot_count, 0u);
  // The device does hold the default even though the cache says -1, which shows that the defaults
  // were sent before the cache was forgotten.
  EXPECT_EQ(null_device()->state().render[D3DRS_ALPHAREF], 128u);
}

// The expected index is that of the largest listed mode that fits in both directions. 1920x1080 is
// wide enough for 1600x1200 but too low, so it gives 4, and 2560x600 gives 1 because of its
// height.
TEST_F(RenderDeviceTest, DesktopIndexTable) {
  struct Case {
    UINT w, h;
    int index;
  } cases[] = {{1280, 960, 3}, {1280, 1024, 4}, {1152, 864, 2},  {1600, 1200, 5},
               {640, 480, 0},  {800, 600, 1},   {1920, 1080, 4}, {2560, 600, 1}};
  for (const Case& c : cases) EXPECT_EQ(desktop_mode_index(c.w, c.h), c.index) << c.w << "x" << c.h;
}

TEST_F(RenderDeviceTest, FormatsAndDepthFormatsFollowTheCandidateOrder) {
  ASSERT_TRUE(InitEngine(nullptr));
  // The card takes every candidate, so the first of each list wins.
  struct Case {
    D3DFORMAT display, expected;
  } cases[] = {{D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5}, {D3DFMT_R5G6B5, D3DFMT_R5G6B5}, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}};
  for (const Case& c : cases)
    EXPECT_EQ(RenderDevice::choose_back_buffer_format(0, c.display, FALSE), c.expected) << c.display;
  EXPECT_EQ(RenderDevice::choose_back_buffer_format(0, D3DFMT_X8R8G8B8, TRUE), D3DFMT_X8R8G8B8)
      << "windowed: the desktop's format only";
  // The value returned must agree with the format and the stencil depth that RenderDevice keeps,
  // and D24S8 carries 8 stencil bits.
  EXPECT_EQ(RenderDevice::choose_depth_format(0, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8), D3DFMT_D24S8);
  EXPECT_EQ(RenderDevice::depth_format, D3DFMT_D24S8);
  EXPECT_EQ(RenderDevice::stencil_bits, 8);
  EXPECT_EQ(RenderDevice::caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED, 0u);
}

// The helpers cover different sets of formats and answer 0 or -1 outside their own. A2R10G10B10
// has 32 bits yet 0 bytes per pixel, and R8G8B8 has 3 bytes yet 0 bits, so one result cannot be
// derived from the other.
TEST_F(RenderDeviceTest, FormatHelpers) {
  struct Case {
    D3DFORMAT f;
    int bits, bytes, code;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 32, 4, 11}, {D3DFMT_X8R8G8B8, 32, 4, 7}, {D3DFMT_A2R10G10B10, 32, 0, -1},
      {D3DFMT_R5G6B5, 16, 2, 3},    {D3DFMT_A1R5G5B5, 16, 2, 2}, {D3DFMT_R8G8B8, 0, 3, 5},
      {D3DFMT_P8, 0, 1, 8},         {D3DFMT_V8U8, 0, 2, 31},     {D3DFMT_D24X8, 0, 4, -1},
      {D3DFMT_D16, 0, 2, -1},       {D3DFMT_DXT1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_bits(c.f), c.bits) << c.f;
    EXPECT_EQ(format_bytes_per_pixel(c.f), c.bytes) << c.f;
    EXPECT_EQ(format_to_code(c.f), c.code) << c.f;
  }
  // Codes do not survive a round trip: A1R5G5B5 maps to code 2, but code 2 maps back to X1R5G5B5,
  // without the alpha bit.
  EXPECT_EQ(code_to_format(2), D3DFMT_X1R5G5B5);
  EXPECT_EQ(code_to_format(11), D3DFMT_A8R8G8B8);
  EXPECT_EQ(code_to_format(99), D3DFMT_UNKNOWN);
  EXPECT_TRUE(format_is_rgb32(D3DFMT_X8R8G8B8));
  EXPECT_FALSE(format_is_rgb32(D3DFMT_A2R10G10B10));
  EXPECT_EQ(index_format(), D3DFMT_INDEX16);
  EXPECT_STREQ(RenderDevice::error_string(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  // A code without a known name comes back as lower-case hex with no prefix and no leading zero.
  EXPECT_STREQ(RenderDevice::error_string(static_cast<HRESULT>(0x0BADF00D)), "badf00d");
}

TEST_F(RenderDeviceTest, MarkerFilesChooseVertexProcessingAndSkinning) {
  TempFolder folder;
  // The marker files are opened by bare name, so the current folder has to be the temporary one
  // before any of them is made.
  CurrentFolder here(folder.Path());
  ASSERT_TRUE(here.Ok());
  // Processing is 2 by default, 1 with the mixed marker, and 0 when the soft marker is added or
  // the card lacks hardware transform and lighting. Skinning is 1 except where processing is 0 or
  // the softbone marker is present.
  struct Case {
    bool mixed, soft, softbone, hw_tnl;
    int processing, skinning;
  } cases[] = {
      {false, false, false, true, 2, 1}, {true, false, false, true, 1, 1}, {true, true, false, true, 0, 0},
      {true, false, false, false, 0, 0}, {false, false, true, true, 2, 0},
  };
  for (const Case& c : cases) {
    // Each row both creates and deletes markers, since a file left by the row before would change
    // the outcome.
    for (auto [name, on] : {std::pair{"MIXEDVP.SYS", c.mixed}, {"SOFTVP.SYS", c.soft}, {"SOFTBONE.SYS", c.softbone}}) {
      if (on)
        std::fclose(std::fopen(name, "w"));
      else
        std::remove(name);
    }
    // An earlier row may have cleared the hardware transform bit, so the profile is restored
    // before this row's own change.
    d3d9null::reset_adapter_profile();
    if (!c.hw_tnl) d3d9null::adapter_profile().caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    ASSERT_TRUE(InitEngine(nullptr));
    EXPECT_EQ(RenderDevice::vertex_processing, c.processing) << c.mixed << c.soft << c.hw_tnl;
    EXPECT_EQ(RenderDevice::vs_skinning, c.skinning) << c.softbone;
    // The two values differ by 0x10, D3DUSAGE_SOFTWAREPROCESSING in Direct3D 9, which buffers need
    // when vertices may be processed in software.
    EXPECT_EQ(RenderDevice::dynamic_vb_usage, c.processing == 2 ? 0x208u : 0x218u);
    DeInitAM3();
  }
}

TEST_F(RenderDeviceTest, GammaRampFromTheVideoSettingsMatchesTheFormula) {
  ASSERT_TRUE(InitEngine(nullptr));
  game_values.video.gamma = 2.0f;
  game_values.video.contrast = 1.5f;
  game_values.video.brightness = -0.25f;
  RenderDevice::apply_video_gamma();
  D3DGAMMARAMP ramp{};
  RenderDevice::device->GetGammaRamp(0, &ramp);
  for (int i : {0, 100, 255}) {
    // Contrast scales the index and brightness shifts it by up to 128 before gamma is applied.
    // Here index 100 gives 150 - 32 = 118, and the square root of 118/255 times 65535 is about
    // 44580. Index 0 falls to -32 and is cut to 0, while index 255 reaches 350.5 and is capped at
    // 65535.
    float x = i * 1.5f + -0.25f * 128.0f;
    if (x < 0) x = 0;
    const double expected = std::min(65535.0, std::floor(std::pow(x / 255.0, 1.0 / 2.0) * 65535.0));
    EXPECT_NEAR(ramp.red[i], expected, 1.0) << i;
    EXPECT_EQ(ramp.green[i], ramp.red[i]);
    EXPECT_EQ(ramp.blue[i], ramp.red[i]);
  }
  EXPECT_EQ(ramp.red[0], 0);
  EXPECT_EQ(ramp.red[255], 65535);

  // Clamping and the two edge ramps.
  RenderDevice::set_brightness(2.0f);
  RenderDevice::set_contrast(0.2f);
  RenderDevice::set_gamma(10.0f);
  EXPECT_EQ(RenderDevice::brightness, 1.0f);
  EXPECT_EQ(RenderDevice::contrast, 0.5f);
  EXPECT_EQ(RenderDevice::gamma, 6.0f);
  RenderDevice::set_brightness(-1.0f);
  RenderDevice::build_gamma_ramp(&ramp);
  // Contrast is still 0.5 from the clamp above, so even index 255 gives 127.5 - 128 = -0.5, and
  // the whole ramp is black.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp.red[i], 0) << i;
  RenderDevice::set_brightness(1.0f);
  RenderDevice::set_contrast(3.0f);
  for (float g : {0.5f, 1.0f, 6.0f}) {
    RenderDevice::set_gamma(g);
    RenderDevice::build_gamma_ramp(&ramp);
    // With contrast 3 and brightness 1, index 43 gives 129 + 128 = 257, past 255 and so full white
    // whatever the gamma. Index 42 gives only 254, which is why the loop starts at 43.
    for (int i = 43; i < 256; ++i) ASSERT_EQ(ramp.red[i], 65535) << i << " gamma " << g;
  }

  RenderDevice::reset_gamma_ramp();
  RenderDevice::device->GetGammaRamp(0, &ramp);
  // The reset ramp is a straight line in steps of 257, which takes index 255 exactly to 65535.
  EXPECT_EQ(ramp.red[1], 257);
  EXPECT_EQ(ramp.blue[255], 65535);
}

// Covers three outcomes of change_mode: a size refused up front, a change that works, and a change
// whose device reset fails. They differ in which parameters remain for the next reset.
TEST_F(RenderDeviceTest, ModeChangeKeepsTheExtraBuffersAndARefusedSizeKeepsTheParameters) {
  set_desktop(1280, 1024);
  FrameworkDouble::get().resolution = 2;
  ASSERT_TRUE(InitEngine(nullptr));
  ASSERT_NE(RenderDevice::extra_depth_buffer, nullptr) << "the application makes one of 1024x1024";
  RenderDevice::init_extra_render_texture(256, 128);
  ResetListener a;
  a.init(&note_listener, 'A', 0);
  RenderDevice::add_reset_listener(&a);

  // A copy is needed because the refused call must leave the live parameters as they were. The
  // next device loss resets with them, so a leftover 1600x1200 would be applied then.
  const D3DPRESENT_PARAMETERS before = RenderDevice::present;
  EXPECT_EQ(RenderDevice::change_mode(1, 1600, 1200), 0) << "wider than the desktop";
  EXPECT_EQ(RenderDevice::present.BackBufferWidth, before.BackBufferWidth);
  EXPECT_EQ(RenderDevice::present.BackBufferFormat, before.BackBufferFormat);
  EXPECT_EQ(RenderDevice::present.EnableAutoDepthStencil, TRUE);
  // A later loss resets with the whole parameters.
  null_device()->lose_device();
  null_device()->allow_reset();
  sys.check_device();
  EXPECT_EQ(RenderDevice::check_lost(), 0);
  EXPECT_EQ(null_device()->present_parameters().BackBufferWidth, 1024u);

  g_listener_log.clear();
  ASSERT_EQ(RenderDevice::change_mode(1, 1280, 960), 1);
  // A successful change goes through the same listener passes as a loss, with one release and one
  // restore.
  EXPECT_EQ(g_listener_log, "A-A+");
  EXPECT_EQ(null_device()->present_parameters().BackBufferWidth, 1280u);
  EXPECT_EQ(current_display_mode.width, 1280);
  EXPECT_EQ(current_display_mode.height, 960);
  ASSERT_NE(RenderDevice::extra_depth_buffer, nullptr);
  EXPECT_EQ(RenderDevice::extra_depth_width, 1024);
  EXPECT_EQ(RenderDevice::extra_depth_height, 1024);
  ASSERT_NE(RenderDevice::extra_render_texture, nullptr);
  EXPECT_EQ(RenderDevice::extra_texture_width, 256);
  EXPECT_NE(back_buffer_surface.surface, nullptr);
  EXPECT_EQ(back_buffer_surface.surface, RenderDevice::back_buffer);
  EXPECT_EQ(depth_surface.surface, RenderDevice::depth_buffer);

  // A mode change whose Reset fails leaves everything released; the lost-device check's reset
  // with the new parameters brings the extra buffers back.
  ErrorBoxRecorder boxes;
  // Losing the device without allow_reset is what makes the reset inside change_mode fail.
  null_device()->lose_device();
  EXPECT_EQ(RenderDevice::change_mode(1, 1024, 768), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Reset para fail!");
  EXPECT_EQ(RenderDevice::extra_depth_buffer, nullptr);
  null_device()->allow_reset();
  sys.check_device();
  EXPECT_EQ(RenderDevice::check_lost(), 0);
  // Unlike a refused size, a change that got as far as the reset keeps its new parameters, so the
  // later recovery comes up at 1024 rather than the former 1280.
  EXPECT_EQ(null_device()->present_parameters().BackBufferWidth, 1024u);
  ASSERT_NE(RenderDevice::extra_depth_buffer, nullptr);
  EXPECT_EQ(RenderDevice::extra_depth_width, 1024);
  EXPECT_NE(RenderDevice::extra_render_texture, nullptr);
  RenderDevice::remove_reset_listener(&a);
}

TEST_F(RenderDeviceTest, LightSlotsFlipChainAndStageSetters) {
  ASSERT_TRUE(InitEngine(nullptr));
  int dummy = 0;
  for (int i = 0; i < 8; ++i) {
    const int slot = RenderDevice::alloc_light_slot();
    ASSERT_EQ(slot, i);
    // The case stores the pointer in the slot itself. Once all eight are filled the next request
    // gets -1, and freeing slot 2 makes that one available again.
    RenderDevice::light_slots[slot] = &dummy;
  }
  EXPECT_EQ(RenderDevice::alloc_light_slot(), -1);
  RenderDevice::free_light_slot(2);
  EXPECT_EQ(RenderDevice::alloc_light_slot(), 2);
  // The slots hold the address of a local, so they are emptied before it goes out of scope.
  for (void*& s : RenderDevice::light_slots) s = nullptr;

  // A copy chain of one buffer never leaves its first buffer.
  RenderDevice::present.SwapEffect = D3DSWAPEFFECT_COPY;
  RenderDevice::present.BackBufferCount = 1;
  EXPECT_EQ(RenderDevice::flip_chain_length(), 1u);
  RenderDevice::advance_flip();
  EXPECT_EQ(RenderDevice::flip_position, 0u);
  RenderDevice::present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  EXPECT_EQ(RenderDevice::flip_chain_length(), 2u);
  RenderDevice::advance_flip();
  EXPECT_EQ(RenderDevice::flip_position, 1u);
  const uint32_t presents = null_device()->counters().presents;
  flip_to_original_begin();
  flip_to_original_end();
  // Starting from position 1 of 2, the begin and end calls together present twice.
  EXPECT_EQ(null_device()->counters().presents, presents + 2);

  RenderDevice::set_stage_color_op(1, D3DTOP_MODULATE);
  RenderDevice::set_stage_address_u(3, D3DTADDRESS_CLAMP);
  // The second index of the cache picks the setting: 2 is the colour operation and 8 is the U
  // address mode. The setter must update both this cache and the device.
  EXPECT_EQ(RenderDevice::stage_cache[1][2], D3DTOP_MODULATE);
  EXPECT_EQ(RenderDevice::stage_cache[3][8], D3DTADDRESS_CLAMP);
  EXPECT_EQ(null_device()->state().stage[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
}

TEST_F(RenderDeviceTest, AdapterTierFromTheDescriptionAndVideoMemory) {
  // Matching ignores letter case, and "GeForce" is enough without the maker's name. For those
  // cards 96 MB gives 2, 256 and 300 give 3, and 320 gives 4. A Radeon with 256 MB drops from 3 to
  // 2 when either the Vista or the Direct3D 10 flag is set, and an unknown card stays at 1 even
  // with 1024 MB.
  struct Case {
    const char* description;
    int32_t mb;
    int8_t vista, d3d10;
    int tier;
    uint8_t radeon;
  } cases[] = {{"NVIDIA GeForce 7800", 320, 0, 0, 4, 0}, {"nvidia geforce", 256, 0, 0, 3, 0},
               {"GeForce FX", 96, 0, 0, 2, 0},           {"GeForce", 300, 0, 0, 3, 0},
               {"ATI Radeon X800", 256, 0, 0, 3, 1},     {"ATI Radeon X800", 256, 1, 0, 2, 1},
               {"ATI RADEON", 256, 0, 1, 2, 1},          {"ATI Radeon", 100, 0, 0, 1, 1},
               {"Other card", 1024, 0, 0, 1, 0}};
  for (const Case& c : cases) {
    RenderDevice::vista = c.vista;
    RenderDevice::d3d10_present = c.d3d10;
    // Rating a card also sets this flag, so it is cleared to make sure the value checked below
    // comes from this row.
    RenderDevice::radeon_adapter = 0;
    EXPECT_EQ(adapter_tier_for(c.description, c.mb), c.tier) << c.description << " " << c.mb;
    EXPECT_EQ(RenderDevice::radeon_adapter, c.radeon) << c.description;
  }
  // At creation the device rates the card it runs on: 256 MB, no known maker.
  RenderDevice::vista = RenderDevice::d3d10_present = -1;
  ASSERT_TRUE(InitEngine(nullptr));
  EXPECT_EQ(RenderDevice::video_memory_mb, 256);
  D3DADAPTER_IDENTIFIER9 id{};
  ASSERT_EQ(RenderDevice::d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_EQ(RenderDevice::tier, adapter_tier_for(id.Description, 256));
  EXPECT_EQ(RenderDevice::ms_type_applied, 0u) << "the first device never multisamples";
}

TEST_F(RenderDeviceTest, MultisampleRequestsFollowTheMachineRules) {
  ASSERT_TRUE(InitEngine(nullptr));
  // A true result means only that the request was acceptable, not that multisampling will be used:
  // the Vista and 128 MB rows return true and still end with type and quality 0.
  struct Case {
    int8_t vista;
    int32_t mb;
    uint32_t quality;
    bool accepted;
    uint32_t type_after, quality_after;
  } cases[] = {
      {0, 256, 1, true, 1, 1},                            // the device offers 4 levels, kept to 2
      {0, 256, 2, false, 0, 0},                           // never more than 2 levels, so quality 2 is refused
      {0, 256, 3, false, 0, 0}, {1, 256, 1, true, 0, 0},  // Vista: accepted and cleared
      {0, 128, 1, true, 0, 0},                            // little video memory clears it
  };
  for (const Case& c : cases) {
    RenderDevice::vista = c.vista;
    RenderDevice::d3d10_present = 0;
    RenderDevice::radeon_adapter = 0;
    RenderDevice::video_memory_mb = c.mb;
    RenderDevice::ms_type_requested = RenderDevice::ms_quality_requested = 0;
    EXPECT_EQ(RenderDevice::set_multisample(c.quality, D3DMULTISAMPLE_NONMASKABLE), c.accepted) << c.quality;
    EXPECT_EQ(RenderDevice::ms_type_requested, c.type_after) << c.quality << " vista " << int(c.vista);
    EXPECT_EQ(RenderDevice::ms_quality_requested, c.quality_after) << c.quality;
    // The level count is checked only off Vista. It has to be 2 there even for the refused
    // qualities and for the row with little memory.
    if (!c.vista) {
      EXPECT_EQ(RenderDevice::ms_quality_levels, 2u);
    }
  }
  // The accepted request reaches the device through a mode change.
  RenderDevice::vista = 0;
  // The last row left 128 MB, which would clear the request again, so the larger size is restored
  // first.
  RenderDevice::video_memory_mb = 256;
  RenderDevice::ms_type_requested = RenderDevice::ms_quality_requested = 0;
  ASSERT_TRUE(RenderDevice::set_multisample(1, D3DMULTISAMPLE_NONMASKABLE));
  // set_multisample only records a request. The device was created without multisampling, and it
  // takes a reset with new present parameters to turn it on.
  ASSERT_EQ(RenderDevice::change_mode(1, 1024, 768), 1);
  EXPECT_EQ(RenderDevice::ms_type_applied, 1u);
  EXPECT_EQ(null_device()->present_parameters().MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);
  // Direct3D 9 allows multisampling only with the discard swap effect, so the two must change
  // together.
  EXPECT_EQ(null_device()->present_parameters().SwapEffect, D3DSWAPEFFECT_DISCARD);
}

}  // namespace QM_FILE_LOCAL
