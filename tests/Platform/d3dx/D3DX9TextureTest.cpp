/*
 * Builds small image files in memory, loads them through the D3DX texture functions and compares
 * the decoded texels with values worked out by hand. The helpers at the top write TGA, BMP, PNG
 * and DDS bytes, and pixels() locks a level and turns it into A8R8G8B8 values whatever its format.
 * The tests then cover decoding, mip chains, cube maps, colour keys, resizing, damaged input and
 * saving. Tests that use files work in a temporary folder made current for their duration, so
 * plain relative names are enough.
 */
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "TempFolder.h"
#include "Platform/d3dx/D3DXTestDevice.h"
#include "Platform/win32/LittleEndian.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <functional>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

typedef std::vector<BYTE> Bytes;

// The cast keeps the low byte, so callers can pass a shifted value without masking it.
void put8(Bytes& b, DWORD v) { b.push_back(static_cast<BYTE>(v)); }

// A TGA file: header, then the payload as given.
Bytes tga(BYTE type, BYTE bits, BYTE descriptor, UINT w, UINT h, const Bytes& payload) {
  // The header comes to 18 bytes: three single bytes, five of colour map data, four 16-bit fields
  // and two more bytes. One byte of payload therefore gives the 19-byte files among the damaged
  // cases.
  Bytes b;
  put8(b, 0);  // no id
  put8(b, 0);  // no colour map
  put8(b, type);
  for (int i = 0; i < 5; ++i) put8(b, 0);
  append_le16(b, 0);
  append_le16(b, 0);
  append_le16(b, w);
  append_le16(b, h);
  put8(b, bits);
  // Bit 0x20 means that rows run top-down and bit 0x10 that texels run right to left; with
  // neither, the file starts at the bottom left. The low four bits give the number of alpha bits.
  put8(b, descriptor);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// 24-bit BMP from top-down ARGB pixels.
Bytes bmp24(UINT w, UINT h, const std::vector<DWORD>& pixels) {
  // Rows are padded to a multiple of four bytes. A width of 3 gives 9 bytes of colour and a row of
  // 12.
  const UINT row = (w * 3 + 3) & ~3u;
  Bytes b = {'B', 'M'};
  // The whole size is 14 bytes of file header, 40 of info header and the padded rows. The same 54
  // is written below as the offset of the pixel data.
  append_le32(b, 54 + row * h);
  append_le32(b, 0);
  append_le32(b, 54);
  append_le32(b, 40);
  append_le32(b, w);
  append_le32(b, h);
  append_le16(b, 1);
  append_le16(b, 24);
  for (int i = 0; i < 6; ++i) append_le32(b, 0);
  // BMP stores the bottom row first. The test sits in front of the decrement's effect, so the
  // unsigned counter stops after row 0 instead of wrapping.
  for (UINT y = h; y-- > 0;) {
    for (UINT x = 0; x < w; ++x) {
      const DWORD p = pixels[y * w + x];
      put8(b, p);
      put8(b, p >> 8);
      put8(b, p >> 16);
    }
    for (UINT k = w * 3; k < row; ++k) put8(b, 0);
  }
  return b;
}

Bytes png(int w, int h, int comp, const Bytes& data) {
  Bytes out;
  // The writer hands its output to the callback, which appends it to the vector passed as context.
  // The last argument is the length of a row in bytes, with no padding between rows.
  stbi_write_png_to_func(
      [](void* context, void* d, int size) {
        auto* o = static_cast<Bytes*>(context);
        o->insert(o->end(), static_cast<BYTE*>(d), static_cast<BYTE*>(d) + size);
      },
      &out, w, h, comp, data.data(), w * comp);
  return out;
}

// The pixel layout part of a DDS header. In the constants below, flags of 0x4 go with a fourcc and
// no masks, 0x40 with colour masks, and 0x41 with colour masks plus an alpha mask.
struct DdsFormat {
  DWORD flags, fourcc, bits, r, g, b, a;
};
const DdsFormat kArgb32 = {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const DdsFormat kR5G6B5 = {0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
const DdsFormat kDxt1 = {0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0};
const DdsFormat kDxt3 = {0x4, D3DFMT_DXT3, 0, 0, 0, 0, 0};
const DdsFormat kDxt5 = {0x4, D3DFMT_DXT5, 0, 0, 0, 0, 0};

// Magic number, 124-byte header and payload, 128 bytes before the first texel. The size argument
// exists so that a test can write a wrong header size; it changes the field and not the number of
// bytes written.
Bytes dds(UINT w, UINT h, UINT levels, const DdsFormat& f, DWORD caps2, const Bytes& payload, DWORD size = 124) {
  Bytes b;
  append_le32(b, 0x20534444);
  append_le32(b, size);
  // The flag that announces a level count is added only for more than one level, though the count
  // itself is written either way.
  append_le32(b, 0x1007 | (levels > 1 ? 0x20000 : 0));
  append_le32(b, h);
  append_le32(b, w);
  append_le32(b, 0);
  append_le32(b, 0);
  append_le32(b, levels);
  for (int i = 0; i < 11; ++i) append_le32(b, 0);
  append_le32(b, 32);
  append_le32(b, f.flags);
  append_le32(b, f.fourcc);
  append_le32(b, f.bits);
  append_le32(b, f.r);
  append_le32(b, f.g);
  append_le32(b, f.b);
  append_le32(b, f.a);
  append_le32(b, 0x1000);
  append_le32(b, caps2);
  for (int i = 0; i < 3; ++i) append_le32(b, 0);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// Little-endian words put an A8R8G8B8 value into the file as blue, green, red, alpha.
Bytes words(const std::vector<DWORD>& v) {
  Bytes b;
  for (DWORD d : v) append_le32(b, d);
  return b;
}

// Decodes one texel at a time, stepping rows by the pitch of the lock and not by the width, since
// a locked row may be longer than its texels.
std::vector<DWORD> read_rows(D3DFORMAT format, UINT w, UINT h, const D3DLOCKED_RECT& lr) {
  std::vector<DWORD> out;
  const UINT bpp = d3d9_bytes_per_pixel(format);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) {
      // A recognisable filler: a decode that wrote nothing would show this value in the
      // comparison.
      D3DCOLOR c = 0xDEADBEEF;
      d3d9_decode_color(format, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * bpp, &c);
      out.push_back(c);
    }
  return out;
}

// If the description or the lock fails, the result is empty, so the comparison in the test fails
// and no unset memory is read.
std::vector<DWORD> pixels(IDirect3DTexture9* t, UINT level = 0) {
  D3DSURFACE_DESC d;
  D3DLOCKED_RECT lr;
  if (t->GetLevelDesc(level, &d) != D3D_OK || t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return {};
  std::vector<DWORD> out = read_rows(d.Format, d.Width, d.Height, lr);
  t->UnlockRect(level);
  return out;
}

// The same for one face. The description depends on the level alone, while lock and unlock also
// name the face.
std::vector<DWORD> pixels(IDirect3DCubeTexture9* t, UINT face, UINT level = 0) {
  D3DSURFACE_DESC d;
  D3DLOCKED_RECT lr;
  const auto f = static_cast<D3DCUBEMAP_FACES>(face);
  if (t->GetLevelDesc(level, &d) != D3D_OK || t->LockRect(f, level, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK)
    return {};
  std::vector<DWORD> out = read_rows(d.Format, d.Width, d.Height, lr);
  t->UnlockRect(f, level);
  return out;
}

// Cleared first, so a failed query gives zeros that a size or format check will notice.
D3DSURFACE_DESC desc(IDirect3DTexture9* t, UINT level = 0) {
  D3DSURFACE_DESC d;
  std::memset(&d, 0, sizeof(d));
  t->GetLevelDesc(level, &d);
  return d;
}

class D3DXTextureTest : public D3DXDeviceTest {
protected:
  // Loads at the file's own size and one level, without filtering.
  HRESULT load_exact(const Bytes& file, IDirect3DTexture9** t, D3DCOLOR key = 0, D3DXIMAGE_INFO* info = nullptr) {
    // With the size kept, one level and no filter, a texel can differ from the file only through
    // decoding or the colour key. A key of 0 switches keying off.
    return D3DXCreateTextureFromFileInMemoryEx(
        device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, key, info, nullptr, t);
  }
  // Default sizes round up to powers of two and default levels build the whole chain, so resizing
  // and mip filtering both take part.
  HRESULT load_default(const Bytes& file, IDirect3DTexture9** t, DWORD filter = D3DX_DEFAULT,
                       D3DFORMAT format = D3DFMT_UNKNOWN) {
    return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                                               D3DX_DEFAULT, D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED, filter,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, t);
  }
};

TEST_F(D3DXTextureTest, EveryKindOfFileDecodesPixelExact) {
  // A packet byte with the top bit set repeats the next texel, low seven bits plus one times: 0x81
  // gives two texels of 0x40.
  Bytes grey_rle = {0x81, 0x40};
  // PNG bytes run red, green, blue, alpha, so 10 20 30 40 is expected as 0x40102030.
  Bytes png_rgba = {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 1, 2, 3, 4};
  // A worked case is the right-to-left run across rows. 0x82 repeats 302010 three times and 0x00
  // brings one literal texel, 030201. The second row of the file is thus 302010, 030201, and
  // mirroring it gives 030201, 302010.
  struct Case {
    const char* what;
    Bytes file;
    UINT width, height;
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT kind;
    std::vector<DWORD> want;  // top-down
  } cases[] = {
      {"TGA 24-bit, rows bottom-up",
       tga(2, 24, 0, 2, 2, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0}),
       2,
       2,
       D3DFMT_X8R8G8B8,
       D3DXIFF_TGA,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
      {"TGA 32-bit, top-down, alpha kept",
       tga(2, 32, 0x28, 2, 1, {0x10, 0x20, 0x30, 0x80, 0, 0, 0, 0}),
       2,
       1,
       D3DFMT_A8R8G8B8,
       D3DXIFF_TGA,
       {0x80302010, 0x00000000}},
      {"TGA 32-bit, bottom-up and right to left",
       tga(2, 32, 0x18, 2, 2, {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x80, 0x07, 0x08, 0x09, 0x40, 0, 0, 0, 0}),
       2,
       2,
       D3DFMT_A8R8G8B8,
       D3DXIFF_TGA,
       {0x00000000, 0x40090807, 0x80060504, 0xFF030201}},
      {"TGA 24-bit run-length, right to left, a run across rows",
       tga(10, 24, 0x30, 2, 2, {0x82, 0x10, 0x20, 0x30, 0x00, 0x01, 0x02, 0x03}),
       2,
       2,
       D3DFMT_X8R8G8B8,
       D3DXIFF_TGA,
       {0xFF302010, 0xFF302010, 0xFF030201, 0xFF302010}},
      {"TGA 32-bit, top-down, right to left",
       tga(2, 32, 0x38, 2, 1, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}),
       2,
       1,
       D3DFMT_A8R8G8B8,
       D3DXIFF_TGA,
       {0x08070605, 0x04030201}},
      {"TGA 32-bit run-length, a run across rows",
       tga(10, 32, 0x28, 3, 2, {0x83, 0x33, 0x22, 0x11, 0xFF, 0x01, 0x77, 0x66, 0x55, 0x44, 0xCC, 0xBB, 0xAA, 0x00}),
       3,
       2,
       D3DFMT_A8R8G8B8,
       D3DXIFF_TGA,
       {0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233, 0x44556677, 0x00AABBCC}},
      {"TGA 8-bit grey run-length",
       tga(11, 8, 0x20, 2, 1, grey_rle),
       2,
       1,
       D3DFMT_X8R8G8B8,
       D3DXIFF_TGA,
       {0xFF404040, 0xFF404040}},
      {"BMP 24-bit with padded rows",
       bmp24(3, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000}),
       3,
       2,
       D3DFMT_X8R8G8B8,
       D3DXIFF_BMP,
       {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000}},
      {"PNG with alpha",
       png(2, 2, 4, png_rgba),
       2,
       2,
       D3DFMT_A8R8G8B8,
       D3DXIFF_PNG,
       {0x40102030, 0xFFFF0000, 0x00000000, 0x04010203}},
      {"PNG grey", png(2, 1, 1, {0x00, 0xFF}), 2, 1, D3DFMT_X8R8G8B8, D3DXIFF_PNG, {0xFF000000, 0xFFFFFFFF}},
      {"DDS A8R8G8B8",
       dds(2, 2, 1, kArgb32, 0, words({0x11223344, 0x80FF0000, 0xFF00FF00, 0x000000FF})),
       2,
       2,
       D3DFMT_A8R8G8B8,
       D3DXIFF_DDS,
       {0x11223344, 0x80FF0000, 0xFF00FF00, 0x000000FF}},
      {"DDS R5G6B5 keeps its format",
       dds(2, 1, 1, kR5G6B5, 0, {0x00, 0xF8, 0xE0, 0x07}),
       2,
       1,
       D3DFMT_R5G6B5,
       D3DXIFF_DDS,
       {0xFFFF0000, 0xFF00FF00}},
  };
  for (const Case& c : cases) {
    IDirect3DTexture9* t = nullptr;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(load_exact(c.file, &t, 0, &info), D3D_OK) << c.what;
    EXPECT_EQ(info.Width, c.width) << c.what;
    EXPECT_EQ(info.ImageFileFormat, c.kind) << c.what;
    EXPECT_EQ(desc(t).Width, c.width) << c.what;
    EXPECT_EQ(desc(t).Height, c.height) << c.what;
    EXPECT_EQ(desc(t).Format, c.format) << c.what;
    EXPECT_EQ(t->GetLevelCount(), 1u) << c.what;
    // Formats without alpha decode as opaque, which is why the 24-bit and 16-bit cases expect 0xFF
    // in the top byte.
    EXPECT_EQ(pixels(t), c.want) << c.what;
    t->Release();
  }
}

TEST_F(D3DXTextureTest, DxtBlocksKeepTheirBytesOrDecodeToTheirPalettes) {
  // Four-colour block: red, blue and the two thirds between them, one index per row.
  const Bytes four = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
  // c0 < c1: three colours, index 2 the half way point, index 3 transparent black.
  const Bytes three = {0x1F, 0x00, 0x00, 0xF8, 0xAA, 0xFF, 0x00, 0x00};
  // DXT5: alpha 255 and 0 with indices 0, 1, 2, 7 for the first four texels; white colour.
  const Bytes dxt5 = {0xFF, 0x00, 0x88, 0x0E, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0};
  // DXT3: explicit alpha 15 and 8 for the first two texels.
  const Bytes dxt3 = {0x8F, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0};
  // Texels are numbered row by row. In the DXT5 case the alphas step between 255 and 0 in
  // sevenths: index 2 is 6/7 of 255, cut to 218 or 0xDA, and index 7 is 1/7, cut to 36 or 0x24. In
  // the DXT3 case the four bits 8 widen to 0x88.
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::pair<int, DWORD>> texels;  // index, A8R8G8B8
  } cases[] = {
      {"DXT1 four colours",
       dds(4, 4, 1, kDxt1, 0, four),
       {{0, 0xFFFF0000}, {5, 0xFF0000FF}, {10, 0xFFAA0055}, {15, 0xFF5500AA}}},
      {"DXT1 three colours and transparency",
       dds(4, 4, 1, kDxt1, 0, three),
       {{0, 0xFF7F007F}, {3, 0xFF7F007F}, {4, 0x00000000}, {8, 0xFF0000FF}}},
      {"DXT5 interpolated alpha",
       dds(4, 4, 1, kDxt5, 0, dxt5),
       {{0, 0xFFFFFFFF}, {1, 0x00FFFFFF}, {2, 0xDAFFFFFF}, {3, 0x24FFFFFF}, {4, 0xFFFFFFFF}}},
      {"DXT3 explicit alpha", dds(4, 4, 1, kDxt3, 0, dxt3), {{0, 0xFFFFFFFF}, {1, 0x88FFFFFF}, {2, 0x00FFFFFF}}},
  };
  for (const Case& c : cases) {
    IDirect3DTexture9* t = nullptr;
    // Asking for A8R8G8B8 forces the block to be unpacked; the load at the end of this test leaves
    // the format open and gets the block back.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, c.file.data(), static_cast<UINT>(c.file.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &t),
              D3D_OK)
        << c.what;
    const std::vector<DWORD> got = pixels(t);
    // Has to stop the case on failure, because the loop indexes got up to texel 15.
    ASSERT_EQ(got.size(), 16u) << c.what;
    for (const auto& texel : c.texels) EXPECT_EQ(got[texel.first], texel.second) << c.what << " texel " << texel.first;
    t->Release();
  }

  // In its own format the block is copied as it is.
  IDirect3DTexture9* t = nullptr;
  const Bytes file = dds(4, 4, 1, kDxt1, 0, four);
  ASSERT_EQ(load_exact(file, &t), D3D_OK);
  EXPECT_EQ(desc(t).Format, D3DFMT_DXT1);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // A 4 x 4 DXT1 image is a single block of eight bytes, so this compares the whole level.
  EXPECT_EQ(Bytes(static_cast<BYTE*>(lr.pBits), static_cast<BYTE*>(lr.pBits) + 8), four);
  t->UnlockRect(0);
  t->Release();
}

