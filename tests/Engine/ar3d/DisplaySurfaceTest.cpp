#include "SysFixture.h"

#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/RemapSet.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/Pixel.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "Platform/win32/LittleEndian.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DisplaySurfaceTest : public SysFixture {
protected:
  void SetUp() override {
    SysFixture::SetUp();
    ASSERT_TRUE(InitEngine(nullptr));
  }
  TempFolder folder_;
};

TEST_F(DisplaySurfaceTest, TheLockStackUnwindsInOrder) {
  DisplaySurface s;
  ASSERT_TRUE(s.create(8, 4, 7));
  EXPECT_EQ(s.owned, 1u);
  EXPECT_EQ(s.get_width(), 8u);
  EXPECT_EQ(s.get_height(), 4u);
  EXPECT_EQ(s.byte_size(), 8u * 4u * 4u);
  EXPECT_EQ(s.pixel_format, 7);

  // Each case: the state before, the operations (s: save_and_unlock, r: restore_lock,
  // S: save_and_lock, R: restore_unlock) and the lock state after each.
  const struct {
    bool locked;
    const char* steps;
    const char* after;
  } cases[] = {
      {true, "ssrr", "0001"},   // nested pairs on a locked surface: the inner pair changes nothing
      {true, "SR", "11"},       // save_and_lock on a locked surface changes nothing
      {false, "SR", "10"},      // ... on an unlocked one locks it for the pair only
      {false, "sSRr", "0100"},  // mixed pairs unwind newest first
      {true, "r", "1"},         // an empty stack gives nothing back
      {false, "R", "0"},
  };
  for (const auto& c : cases) {
    s.unlock();
    if (c.locked) {
      ASSERT_TRUE(s.lock());
    }
    std::string got;
    for (const char* p = c.steps; *p; ++p) {
      switch (*p) {
        case 's': s.save_and_unlock(); break;
        case 'r': s.restore_lock(); break;
        case 'S': s.save_and_lock(); break;
        case 'R': s.restore_unlock(); break;
      }
      got += s.locked ? '1' : '0';
    }
    EXPECT_EQ(got, c.after) << c.steps;
    EXPECT_EQ(s.lock_depth, 0) << c.steps;
  }

  // Reattaching a locked surface leaves the new one locked, described afresh.
  IDirect3DSurface9* other = nullptr;
  ASSERT_EQ(RenderDevice::device->CreateOffscreenPlainSurface(3, 5, D3DFMT_R5G6B5, D3DPOOL_SCRATCH, &other, nullptr),
            D3D_OK);
  ASSERT_TRUE(s.lock());
  s.reattach(other);
  other->Release();
  EXPECT_EQ(s.locked, 1u);
  EXPECT_EQ(s.surface, other);
  EXPECT_EQ(s.get_width(), 3u);
  EXPECT_EQ(s.bytes_per_pixel, 2u);
  EXPECT_EQ(s.pixel_format, 3);
  EXPECT_NE(s.bits, nullptr);
  s.put_pixel(2, 4, 0xF81F);
  EXPECT_EQ(s.get_pixel(2, 4), 0xF81Fu);
  EXPECT_EQ(s.read_pixel(s.bits + 4 * s.pitch + 4), 0xFFFFF81Fu) << "read by address, sign-extended";
  // A fill in the surface's own format leaves the display's format current.
  const PixelMode display_mode = pixel_get_mode();
  s.fill_rect(0, 0, 1, 1, 0x07E0);
  EXPECT_EQ(s.get_pixel(1, 1), 0x07E0u);
  EXPECT_EQ(s.get_pixel(2, 1), 0u);
  EXPECT_EQ(pixel_get_mode(), display_mode);
  ASSERT_NE(s.pixel_writer(), nullptr);
  s.pixel_writer()(s.bits + 2, 0xABCD1234);
  EXPECT_EQ(s.get_pixel(1, 0), 0x1234u) << "the 16-bit writer stores two bytes";
  s.release();
  EXPECT_EQ(s.surface, nullptr);
  EXPECT_EQ(s.locked, 0u);
}

