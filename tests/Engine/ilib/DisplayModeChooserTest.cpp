/*
 * Checks which display mode the chooser settles on, using a null Direct3D 9 adapter and a dialog
 * that runs without a screen. A test shapes the adapter profile, creates the Direct3D object, and
 * then run_watched calls the chooser and opens the dialog a second time under watched_proc. That
 * second run fills g_mode_texts and lets g_player act, while the choice itself is read from
 * display_mode_selection. Adapter profile, window system and Direct3D pointer are shared by all
 * the tests, so the fixture resets them around each one.
 */
#include "Engine/ilib/DisplayModeChooser.h"

#include "Engine/FrameworkDouble.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

std::vector<std::string> g_mode_texts;
std::function<void(HWND)> g_player;

// The chooser's own procedure, with a look at the mode list and a player's moves once the
// dialog is up.
INT_PTR CALLBACK watched_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The real procedure goes first because it fills the list; reading the list before this call
  // would find no modes.
  const INT_PTR result = display_mode_dialog_proc(dialog, message, wparam, lparam);
  if (message == WM_INITDIALOG) {
    g_mode_texts.clear();
    const LRESULT count = SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // CB_GETLBTEXT is given no buffer size, so the array must outsize the longest entry; "1,600
      // x 1,200 x 32 60Hz" takes 23 characters and a terminator.
      char text[128] = {};
      SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      g_mode_texts.push_back(text);
    }
    // Runs after the texts are copied, so g_mode_texts shows the list as it stood before the
    // player's moves.
    if (g_player) g_player(dialog);
  }
  return result;
}

void pick_mode(HWND dialog, int position) {
  SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_SETCURSEL, position, 0);
  // CB_SETCURSEL does not notify the dialog, so the selection change is sent by hand as a real
  // click would send it.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MODE_LIST, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_MODE_LIST)));
}

class DisplayModeChooser : public ::testing::Test {
protected:
  void SetUp() override {
    // Headless: the dialog ends through its default button.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    win32::ResetWindowSystemForTesting();
    d3d9null::reset_adapter_profile();
    g_player = nullptr;
    // The current display mode is the framework's resolution: 1024 x 768.
    FrameworkDouble::get().resolution = 2;
  }
  void TearDown() override {
    FrameworkDouble::get().resolution = 0;
    // Tests that never call start_direct3d leave this null, hence the check before Release.
    if (RenderDevice::d3d) RenderDevice::d3d->Release();
    RenderDevice::d3d = nullptr;
    d3d9null::reset_adapter_profile();
    g_player = nullptr;
    win32::ResetWindowSystemForTesting();
  }
  // The Direct3D object over the adapter profile as the test has shaped it.
  void start_direct3d() {
    RenderDevice::d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(RenderDevice::d3d, nullptr);
  }
  // Runs the chooser, then the dialog again under watch with the player's moves.
  INT_PTR run_watched(int* adapter, int* mode, D3DFORMAT* format) {
    // The out parameters come from this first run, which g_player cannot influence: only the
    // dialog below uses watched_proc. A player's pick must therefore be checked in
    // display_mode_selection.
    EXPECT_EQ(choose_display_mode(nullptr, nullptr, adapter, mode, format), 1);
    return DialogBoxParamA(nullptr, "Select Device", nullptr, watched_proc, 0);
  }
};

TEST_F(DisplayModeChooser, FindsTableRowsBySize) {
  struct Case {
    int width, height, index;
  } cases[] = {{640, 480, 0}, {1024, 768, 2}, {1280, 1024, 4}, {1600, 1200, 5}, {1152, 864, -1}, {768, 1024, -1}};
  // Width and height are matched in that order: 1024 x 768 is row 2, but 768 x 1024 gives -1.
  for (const Case& c : cases) EXPECT_EQ(find_display_mode(c.width, c.height), c.index) << c.width << "x" << c.height;
}

TEST_F(DisplayModeChooser, WithoutADirect3DObjectThereIsNothingToChoose) {
  int adapter = 7;
  // On this path the result is 0, nothing is written to adapter, and null mode and format pointers
  // are accepted.
  EXPECT_EQ(choose_display_mode(nullptr, nullptr, &adapter, nullptr, nullptr), 0);
  EXPECT_EQ(adapter, 7);
}