TEST_F(D3DXTextureTest, MipLevelsFromTheFileOrFilteredDown) {
  // The file's own levels are used as they are, not recomputed.
  Bytes levels;
  // Black, green and blue levels: filtering the black one could give neither of the others, so
  // their colours prove where the levels came from.
  for (int i = 0; i < 16; ++i) append_le32(levels, 0xFF000000);
  for (int i = 0; i < 4; ++i) append_le32(levels, 0xFF00FF00);
  append_le32(levels, 0xFF0000FF);
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(load_default(dds(4, 4, 3, kArgb32, 0, levels), &t), D3D_OK);
  ASSERT_EQ(t->GetLevelCount(), 3u);
  EXPECT_EQ(pixels(t, 1), std::vector<DWORD>(4, 0xFF00FF00));
  EXPECT_EQ(pixels(t, 2), std::vector<DWORD>(1, 0xFF0000FF));
  t->Release();

  // A single level is filtered down: each texel of a level is the mean of four above.
  std::vector<DWORD> ramp;
  // Grey values 0, 16, 32 up to 240, row by row. The first texel of level 1 averages 0, 16, 64 and
  // 80 to 40, or 0x28, and level 2 averages 40, 72, 168 and 200 to 120.
  for (DWORD i = 0; i < 16; ++i) ramp.push_back(0xFF000000 | (i * 16) * 0x010101);
  ASSERT_EQ(load_default(dds(4, 4, 1, kArgb32, 0, words(ramp)), &t), D3D_OK);
  ASSERT_EQ(t->GetLevelCount(), 3u);
  EXPECT_EQ(pixels(t, 0), ramp);
  EXPECT_EQ(pixels(t, 1), (std::vector<DWORD>{0xFF282828, 0xFF484848, 0xFFA8A8A8, 0xFFC8C8C8}));  // 40 72 168 200
  EXPECT_EQ(pixels(t, 2), std::vector<DWORD>(1, 0xFF787878));                                     // 120
  t->Release();

  // A DXT file without levels gets its chain filtered and packed again.
  const Bytes red_block = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  ASSERT_EQ(load_default(dds(4, 4, 1, kDxt1, 0, red_block), &t), D3D_OK);
  // Levels of 4, 2 and 1 texels. The last two are smaller than a block and still keep the DXT1
  // format.
  ASSERT_EQ(t->GetLevelCount(), 3u);
  EXPECT_EQ(desc(t, 2).Format, D3DFMT_DXT1);
  t->Release();
}