TEST_F(DisplaySurfaceTest, ABmpWrittenFromASurfaceReadsBackByteForByte) {
  // Red channel through a halving ramp; green and blue as they are.
  D3DGAMMARAMP ramp{};
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = static_cast<WORD>((i / 2) << 8);
    ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);
  }
  RenderDevice::device->SetGammaRamp(0, 0, &ramp);

  const struct {
    int32_t code;
    uint32_t pixels[2][3];  // native values, top row first
    uint8_t bgr[2][3][3];   // what the file holds per pixel, top row first
  } cases[] = {
      {7,
       {{0x00FF0000, 0x0000FF00, 0x000000FF}, {0x00102030, 0x00000000, 0x00FFFFFF}},
       {{{0, 0, 127}, {0, 255, 0}, {255, 0, 0}}, {{0x30, 0x20, 0x08}, {0, 0, 0}, {255, 255, 127}}}},
      {3,
       {{0xF800, 0x07E0, 0x001F}, {0x0000, 0xFFFF, 0x8410}},
       // The pixel layer fills the bits below a channel's top five or six from the next
       // channel down.
       {{{0, 0, 0x7C}, {0, 0xFC, 0x03}, {0xF8, 0x03, 0}}, {{0, 0, 0}, {0xF8, 0xFF, 0x7F}, {0x80, 0x82, 0x42}}}},
  };
  for (const auto& c : cases) {
    DisplaySurface s;
    ASSERT_TRUE(s.create(3, 2, c.code));
    ASSERT_TRUE(s.lock());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) s.put_pixel(x, y, c.pixels[y][x]);
    s.unlock();
    const std::string path = folder_.Path() + "/shot" + std::to_string(c.code) + ".bmp";
    const PixelMode display_mode = pixel_get_mode();
    ASSERT_EQ(s.save_bmp(path.c_str()), 1);
    EXPECT_EQ(s.locked, 0u) << "the lock state is given back";
    EXPECT_EQ(pixel_get_mode(), display_mode);

    std::vector<uint8_t> expected = {'B', 'M'};
    append_le(expected, 54 + 18, 4);
    append_le(expected, 0, 4);
    append_le(expected, 54, 4);
    append_le(expected, 40, 4);
    append_le(expected, 3, 4);
    append_le(expected, 2, 4);
    append_le(expected, 1, 2);
    append_le(expected, 24, 2);
    append_le(expected, 0, 4);
    append_le(expected, 18, 4);
    expected.resize(54, 0);
    for (int y = 1; y >= 0; --y)
      for (int x = 0; x < 3; ++x) expected.insert(expected.end(), c.bgr[y][x], c.bgr[y][x] + 3);
    const std::vector<uint8_t> got = read_all(path);
    EXPECT_EQ(got, expected) << "format " << c.code;
  }
}

