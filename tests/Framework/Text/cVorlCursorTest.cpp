/*
 * Checks how the mouse pointer is placed, hidden and drawn, against a null device. Positions
 * convert between screen pixels and a virtual screen of 1024 by 768, and the pointer shows either
 * as the device's cursor or as a sprite drawn in software. The current cursor, hide count and
 * software mode are static, so teardown resets the last two before the next test.
 */
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cVorlCursor.h"
#include "Platform/win32/Win32Input.h"
#include "tools/fontgen/FontGen.h"

class cVorlCursorTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    const std::string path = temp / "Cursor.tga";
    WriteFile(path, fontgen::tga_image(32, 32, std::vector<uint8_t>(32 * 32 * 4, 0xFF)));
    ASSERT_EQ(cursor.Load(path.c_str(), 16, 8), 0);
  }
  void TearDown() override {
    cVorlCursor::SetSoftwareCursor(false);
    while (cVorlCursor::GetHideCount() > 0) cVorlCursor::Unhide();
    cursor.Load("", 0, 0);
    TextDisplayTest::TearDown();
  }
  void Windowed(int16_t left, int16_t top, int16_t frame, int16_t caption) {
    g_WindowState.windowed = 1;
    g_WindowState.left = left;
    g_WindowState.top = top;
    g_WindowState.frameWidth = frame;
    g_WindowState.captionHeight = caption;
  }

  cVorlCursor cursor;
};

TEST_F(cVorlCursorTest, PointerPositionsConvertBothWays) {
  // Reading scales by virtual size over screen size and truncates: in mode 4, 1280 by 1024, x 1279
  // gives 1023.2 and so 1023, and y 1023 gives 767.25 and so 767.
  struct Case {
    int16_t mode;
    int screenX, screenY;
    int16_t virtualX, virtualY;
  } cases[] = {
      {1, 400, 300, 512, 384},
      {2, 400, 300, 400, 300},
      {4, 1279, 1023, 1023, 767},
      {0, 639, 479, 1022, 766},
  };
  for (const Case& c : cases) {
    SetMode(c.mode);
    SetCursorPos(c.screenX, c.screenY);
    int16_t p[2];
    GetMousePosition(p);
    EXPECT_EQ(p[0], c.virtualX) << c.mode;
    EXPECT_EQ(p[1], c.virtualY) << c.mode;
    float fx, fy;
    GetMousePositionFloat(&fx, &fy);
    EXPECT_NEAR(fx, c.screenX * 1024.0f / VorlDisplayLink::GetScreenWidth(), 1e-3);
  }
  SetMode(1);
  SetMousePosition(512, 384);
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 400);
  EXPECT_EQ(at.y, 300);
  // One past the last virtual pixel is not clamped: 1024 * 800 / 1024 is 800.
  const int16_t point[2] = {1024, 768};
  SetMousePositionPoint(point);
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 800);
  EXPECT_EQ(at.y, 600);
  // The float form truncates.
  SetMousePosition(1.0f, 1.0f);
  // 1 * 800 / 1024 is 0.78, which rounding would have turned into 1.
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 0);
}