TEST_F(D3DXTextureTest, CubeMapsFromCubeFilesAndFromPlainImages) {
  Bytes faces;
  // A different blue for each face, from 0x20 on face 0 to 0xC0 on face 5, so swapped faces are
  // noticed.
  auto colour = [](UINT f) { return 0xFF000000u | ((f + 1) * 0x20); };
  for (UINT f = 0; f < 6; ++f)
    for (int i = 0; i < 4; ++i) append_le32(faces, colour(f));
  const Bytes file = dds(2, 2, 1, kArgb32, 0xFE00, faces);
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, file.data(), static_cast<UINT>(file.size()), &cube), D3D_OK);
  ASSERT_EQ(cube->GetLevelCount(), 2u);
  for (UINT f = 0; f < 6; ++f) {
    EXPECT_EQ(pixels(cube, f, 0), std::vector<DWORD>(4, colour(f))) << "face " << f;
    // A face of one colour has to keep it on the smaller level, so filtering may not mix in texels
    // of another face.
    EXPECT_EQ(pixels(cube, f, 1), std::vector<DWORD>(1, colour(f))) << "face " << f;
  }
  cube->Release();

  // A plain image goes on every face.
  const Bytes plain = tga(2, 24, 0, 2, 2, Bytes(12, 0x40));
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, plain.data(), static_cast<UINT>(plain.size()), D3DX_DEFAULT,
                                                    1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                    0, nullptr, nullptr, &cube),
            D3D_OK);
  for (UINT f = 0; f < 6; ++f) EXPECT_EQ(pixels(cube, f), std::vector<DWORD>(4, 0xFF404040)) << "face " << f;
  cube->Release();

  // A cube that lacks a face is refused.
  const Bytes partial = dds(2, 2, 1, kArgb32, 0x7E00, faces);
  cube = reinterpret_cast<IDirect3DCubeTexture9*>(1);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, partial.data(), static_cast<UINT>(partial.size()), &cube),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(cube, nullptr);
}