TEST_F(DisplaySurfaceTest, RemapTablesFromThePaletteFileGiveTheirEntries) {
  // A palette file: 8 bytes of header, then entry i = (i, 255 - i, i * 7).
  std::vector<uint8_t> file = {'P', 'A', 'L', 0, 1, 2, 3, 4};
  for (int i = 0; i < 256; ++i) {
    file.push_back(static_cast<uint8_t>(i));
    file.push_back(static_cast<uint8_t>(255 - i));
    file.push_back(static_cast<uint8_t>(i * 7));
  }
  const std::string path = folder_.Path() + "/PAL_STD.RES";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  win32::ClearPathCache();

  ASSERT_EQ(DisplayFormat::load_palette(path.c_str()), 1);
  EXPECT_EQ(DisplayFormat::palette_loaded, 1);
  EXPECT_EQ(DisplayFormat::palette[200][0], 200);
  EXPECT_EQ(DisplayFormat::palette[200][1], 55);
  EXPECT_EQ(DisplayFormat::palette[200][2], uint8_t(200 * 7));

  uint8_t rgb[768];
  ASSERT_TRUE(read_palette_file(path.c_str(), rgb));
  RemapSet argb;
  argb.set_palette(rgb, nullptr);
  argb.build_argb(true);
  EXPECT_EQ(argb.table32[0], 0xFF00FF00u);
  EXPECT_EQ(argb.table32[16], 0xFF10EF70u);
  EXPECT_EQ(argb.table32[254], 0xFFFE01F2u);
  EXPECT_EQ(argb.table32[255], 0x00FF00F9u) << "the last entry is transparent";
  argb.build_argb(false);
  EXPECT_EQ(argb.table32[255], 0xFFFF00F9u);

  // Tables in a surface's own format, whatever the display's.
  DisplaySurface s16, s32;
  ASSERT_TRUE(s16.create(4, 4, 3));
  ASSERT_TRUE(s32.create(4, 4, 7));
  RemapSet for16, for32;
  for16.for_surface(rgb, &s16);
  for32.for_surface(rgb, &s32);
  ASSERT_NE(for16.table16, nullptr);
  EXPECT_EQ(for16.table32, nullptr);
  EXPECT_EQ(for16.table16[0], 0x07E0u) << "(0, 255, 0) in R5G6B5";
  EXPECT_EQ(for16.table16[255], 0xF81Fu) << "(255, 0, 249)";
  ASSERT_NE(for32.table32, nullptr);
  EXPECT_EQ(for32.table32[16], 0x0010EF70u);
  RemapSet copy;
  copy.copy(for16);
  ASSERT_NE(copy.table16, nullptr);
  EXPECT_EQ(copy.table16[255], 0xF81Fu);
  EXPECT_EQ(copy.palette[3 * 9 + 1], 246);

  PaletteHolder holder(path.c_str());
  EXPECT_EQ(holder.table[4 * 9], 9);
  EXPECT_EQ(holder.table[4 * 9 + 1], 246);
  EXPECT_EQ(holder.table[4 * 9 + 2], 63);
  EXPECT_EQ(holder.table[4 * 9 + 3], 0);

  // A palette file that is missing or short changes nothing and says so.
  const std::string short_path = folder_.Path() + "/short.res";
  std::ofstream(short_path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 300);
  win32::ClearPathCache();
  for (const std::string& bad : {folder_.Path() + "/none.res", short_path}) {
    EXPECT_EQ(DisplayFormat::load_palette(bad.c_str()), 0) << bad;
    EXPECT_EQ(DisplayFormat::palette[200][1], 55) << bad;
  }
}