TEST_F(cVorlCursorTest, WindowedPositionsAreTakenFromTheClientOrigin) {
  SetMode(2);
  // The client origin is left plus frame, 97 + 3 = 100, and top plus caption, 30 + 20 = 50. Mode 2
  // scales by 1, so only this offset shows.
  Windowed(97, 30, 3, 20);
  SetCursorPos(100, 50);
  int16_t x, y;
  GetMousePositionXY(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Going back the client origin is not added.
  SetMousePosition(0, 0);
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
}

TEST_F(cVorlCursorTest, HideCountNests) {
  cursor.Activate(true);
  null->ShowCursor(TRUE);
  cVorlCursor::Hide();
  cVorlCursor::Hide();
  EXPECT_FALSE(null->cursor_visible());
  cVorlCursor::Unhide();
  EXPECT_FALSE(null->cursor_visible());
  EXPECT_EQ(cVorlCursor::GetHideCount(), 1);
  cVorlCursor::Unhide();
  EXPECT_TRUE(null->cursor_visible());
  // One Unhide too many leaves the count at 0; a negative count would swallow the next Hide.
  cVorlCursor::Unhide();
  EXPECT_EQ(cVorlCursor::GetHideCount(), 0);
}

TEST_F(cVorlCursorTest, ActivationSetsTheDeviceCursorPicture) {
  cursor.Activate(false);
  EXPECT_EQ(cVorlCursor::GetCurrent(), &cursor);
  EXPECT_EQ(cVorlCursor::GetCurrentTexture(), cursor.GetImage());
  EXPECT_EQ(null->cursor_hot_spot_x(), 16u);
  EXPECT_EQ(null->cursor_hot_spot_y(), 8u);
  EXPECT_EQ(null->cursor_width(), 32u);
  // Not again unless forced.
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(cursor.GetImage()->GetTexture()->GetSurfaceLevel(0, &level), D3D_OK);
  // The hot spot 1, 1 serves as a marker: it stays while the device cursor is untouched, and 16
  // comes back once the picture is set again.
  ASSERT_EQ(null->SetCursorProperties(1, 1, level), D3D_OK);
  level->Release();
  cursor.Activate(false);
  EXPECT_EQ(null->cursor_hot_spot_x(), 1u);
  cursor.Activate(true);
  EXPECT_EQ(null->cursor_hot_spot_x(), 16u);

  // A cursor whose picture failed activates without touching the device cursor, draws
  // nothing, and a deleted cursor stops being current.
  {
    cVorlCursor broken;
    EXPECT_EQ(broken.Load((temp / "None.png").c_str(), 3, 3), 5);
    broken.Activate(false);
    EXPECT_EQ(cVorlCursor::GetCurrent(), &broken);
    EXPECT_EQ(null->cursor_hot_spot_x(), 16u);
    // x sits in the low 16 bits and y in the high 16. With software mode on as well, the missing
    // picture is what keeps Draw from drawing.
    cVorlCursor::SetDrawnPosition(100 | (100 << 16));
    cVorlCursor::SetSoftwareCursor(true);
    cVorlCursor::Draw();
    EXPECT_TRUE(sprite->draws.empty());
    cVorlCursor::SetSoftwareCursor(false);
  }
  // Destroying the current cursor leaves none; the one active before it does not return.
  EXPECT_EQ(cVorlCursor::GetCurrent(), nullptr);
}

TEST_F(cVorlCursorTest, SoftwareCursorDrawsAtTheFrozenPosition) {
  // The position is scaled and truncated, and the hot spot is taken off unscaled: in mode 4, 300 *
  // 1.25 = 375 and 200 * 1.33333 = 266.67, so 266, less 16 and 8.
  struct Case {
    int16_t mode;
    float x, y;
  } cases[] = {{2, 300 - 16, 200 - 8}, {4, 375 - 16, 266 - 8}};
  cursor.Activate(true);
  for (const Case& c : cases) {
    SetMode(c.mode);
    sprite->draws.clear();
    cVorlCursor::Draw();
    EXPECT_TRUE(sprite->draws.empty()) << "the device cursor shows";
    cVorlCursor::SetDrawnPosition(300 | (200 << 16));
    cVorlCursor::SetSoftwareCursor(true);
    EXPECT_FALSE(null->cursor_visible());
    cVorlCursor::Draw();
    ASSERT_EQ(sprite->draws.size(), 1u);
    EXPECT_FLOAT_EQ(sprite->draws[0].At(0, 0).x, c.x);
    EXPECT_FLOAT_EQ(sprite->draws[0].At(0, 0).y, c.y);
    EXPECT_EQ(sprite->draws[0].Width(), 32);
    EXPECT_EQ(sprite->draws[0].colour, 0xFFFFFFFFu);
    // The end of a drag.
    cVorlCursor::SetDrawnPosition(-1);
    cVorlCursor::SetSoftwareCursor(false);
    EXPECT_TRUE(null->cursor_visible());
  }
}