TEST_F(D3DXTextureTest, ColourKeyMakesTransparentBlack) {
  // Stored as blue, green, red: the first texel is FF00FF, the key colour, and the second 102030.
  const Bytes file = tga(2, 24, 0x20, 2, 1, {0xFF, 0x00, 0xFF, 0x30, 0x20, 0x10});
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(load_exact(file, &t, 0xFFFF00FF), D3D_OK);
  EXPECT_EQ(desc(t).Format, D3DFMT_A8R8G8B8);  // a key asks for alpha
  EXPECT_EQ(pixels(t), (std::vector<DWORD>{0x00000000, 0xFF102030}));
  t->Release();
  ASSERT_EQ(load_exact(file, &t), D3D_OK);
  EXPECT_EQ(desc(t).Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(pixels(t), (std::vector<DWORD>{0xFFFF00FF, 0xFF102030}));
  t->Release();
  // In a 32-bit picture the key clears the opaque texel; a translucent one that only resembles
  // it stays.
  const Bytes translucent = tga(2, 32, 0x28, 2, 1, {0xFF, 0x00, 0xFF, 0x80, 0xFF, 0x00, 0xFF, 0xFF});
  ASSERT_EQ(load_exact(translucent, &t, 0xFFFF00FF), D3D_OK);
  // The key is compared with its alpha included: 0x80FF00FF differs from 0xFFFF00FF and stays,
  // while the opaque texel is cleared to zero in all four channels.
  EXPECT_EQ(pixels(t), (std::vector<DWORD>{0x80FF00FF, 0x00000000}));
  t->Release();
  // A keyed level that the next level is filtered from: the key is gone before the filter
  // picks the keyed texel, in every level.
  const Bytes square =
      tga(2, 32, 0x28, 2, 2,
          {0x30, 0x20, 0x10, 0xFF, 0x30, 0x20, 0x10, 0xFF, 0x30, 0x20, 0x10, 0xFF, 0xFF, 0x00, 0xFF, 0xFF});
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, square.data(), static_cast<UINT>(square.size()), 2, 2, 2, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_POINT,
                                                0xFFFF00FF, nullptr, nullptr, &t),
            D3D_OK);
  EXPECT_EQ(pixels(t, 0), (std::vector<DWORD>{0xFF102030, 0xFF102030, 0xFF102030, 0x00000000}));
  // Point filtering takes the last of the four texels, which is the keyed one. Filtering before
  // keying would have started from the key colour itself.
  EXPECT_EQ(pixels(t, 1), std::vector<DWORD>(1, 0x00000000));
  t->Release();
}