TEST_F(DisplaySurfaceTest, ADisplayWithoutAPixelCodeFallsBackToR5G6B5WithABox) {
  ErrorBoxRecorder boxes;
  IDirect3DDevice9* device = RenderDevice::device;
  DisplayFormat::init(nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Cannot determine the pixel format of this display mode.");
  EXPECT_EQ(DisplayFormat::pixel_format, 3);
  EXPECT_EQ(pixel_get_mode(), 3);
  EXPECT_EQ(format_to_code(D3DFMT_A2R10G10B10), -1) << "a format with no code takes the same way";
  DisplayFormat::init(device);
  EXPECT_TRUE(boxes.boxes.size() == 1u);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(DisplayFormat::pixel_format, format_to_code(mode.Format));
  EXPECT_EQ(pixel_get_mode(), DisplayFormat::pixel_format);
}

// The surface as rows of characters: '.' for the background, else the remap index drawn there
// (the table maps index i to i + 1, so 0 stays apart from the background).
std::vector<std::string> Rows(const DisplaySurface& s) {
  std::vector<std::string> rows;
  for (uint32_t y = 0; y < s.get_height(); ++y) {
    std::string row;
    for (uint32_t x = 0; x < s.get_width(); ++x) {
      const uint32_t v = s.get_pixel(static_cast<int>(x), static_cast<int>(y));
      row += v == 0 ? '.' : v == 256 ? 'F' : static_cast<char>('0' + v - 1);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(DisplaySurfaceTest, BitmapsDrawByKindMirrorAndClipAndNeverPastTheSurface) {
  // A 3 x 2 bitmap (index 255 top right) and the same as a run-length sprite, whose top right
  // pixel is a transparent run of one.
  const uint8_t bitmap[] = {3, 0, 2, 0, 1, 2, 255, 3, 4, 5};
  const uint8_t rle[] = {3, 0, 2, 0, 1, 2, 0xFF, 3, 4, 5};
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) table[i] = i + 1;
  const DisplaySurface::BitmapClip right{1, 0, 2, 1};
  const struct {
    DisplaySurface::BitmapKind kind;
    const uint8_t* data;
    int x, y;
    bool mirrored;
    const DisplaySurface::BitmapClip* clip;
    std::vector<std::string> rows;
  } cases[] = {
      {DisplaySurface::BITMAP_OPAQUE, bitmap, 1, 1, false, nullptr, {"......", ".12F..", ".345..", "......"}},
      {DisplaySurface::BITMAP_KEYED, bitmap, 1, 1, false, nullptr, {"......", ".12...", ".345..", "......"}},
      {DisplaySurface::BITMAP_RLE, rle, 1, 1, false, nullptr, {"......", ".12...", ".345..", "......"}},
      {DisplaySurface::BITMAP_OPAQUE, bitmap, 1, 1, true, nullptr, {"......", ".F21..", ".543..", "......"}},
      {DisplaySurface::BITMAP_RLE, rle, 1, 1, true, nullptr, {"......", "..21..", ".543..", "......"}},
      {DisplaySurface::BITMAP_OPAQUE, bitmap, 1, 1, false, &right, {"......", "..2F..", "..45..", "......"}},
      {DisplaySurface::BITMAP_KEYED, bitmap, 1, 1, true, &right, {"......", "..21..", "..43..", "......"}},
      {DisplaySurface::BITMAP_RLE, rle, 1, 1, false, &right, {"......", "..2...", "..45..", "......"}},
      // Partly or wholly off the surface: only what lands on it is drawn.
      {DisplaySurface::BITMAP_OPAQUE, bitmap, 4, 3, false, nullptr, {"......", "......", "......", "....12"}},
      {DisplaySurface::BITMAP_RLE, rle, -2, -1, false, nullptr, {"5.....", "......", "......", "......"}},
      {DisplaySurface::BITMAP_KEYED, bitmap, -2, 0, true, &right, {"1.....", "3.....", "......", "......"}},
      {DisplaySurface::BITMAP_OPAQUE, bitmap, 6, 0, false, nullptr, {"......", "......", "......", "......"}},
  };
  DisplaySurface s;
  ASSERT_TRUE(s.create(6, 4, 7));
  ASSERT_TRUE(s.lock());
  for (const auto& c : cases) {
    s.fill_rect(0, 0, 5, 3, 0);
    s.draw_bitmap(c.kind, c.x, c.y, c.data, c.mirrored, c.clip, table, nullptr);
    EXPECT_EQ(Rows(s), c.rows) << "kind " << c.kind << " at " << c.x << "," << c.y << (c.mirrored ? " mirrored" : "")
                               << (c.clip ? " clipped" : "");
  }

  // Without a table the palette gives the colours, in the surface's own format.
  DisplaySurface s16;
  ASSERT_TRUE(s16.create(4, 2, 3));
  ASSERT_TRUE(s16.lock());
  uint8_t palette[768] = {};
  palette[3 * 4] = 255;  // index 4: red
  s16.draw_bitmap(DisplaySurface::BITMAP_OPAQUE, 0, 0, bitmap, false, nullptr, nullptr, palette);
  EXPECT_EQ(pixel_get_mode(), 3) << "the surface's format is the pixel layer's";
  EXPECT_EQ(s16.get_pixel(1, 1), 0xF800u) << "red in R5G6B5";
  EXPECT_EQ(s16.get_pixel(0, 0), 0u);
}

TEST(SegmentDistanceTest, SquaredDistanceToASegment) {
  const struct {
    float ax, ay, bx, by, px, py, expected;
  } cases[] = {
      {0, 0, 10, 0, 5, 3, 9},    // beside the segment
      {0, 0, 10, 0, 13, 4, 25},  // beyond B: |BP|^2
      {0, 0, 10, 0, -3, 4, 25},  // before A: |AP|^2
      {0, 0, 10, 0, 10, 2, 4},   // level with B
      {1, 1, 1, 1, 4, 5, 25},    // a point segment: |AP|^2
      {0, 0, 4, 4, 0, 4, 8},     // diagonal
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(segment_distance_sq(c.ax, c.ay, c.bx, c.by, c.px, c.py), c.expected) << c.px << "," << c.py;
}

}  // namespace QM_FILE_LOCAL