TEST_F(DisplayModeChooser, ListsTheTableSizesAndDefaultsToTheCurrentSizeIn32Bits) {
  start_direct3d();
  int adapter = -1, mode = -1;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  ASSERT_EQ(run_watched(&adapter, &mode, &format), IDOK);
  EXPECT_EQ(adapter, 0);
  EXPECT_EQ(format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(mode, 2) << "1024 x 768 is the third X8R8G8B8 mode of the adapter";

  // X8R8G8B8 first, then X1R5G5B5, then R5G6B5; 1152 x 864 is not a table size.
  const std::vector<std::string> sizes = {"640 x 480",   "800 x 600",     "1,024 x 768",
                                          "1,280 x 960", "1,280 x 1,024", "1,600 x 1,200"};
  std::vector<std::string> expected;
  // Three formats of six sizes give 18 entries. Both 16-bit groups read alike, so only the
  // position tells X1R5G5B5 (6 to 11) from R5G6B5 (12 to 17).
  for (const char* bits : {" x 32 60Hz", " x 16 60Hz", " x 16 60Hz"})
    for (const std::string& s : sizes) expected.push_back(s + bits);
  EXPECT_EQ(g_mode_texts, expected);
  EXPECT_EQ(display_mode_selection.format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(display_mode_selection.mode_index, 2);
}

TEST_F(DisplayModeChooser, ThePlayersPickIsTheResult) {
  start_direct3d();
  int adapter, mode;
  D3DFORMAT format;
  g_player = [](HWND dialog) { pick_mode(dialog, 13); };  // the second R5G6B5 entry
  ASSERT_EQ(run_watched(&adapter, &mode, &format), IDOK);
  EXPECT_EQ(g_mode_texts.at(13), "800 x 600 x 16 60Hz");
  EXPECT_EQ(display_mode_selection.format, D3DFMT_R5G6B5);
  // The mode index counts within the format: position 13 less the 12 entries of the first two
  // groups is 1.
  EXPECT_EQ(display_mode_selection.mode_index, 1);

  // Cancel ends the dialog with 0.
  g_player = [](HWND dialog) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  };
  // The result is 0, not IDCANCEL, which is 2.
  EXPECT_EQ(DialogBoxParamA(nullptr, "Select Device", nullptr, watched_proc, 0), 0);
}

TEST_F(DisplayModeChooser, Without32BitModesTheCurrentSizeIn16BitsIsTaken) {
  auto& profile = d3d9null::adapter_profile();
  std::vector<D3DDISPLAYMODE> kept;
  for (const D3DDISPLAYMODE& m : profile.modes)
    if (m.Format == D3DFMT_R5G6B5) kept.push_back(m);
  // With only the six R5G6B5 modes left, 1024 x 768 is still found at index 2, now in 16 bits.
  profile.modes = kept;
  start_direct3d();
  int adapter, mode;
  D3DFORMAT format;
  ASSERT_EQ(run_watched(&adapter, &mode, &format), IDOK);
  EXPECT_EQ(format, D3DFMT_R5G6B5);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(g_mode_texts.size(), 6u);
}

TEST_F(DisplayModeChooser, AnAdapterWithoutTableSizesLeavesTheListEmptyAndTheFirstChoice) {
  auto& profile = d3d9null::adapter_profile();
  profile.modes = {{1152, 864, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 0, D3DFMT_R5G6B5}};
  start_direct3d();
  int adapter = -1, mode = -1;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  ASSERT_EQ(run_watched(&adapter, &mode, &format), IDOK);
  // Neither 1152 x 864 nor 1920 x 1080 is a table size, yet the dialog still ends with IDOK and
  // the choice stays at adapter 0, mode 0.
  EXPECT_TRUE(g_mode_texts.empty());
  EXPECT_EQ(adapter, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(format, D3DFMT_X8R8G8B8);
}

TEST_F(DisplayModeChooser, ARefreshRateOfZeroShowsNoHertz) {
  auto& profile = d3d9null::adapter_profile();
  profile.modes = {{1024, 768, 0, D3DFMT_X8R8G8B8}};
  start_direct3d();
  int adapter, mode;
  D3DFORMAT format;
  ASSERT_EQ(run_watched(&adapter, &mode, &format), IDOK);
  ASSERT_EQ(g_mode_texts.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // end of the text open.
  EXPECT_EQ(g_mode_texts[0].rfind("1,024 x 768 x 32", 0), 0u) << g_mode_texts[0];
  EXPECT_EQ(g_mode_texts[0].find("Hz"), std::string::npos);
}

}  // namespace QM_FILE_LOCAL