TEST_F(D3DXTextureTest, DefaultSizesRoundUpToPowersOfTwo) {
  // Three grey texels 0, 80, 160 stretched to four: centres at 0.625 and 1.375 of the source.
  const Bytes row = tga(2, 24, 0x20, 3, 1, {0, 0, 0, 80, 80, 80, 160, 160, 160});
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(load_default(row, &t), D3D_OK);
  EXPECT_EQ(desc(t).Width, 4u);
  EXPECT_EQ(desc(t).Height, 1u);
  EXPECT_EQ(t->GetLevelCount(), 3u);
  // The second texel is 0.625 x 80 = 50, or 0x32, and the third 1.375 x 80 = 110, or 0x6E. The
  // outer centres fall beyond the first and last source centres, so they take the edge values 0
  // and 160.
  EXPECT_EQ(pixels(t), (std::vector<DWORD>{0xFF000000, 0xFF323232, 0xFF6E6E6E, 0xFFA0A0A0}));
  t->Release();
  ASSERT_EQ(load_default(row, &t, D3DX_FILTER_POINT), D3D_OK);
  // Point filtering takes the source texel under each centre: 0.375, 1.125, 1.875 and 2.625 fall
  // in texels 0, 1, 1 and 2.
  EXPECT_EQ(pixels(t), (std::vector<DWORD>{0xFF000000, 0xFF505050, 0xFF505050, 0xFFA0A0A0}));
  t->Release();

  // 100 x 60 becomes 128 x 64 with the whole chain, as the framework's pictures expect.
  const Bytes big = tga(2, 24, 0, 100, 60, Bytes(100 * 60 * 3, 0x7F));
  ASSERT_EQ(load_default(big, &t), D3D_OK);
  EXPECT_EQ(desc(t).Width, 128u);
  EXPECT_EQ(desc(t).Height, 64u);
  // 128 halves down to 1 in seven steps, which makes eight levels. An even grey must pass through
  // the stretch and the filtering unchanged.
  EXPECT_EQ(t->GetLevelCount(), 8u);
  EXPECT_EQ(pixels(t, 7), std::vector<DWORD>(1, 0xFF7F7F7F));
  t->Release();
}

TEST_F(D3DXTextureTest, DamagedFilesAreRefusedAndMakeNothing) {
  Bytes png_whole = png(4, 4, 3, Bytes(48, 0x55));
  Bytes truncated_bmp = bmp24(3, 2, std::vector<DWORD>(6, 0xFF123456));
  // The headers stay whole and still promise two rows of 12 bytes, but the pixel data ends five
  // bytes early.
  truncated_bmp.resize(truncated_bmp.size() - 5);
  // Four texels of three bytes need 12 bytes, one more than given.
  Bytes short_tga = tga(2, 24, 0, 2, 2, Bytes(11, 0));
  // The image data chunk (after the signature and the 25-byte header chunk) claims 600 MB.
  Bytes png_huge_chunk = png_whole;
  // Signature and header chunk take 8 + 25 = 33 bytes, so bytes 33 to 36 are the big-endian length
  // of the next chunk: 0x23C34600 is 600,000,000.
  png_huge_chunk[33] = 0x23, png_huge_chunk[34] = 0xC3, png_huge_chunk[35] = 0x46, png_huge_chunk[36] = 0x00;
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"TGA one byte short", short_tga},
      {"TGA run-length cut inside a packet", tga(10, 24, 0, 2, 2, {0x83, 0x10})},
      {"TGA run longer than the image", tga(10, 24, 0, 2, 1, {0x82, 1, 2, 3})},
      {"TGA of an unread kind (colour-mapped)", tga(1, 8, 0, 1, 1, {0})},
      {"TGA of 65535 x 65535 in 19 bytes", tga(2, 24, 0, 65535, 65535, {0})},
      {"TGA run-length of 65535 x 65535 in 19 bytes", tga(10, 24, 0, 65535, 65535, {0})},
      {"TGA wider than any texture", tga(2, 8, 0x20, 8193, 1, Bytes(8193, 0))},
      {"TGA run-length too short for its size", tga(10, 24, 0, 4096, 4096, {0xFF, 1, 2, 3})},
      {"DDS with a wrong header size", dds(2, 2, 1, kArgb32, 0, Bytes(16, 0), 100)},
      {"DDS naming three levels and holding one", dds(4, 4, 3, kArgb32, 0, Bytes(64, 0))},
      {"DDS with more levels than the size allows", dds(2, 2, 5, kArgb32, 0, Bytes(64, 0))},
      {"DDS of an unknown pixel layout", dds(1, 1, 1, {0x40, 0, 32, 0x1, 0x2, 0x4, 0}, 0, Bytes(4, 0))},
      {"DDS volume", dds(1, 1, 1, kArgb32, 0x200000, Bytes(4, 0))},
      {"BMP cut short", truncated_bmp},
      {"PNG cut in half", Bytes(png_whole.begin(), png_whole.begin() + png_whole.size() / 2)},
      {"PNG chunk longer than the file", png_huge_chunk},
  };
  // Taken before the loop and compared after it, so an object left over from a failed load shows
  // up.
  const size_t objects = null->live_objects();
  for (const Case& c : cases) {
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
    // An empty vector may give a null pointer, and null data is a different error, checked after
    // the loop. A real address with size 0 keeps this case about the contents.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, c.file.empty() ? static_cast<const void*>("") : c.file.data(),
                                                static_cast<UINT>(c.file.size()), &t),
              D3DXERR_INVALIDDATA)
        << c.what;
    EXPECT_EQ(t, nullptr) << c.what;
  }
  EXPECT_EQ(null->live_objects(), objects);
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, nullptr, 10, &t), D3DERR_INVALIDCALL);
  // A file that cannot be found gives the same code as one that cannot be decoded, not the code
  // for bad arguments.
  EXPECT_EQ(D3DXCreateTextureFromFileA(device, "no such file.tga", &t), D3DXERR_INVALIDDATA);
}

// Float texels that are not numbers read as zero when converted, never as whatever an
// out-of-range float-to-integer conversion happens to give.
TEST_F(D3DXTextureTest, FloatTexelsThatAreNotNumbersConvertToZero) {
  // Bit patterns of floats, written as integers so that they reach the file unchanged: two quiet
  // NaNs of either sign, then 0.5, 2.0 and 1.0.
  const DWORD nan32 = 0x7FC00000, negative_nan32 = 0xFFC00000, half = 0x3F000000, two = 0x40000000, one = 0x3F800000;
  // In the first case red is the NaN and becomes 0, green 0.5 becomes 0x80, blue 2.0 is held at
  // 0xFF and alpha is 1.0, giving 0xFF0080FF. The 16-bit case packs two halves into a word, low
  // half first, so 0x38007E00 is red NaN and green 0.5.
  struct Case {
    const char* what;
    Bytes file;
    D3DCOLOR expected;
  } cases[] = {
      {"32-bit floats, red not a number",
       dds(1, 1, 1, {0x4, D3DFMT_A32B32G32R32F, 0, 0, 0, 0, 0}, 0, words({nan32, half, two, one})), 0xFF0080FF},
      {"32-bit floats, alpha a negative NaN",
       dds(1, 1, 1, {0x4, D3DFMT_A32B32G32R32F, 0, 0, 0, 0, 0}, 0, words({one, half, 0, negative_nan32})), 0x00FF8000},
      {"16-bit floats, red and alpha not numbers",
       dds(1, 1, 1, {0x4, D3DFMT_A16B16G16R16F, 0, 0, 0, 0, 0}, 0, words({0x38007E00, 0xFE004000})), 0x000080FF},
      {"one 32-bit float not a number", dds(1, 1, 1, {0x4, D3DFMT_R32F, 0, 0, 0, 0, 0}, 0, words({nan32})), 0xFF000000},
  };
  for (const Case& c : cases) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, c.file.data(), static_cast<UINT>(c.file.size()), 1, 1, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                  0, nullptr, nullptr, &t),
              D3D_OK)
        << c.what;
    EXPECT_EQ(pixels(t), std::vector<DWORD>(1, c.expected)) << c.what;
    t->Release();
  }
}

TEST_F(D3DXTextureTest, FileNamesGoThroughThePathLayer) {
  TempFolder folder;
  const Bytes file = tga(2, 24, 0, 1, 1, {0x01, 0x02, 0x03});
  folder.MakeFile("Textures/Grass.tga", std::string(file.begin(), file.end()));
  // Makes the temporary folder current, so the relative name below is looked up there.
  CurrentFolder here(folder.Path());
  ASSERT_TRUE(here.Ok());
  IDirect3DTexture9* t = nullptr;
  // The name differs from the file on disk in case and in the kind of slash, and still has to find
  // it.
  ASSERT_EQ(D3DXCreateTextureFromFileA(device, "TEXTURES\\grass.TGA", &t), D3D_OK);
  EXPECT_EQ(pixels(t), std::vector<DWORD>(1, 0xFF030201));
  t->Release();
}

TEST_F(D3DXTextureTest, CreationRules) {
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &t),
            D3D_OK);
  // With nothing asked for, the texture is 256 wide in A8R8G8B8, and halving 256 down to 1 gives
  // nine levels.
  EXPECT_EQ(desc(t).Width, 256u);
  EXPECT_EQ(desc(t).Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(t->GetLevelCount(), 9u);
  t->Release();
  // A format the card lacks becomes the nearest one it has.
  ASSERT_EQ(D3DXCreateTexture(device, 64, 32, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_EQ(desc(t).Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc(t).Height, 32u);
  t->Release();
  ASSERT_EQ(D3DXCreateTexture(device, 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
  EXPECT_EQ(desc(t).Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  t->Release();
  // A file for the default pool, which cannot be locked, is filled through an upload.
  const Bytes file = tga(2, 24, 0, 4, 4, Bytes(48, 0x20));
  // Cleared so that the last entry belongs to the load that follows.
  null->clear_log();
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                                                D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                                                D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
            D3D_OK);
  ASSERT_FALSE(null->log().empty());
  // The final call has to be the copy into the new texture, which shows that the texels were
  // written elsewhere first.
  EXPECT_EQ(null->log().back().call, d3d9null::Call::UpdateTexture);
  EXPECT_EQ(null->log().back().object, static_cast<const void*>(static_cast<IDirect3DBaseTexture9*>(t)));
  EXPECT_EQ(desc(t).Pool, D3DPOOL_DEFAULT);
  t->Release();
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTexture(device, 32, 0, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  // A level count of 0 asks for the whole chain: 32, 16, 8, 4, 2, 1.
  EXPECT_EQ(cube->GetLevelCount(), 6u);
  cube->Release();
}

TEST_F(D3DXTextureTest, SavedFilesLoadBackTheSame) {
  TempFolder folder;
  CurrentFolder here(folder.Path());
  ASSERT_TRUE(here.Ok());
  // Two levels of distinct texels survive a DDS round trip.
  std::vector<DWORD> top = {0x11223344, 0x80FF0000, 0xFF00FF00, 0x000000FF}, small = {0xFEDCBA98};
  Bytes payload = words(top);
  append_le32(payload, small[0]);
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(load_default(dds(2, 2, 2, kArgb32, 0, payload), &t), D3D_OK);
  // No folder 'out' is made in this test, so the name has to be reduced to Dump.dds before the
  // file is opened. It is loaded back in capitals.
  ASSERT_EQ(D3DXSaveTextureToFileA("out\\..\\Dump.dds", D3DXIFF_DDS, t, nullptr), D3D_OK);
  ASSERT_EQ(D3DXSaveTextureToFileA("dump.bmp", D3DXIFF_BMP, t, nullptr), D3D_OK);
  t->Release();
  ASSERT_EQ(D3DXCreateTextureFromFileA(device, "DUMP.DDS", &t), D3D_OK);
  ASSERT_EQ(t->GetLevelCount(), 2u);
  EXPECT_EQ(pixels(t, 0), top);
  // The second level is not the mean of the first, so it has to come from the file and not from a
  // filter.
  EXPECT_EQ(pixels(t, 1), small);
  t->Release();
  // The BMP keeps the colour and, for a format with alpha, the alpha.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, "dump.bmp", D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                         nullptr, nullptr, &t),
            D3D_OK);
  // Compares the top level only, since a BMP holds a single image.
  EXPECT_EQ(pixels(t), top);
  t->Release();

  // A render target is read back through a copy.
  ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
  IDirect3DSurface9* s = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
  ASSERT_EQ(device->ColorFill(s, nullptr, 0xFF336699), D3D_OK);
  // The surface reference is dropped at once; the texture is what gets saved.
  s->Release();
  ASSERT_EQ(D3DXSaveTextureToFileA("target.dds", D3DXIFF_DDS, t, nullptr), D3D_OK);
  t->Release();
  ASSERT_EQ(D3DXCreateTextureFromFileA(device, "target.dds", &t), D3D_OK);
  EXPECT_EQ(pixels(t), std::vector<DWORD>(16, 0xFF336699));
  t->Release();

  // A cube map keeps its six faces.
  Bytes faces;
  for (UINT f = 0; f < 6; ++f)
    for (int i = 0; i < 4; ++i) append_le32(faces, 0xFF000000 | f);
  IDirect3DCubeTexture9* cube = nullptr;
  // The temporary vector lives until the whole call has finished, so its address stays valid. The
  // size is the payload plus 128 bytes of magic number and header.
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, dds(2, 2, 1, kArgb32, 0xFE00, faces).data(),
                                                  static_cast<UINT>(faces.size() + 128), &cube),
            D3D_OK);
  ASSERT_EQ(D3DXSaveTextureToFileA("cube.dds", D3DXIFF_DDS, cube, nullptr), D3D_OK);
  cube->Release();
  ASSERT_EQ(D3DXCreateCubeTextureFromFileA(device, "cube.dds", &cube), D3D_OK);
  for (UINT f = 0; f < 6; ++f) EXPECT_EQ(pixels(cube, f), std::vector<DWORD>(4, 0xFF000000 | f)) << "face " << f;
  cube->Release();

  // HDR keeps values above one from a float target.
  ASSERT_EQ(D3DXCreateTexture(device, 2, 1, 1, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  const float texels[8] = {2.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f};
  // One row of two texels at 16 bytes each fills the 32 bytes of the array, so the pitch does not
  // matter here.
  std::memcpy(lr.pBits, texels, sizeof(texels));
  t->UnlockRect(0);
  ASSERT_EQ(D3DXSaveTextureToFileA("scene.hdr", D3DXIFF_HDR, t, nullptr), D3D_OK);
  // Saving as JPG is not offered and is refused as a bad call.
  EXPECT_EQ(D3DXSaveTextureToFileA("scene.jpg", D3DXIFF_JPG, t, nullptr), D3DERR_INVALIDCALL);
  t->Release();
  const std::string hdr = folder.Read("scene.hdr");
  int w = 0, h = 0, comp = 0;
  float* rgb = stbi_loadf_from_memory(reinterpret_cast<const stbi_uc*>(hdr.data()), static_cast<int>(hdr.size()), &w,
                                      &h, &comp, 3);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 2);
  // HDR files keep eight bits per channel with a shared exponent, so the values come back rounded
  // and are compared with a margin. Index 5 is the blue of the second texel.
  EXPECT_NEAR(rgb[0], 2.0f, 0.02f);
  EXPECT_NEAR(rgb[1], 0.5f, 0.01f);
  EXPECT_NEAR(rgb[5], 1.0f, 0.01f);
  stbi_image_free(rgb);
}

}  // namespace QM_FILE_LOCAL
