/*
 * Tests the engine's texture classes on a null Direct3D 9 device. It covers what a texture reports
 * about its size and alpha, how it is named, how height maps become bump textures, and how render
 * targets and depth stencils live through a device reset. TextureTest wraps textures made directly
 * on the device in manager textures, while RenderTargetResetTest starts the whole engine so that a
 * real reset reaches the listeners. The tests share static state in RenderDevice and
 * TextureManager, so textures must be released, and a swapped device or filled stage slot put
 * back, before the next test runs.
 */
#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/TextureBumpEnv.h"
#include "Engine/ar3d/TextureCube.h"
#include "Engine/ar3d/TextureDepthStencil.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "SysFixture.h"
#include "TextureFixture.h"
#include "Engine/ilib/ErrorBoxRecorder.h"

namespace QM_FILE_LOCAL {

using texture_test::log_lines;
using texture_test::TextureFixture;

class TextureTest : public TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    // The fixture is started before any test adds a file, so a test that calls make() has to build
    // the texture directory again itself.
    start();
  }
  // A texture of the device's own making, attached to a manager texture.
  Texture2DImage* adopted(UINT w, UINT h, UINT levels, D3DFORMAT format) {
    IDirect3DTexture9* made = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
    Texture2DImage* t = TextureManager::create_2d();
    t->adopt(made, TEXTURE_KIND_2D);
    // Drops the reference from CreateTexture. The tests go on using t->texture after this, so it
    // lives on the reference the manager texture holds, and releasing that texture is the only
    // clean-up a caller owes.
    made->Release();
    return t;
  }
  // Writes value to every texel of level 0 except the bottom right one, which gets last. A scan
  // that stops early therefore misses the one texel that differs. Texel must be as wide as one
  // texel of the format, and a failed lock leaves this helper only, not the calling test.
  template <class Texel>
  static void fill(IDirect3DTexture9* t, UINT w, UINT h, Texel value, Texel last) {
    D3DLOCKED_RECT bits;
    ASSERT_EQ(t->LockRect(0, &bits, nullptr, 0), D3D_OK);
    // Rows are stepped by Pitch, which is in bytes and may be larger than w * sizeof(Texel); hence
    // the char pointer for the row and the Texel pointer for the column.
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x)
        reinterpret_cast<Texel*>(static_cast<char*>(bits.pBits) + y * bits.Pitch)[x] =
            (x + 1 == w && y + 1 == h) ? last : value;
    t->UnlockRect(0);
  }
};

TEST_F(TextureTest, MemorySizeCountsBlocksTexelsAndCubeFaces) {
  // The byte counts are sums over the levels. The 16x8 A8R8G8B8 case with two levels is 512 + 128
  // = 640 bytes, and 8x4 in DXT5 is two blocks of 16, so 32.
  struct Case {
    UINT w, h, levels;
    D3DFORMAT format;
    uint32_t bytes;
  } cases[] = {
      {4, 4, 3, D3DFMT_DXT1, 8 * 3},  // 4x4, 2x2 and 1x1 each take one whole block
      {4, 4, 3, D3DFMT_DXT3, 16 * 3},
      {8, 4, 1, D3DFMT_DXT5, 2 * 16},
      {16, 8, 2, D3DFMT_A8R8G8B8, 16 * 8 * 4 + 8 * 4 * 4},
      {4, 4, 1, D3DFMT_R5G6B5, 4 * 4 * 2},
  };
  for (const Case& c : cases) {
    Texture2DImage* t = adopted(c.w, c.h, c.levels, c.format);
    EXPECT_EQ(t->get_memory_size(), c.bytes) << c.format;
    TextureManager::release(t);
  }
  TextureCube* cube = TextureManager::create_cube();
  IDirect3DCubeTexture9* made = nullptr;
  // One level only, so the expected size is a single 256x256 face of 262144 bytes times six,
  // 1572864 in all.
  ASSERT_EQ(device->CreateCubeTexture(256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
  cube->adopt(made, TEXTURE_KIND_CUBE);
  made->Release();
  EXPECT_EQ(cube->get_memory_size(), 256u * 256 * 4 * 6);
  EXPECT_EQ(cube->get_alpha_kind(), 0) << "a cube is opaque whatever it holds";
  EXPECT_EQ(cube->get_alpha_bits(), 8);
  TextureManager::release(cube);
}

TEST_F(TextureTest, AlphaKindScansTheTexelsOfAlphaFormatsOnly) {
  // The line between opaque (0) and not (1) lies between alpha 252 and 251 in the 8-bit formats:
  // 0xFC still passes and 0xFB does not. With 4 bits only 0xF is shown to pass and 0xE fails; with
  // 1 bit the bit itself decides. The colour bits differ between most and last in several rows to
  // show that they have no say.
  struct Case {
    D3DFORMAT format;
    uint32_t most, last;  // every texel but the last, and the last
    int32_t kind, bits;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0xFC000000u, 0xFCFFFFFFu, 0, 8},
      {D3DFMT_A8R8G8B8, 0xFFFFFFFFu, 0xFB000000u, 1, 8},  // one texel of alpha 251
      {D3DFMT_X8R8G8B8, 0x00000000u, 0x00000000u, 0, 0},  // no alpha: texels not read
      {D3DFMT_A4R4G4B4, 0xF000u, 0xF123u, 0, 4},
      {D3DFMT_A4R4G4B4, 0xF000u, 0xEFFFu, 1, 4},
      {D3DFMT_A1R5G5B5, 0x8000u, 0x8000u, 0, 1},
      {D3DFMT_A1R5G5B5, 0x8000u, 0x7FFFu, 1, 1},
      {D3DFMT_A8, 0xFC, 0xFB, 1, 8},
  };
  for (const Case& c : cases) {
    Texture2DImage* t = adopted(4, 4, 1, c.format);
    // The texel type has to match the format's width, or fill would write past the row or leave
    // texels unset. A8 is the one-byte case that takes the default branch.
    switch (format_bytes_per_pixel(c.format)) {
      case 4: fill<uint32_t>(t->texture, 4, 4, c.most, c.last); break;
      case 2: fill<uint16_t>(t->texture, 4, 4, static_cast<uint16_t>(c.most), static_cast<uint16_t>(c.last)); break;
      default: fill<uint8_t>(t->texture, 4, 4, static_cast<uint8_t>(c.most), static_cast<uint8_t>(c.last)); break;
    }
    EXPECT_EQ(t->get_alpha_kind(), c.kind) << c.format << " " << std::hex << c.last;
    EXPECT_EQ(t->get_alpha_bits(), c.bits) << c.format;
    TextureManager::release(t);
  }
  // Block formats cannot be scanned; DXT4 and DXT5 give no alpha-bit answer and stay unknown.
  Texture2DImage* dxt5 = adopted(4, 4, 1, D3DFMT_DXT5);
  EXPECT_EQ(dxt5->get_alpha_kind(), -2);
  // Asked twice on purpose: the first call leaves the alpha_bits field at -1, and the second must
  // come to the same answer from there.
  EXPECT_EQ(dxt5->get_alpha_bits(), -1);
  EXPECT_EQ(dxt5->get_alpha_bits(), -1);
  EXPECT_EQ(dxt5->alpha_bits, -1);
  Texture2DImage* dxt1 = adopted(4, 4, 1, D3DFMT_DXT1);
  EXPECT_EQ(dxt1->get_alpha_bits(), 1);
  TextureManager::release(dxt5);
  TextureManager::release(dxt1);
}

TEST_F(TextureTest, ATextureWithoutADirect3DTextureAnswersTwoUntilItGetsOne) {
  // With no Direct3D texture both alpha queries answer -2. That differs from the DXT5 case above,
  // where a texture exists and get_alpha_bits answers -1.
  Texture2DImage* t = TextureManager::create_2d();
  EXPECT_EQ(t->ref_count, 1);
  EXPECT_EQ(t->kind, TEXTURE_KIND_NONE);
  EXPECT_FALSE(t->is_ready());
  EXPECT_EQ(t->get_memory_size(), 0u);
  EXPECT_EQ(t->get_alpha_kind(), -2);
  EXPECT_EQ(t->get_alpha_bits(), -2);
  EXPECT_EQ(t->alpha_kind, -2) << "cached";
  EXPECT_EQ(t->raise_priority(50), 0) << "no load to hurry";
  // create takes the engine's own format code, not a D3DFORMAT, hence format_to_code. The -2
  // cached above must be dropped here, or the texture would keep answering as if it had no
  // interface.
  ASSERT_EQ(t->create(8, 8, 1, format_to_code(D3DFMT_A8R8G8B8), D3DPOOL_MANAGED, 0), 1);
  EXPECT_EQ(t->alpha_kind, -1) << "a new interface forgets the caches";
  EXPECT_TRUE(t->is_ready());
  EXPECT_EQ(t->kind, TEXTURE_KIND_2D);
  TextureManager::release(t);
}

TEST_F(TextureTest, ANameIsCutToThirtyTwoCharactersAndFiledUnderThem) {
  Texture2DImage* t = TextureManager::create_2d();
  const std::string long_name = std::string(32, 'n') + "tail";
  t->set_name(long_name.c_str());
  EXPECT_EQ(std::string(t->name), std::string(32, 'n'));
  // The lookup uses capitals while the name was set in small letters, so finding it shows that
  // case is ignored. It also shows that the texture is filed under the cut name and not the 36
  // characters passed in.
  EXPECT_EQ(TextureManager::find(std::string(32, 'N').c_str()), t);
  EXPECT_EQ(TextureManager::unnamed.count, 0);
  // Clearing the name moves the texture from the named list back to the unnamed one. The counts
  // are exact because this is the only texture the test makes.
  t->set_name("");
  EXPECT_EQ(TextureManager::named.count, 0);
  EXPECT_EQ(TextureManager::unnamed.count, 1);
  t->set_name("");
  EXPECT_EQ(TextureManager::unnamed.count, 1) << "empty to empty changes nothing";
  TextureManager::release(t);
}

// Heights of a 4x4 map, rows top-down, and the du, dv bytes worked out by hand with the
// neighbours wrapping around.
TEST_F(TextureTest, AHeightMapBecomesTheHandComputedV8U8Texels) {
  // Worked for the top left texel: its left neighbour wraps to 30 and its right is 10, so du is
  // 20; above wraps to 5 in the bottom row and below is 255, so dv is -250, stored as the byte 6.
  const std::vector<uint8_t> heights = {
      0,   10, 20, 30,   //
      255, 0,  0,  0,    //
      0,   0,  40, 0,    //
      5,   5,  5,  100,  //
  };
  // du = left - right, dv = above - below, each as a byte.
  const uint8_t expected[16][2] = {
      {uint8_t(30 - 10), uint8_t(5 - 255)}, {uint8_t(0 - 20), uint8_t(5 - 0)},   {uint8_t(10 - 30), uint8_t(5 - 0)},
      {uint8_t(20 - 0), uint8_t(100 - 0)},  {uint8_t(0 - 0), uint8_t(0 - 0)},    {uint8_t(255 - 0), uint8_t(10 - 0)},
      {uint8_t(0 - 0), uint8_t(20 - 40)},   {uint8_t(0 - 255), uint8_t(30 - 0)}, {uint8_t(0 - 0), uint8_t(255 - 5)},
      {uint8_t(0 - 40), uint8_t(0 - 5)},    {uint8_t(0 - 0), uint8_t(0 - 5)},    {uint8_t(40 - 0), uint8_t(0 - 100)},
      {uint8_t(100 - 5), uint8_t(0 - 0)},   {uint8_t(5 - 5), uint8_t(0 - 10)},   {uint8_t(5 - 100), uint8_t(40 - 20)},
      {uint8_t(5 - 5), uint8_t(0 - 30)},
  };
  make("Ripple.tga", texture_test::tga_grey(4, 4, heights));
  // The file was added after start(), so the directory is built again before the texture is loaded
  // by name.
  TextureDirectory::build();
  TextureBase* bump = TextureManager::load("Ripple", TEXTURE_LOAD_BUMP, 0);
  ASSERT_NE(bump, nullptr);
  ASSERT_TRUE(bump->is_ready());
  EXPECT_EQ(bump->kind, TEXTURE_KIND_CUBE) << "a bump texture built from a file counts as kind 2";
  // The cast relies on the load having been asked for as TEXTURE_LOAD_BUMP. The kind field cannot
  // tell a bump texture from a cube, as the check above shows both carry the same value.
  IDirect3DTexture9* t = static_cast<TextureBumpEnv*>(bump)->texture;
  D3DSURFACE_DESC desc;
  ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_V8U8);
  D3DLOCKED_RECT bits;
  ASSERT_EQ(t->LockRect(0, &bits, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // V8U8 holds two bytes a texel, du first and dv second. They are compared as raw bytes, so a
      // negative difference must match its wrapped value exactly.
      const uint8_t* texel = static_cast<const uint8_t*>(bits.pBits) + y * bits.Pitch + x * 2;
      EXPECT_EQ(texel[0], expected[y * 4 + x][0]) << "du at " << x << "," << y;
      EXPECT_EQ(texel[1], expected[y * 4 + x][1]) << "dv at " << x << "," << y;
    }
  t->UnlockRect(0);
  TextureManager::release(bump);
}

TEST_F(TextureTest, HeightMapsThatCannotBeWalkedAreRefusedWithOneLine) {
  struct Case {
    UINT w, h;
    D3DFORMAT format;
    bool pow2_device;
    const char* why;
  } cases[] = {
      {4, 4, D3DFMT_DXT1, false, "a block format has no texel of its own"},
      {3, 3, D3DFMT_L8, true, "the device rounds the bump texture up: the levels would not match"},
  };
  for (const Case& c : cases) {
    IDirect3DDevice9* pow2 = nullptr;
    // The null adapter's caps are changed only while this second device is created, giving a
    // device that insists on power-of-two sizes. The 3x3 map then has no bump texture of equal
    // size to go with it.
    if (c.pow2_device) {
      d3d9null::adapter_profile().caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
      d3d9null::adapter_profile().caps.TextureCaps &= ~static_cast<DWORD>(D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
      D3DPRESENT_PARAMETERS pp = RenderDevice::present;
      IDirect3D9* other = Direct3DCreate9(D3D_SDK_VERSION);
      ASSERT_NE(other, nullptr);
      const HRESULT made =
          other->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pow2);
      other->Release();
      // Put back before the assertion, because a failed ASSERT leaves the test at once and the
      // changed caps would carry over into later tests.
      d3d9null::reset_adapter_profile();
      ASSERT_EQ(made, D3D_OK);
      // build_from_height_map takes no device argument, so the device under test is swapped in
      // here. The end of the loop body puts the fixture's device back.
      RenderDevice::device = pow2;
    }
    IDirect3DTexture9* map = nullptr;
    ASSERT_EQ(RenderDevice::device->CreateTexture(c.w, c.h, 1, 0, c.format, D3DPOOL_MANAGED, &map, nullptr), D3D_OK)
        << c.why;
    // Emptied just before the call, so that the count of one covers the refusal and nothing logged
    // while the device and map were made.
    log_lines().clear();
    // Starts as a non-null marker, so a null afterwards proves that the refusal wrote the result
    // and did not merely leave it alone. The marker is not a real object and must never be
    // released, which the condition on out->Release() sees to.
    IDirect3DTexture9* out = reinterpret_cast<IDirect3DTexture9*>(1);
    TextureBumpEnv::build_from_height_map(map, &out);
    EXPECT_EQ(out, nullptr) << c.why;
    EXPECT_EQ(log_lines().size(), 1u) << c.why;
    if (out && out != reinterpret_cast<IDirect3DTexture9*>(1)) out->Release();
    map->Release();
    RenderDevice::device = device;
    // Released last, after the map made on it is gone and RenderDevice::device no longer points to
    // it.
    if (pow2) pow2->Release();
  }
}

TEST_F(TextureTest, BumpEdgeCasesWrapAndOverflow) {
  // One texel wide: left and right neighbour are the texel itself.
  IDirect3DTexture9* map = nullptr;
  // With a width of 1 the wrapped left and right neighbours are the same texel, so du cancels to 0
  // whatever the heights are. Only the column matters, and the top and bottom rows are each
  // other's neighbours.
  ASSERT_EQ(device->CreateTexture(1, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &map, nullptr), D3D_OK);
  D3DLOCKED_RECT bits;
  ASSERT_EQ(map->LockRect(0, &bits, nullptr, 0), D3D_OK);
  const uint8_t column[4] = {255, 0, 9, 7};
  for (int y = 0; y < 4; ++y) static_cast<uint8_t*>(bits.pBits)[y * bits.Pitch] = column[y];
  map->UnlockRect(0);
  IDirect3DTexture9* out = nullptr;
  TextureBumpEnv::build_from_height_map(map, &out);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->LockRect(0, &bits, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint8_t* row1 = static_cast<const uint8_t*>(bits.pBits) + bits.Pitch;
  EXPECT_EQ(row1[0], 0) << "du is 0 everywhere";
  // Row 1 has 255 above and 9 below, so dv is 246.
  EXPECT_EQ(row1[1], 255 - 9);
  const uint8_t* row3 = static_cast<const uint8_t*>(bits.pBits) + 3 * bits.Pitch;
  // Row 3 has 9 above and wraps to 255 below: 9 - 255 is -246, which as a byte is 10.
  EXPECT_EQ(row3[1], static_cast<uint8_t>(9 - 255)) << "a difference wraps as a byte";
  out->UnlockRect(0);
  out->Release();
  map->Release();
  // out still holds the pointer released above, so the null afterwards shows that a missing map
  // also clears the result.
  TextureBumpEnv::build_from_height_map(nullptr, &out);
  EXPECT_EQ(out, nullptr);
}

// A refused creation falls back to the adapter's own settings for the next start, then ends
// the program.
TEST_F(TextureTest, ARefusedCreationRatesTheAdapterAndEndsTheProgram) {
  // In this style the test program is run again for the child process, so the fixture is set up
  // afresh there. The hook and the lost device below affect that child only.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern fixes the order on stderr as well as the exit status: the adapter is rated first
  // and the error about the texture follows, with any text between them.
  EXPECT_EXIT(
      {
        ErrorBoxRecorder boxes;
        game_hooks.adapter_failed = [] { std::fprintf(stderr, "adapter rated and saved\n"); };
        d3d9null::device_of(device)->lose_device();  // nothing new goes into the default pool
        TextureRenderTarget* t = TextureManager::create_render_target();
        t->create(64, 64, 1, D3DFMT_A8R8G8B8);
      },
      ::testing::ExitedWithCode(kFatalExitStatus), "adapter rated and saved(.|\n)*Cannot create texture");
}

TEST_F(TextureTest, RenderTargetFormatKinds) {
  TextureRenderTarget* t = TextureManager::create_render_target();
  // A refused kind returns 0 and must leave no trace: no texture, and no listener that a later
  // reset would call.
  EXPECT_EQ(t->create_with_kind(64, 64, 1, 10), 0);
  EXPECT_EQ(t->base_texture, nullptr);
  EXPECT_EQ(t->reset_listener.owner, nullptr);
  ASSERT_EQ(t->create_with_kind(64, 32, 1, 0), 1);
  EXPECT_EQ(t->requested_format, D3DFMT_X8R8G8B8) << "the back-buffer format in force, not 0";
  EXPECT_EQ(t->kind, TEXTURE_KIND_RENDER_TARGET);
  EXPECT_NE(t->reset_listener.owner, nullptr);
  EXPECT_EQ(t->get_memory_size(), 64u * 32 * 4);
  TextureManager::release(t);
  // A released texture can stay cached, so the purge is what forces its destruction. Without it
  // the listener might still be registered when the list is checked.
  TextureManager::purge_cache(0);
  EXPECT_EQ(RenderDevice::first_listener, nullptr) << "destruction unregisters the listener";

  // A target that was never created never registered a listener, and destroying it must cope with
  // that and leave the list empty.
  TextureRenderTarget* never = TextureManager::create_render_target();
  TextureManager::release(never);
  TextureManager::purge_cache(0);
  EXPECT_EQ(RenderDevice::first_listener, nullptr);
}

// Render targets over the engine's own device, through a real device reset.
class RenderTargetResetTest : public SysFixture {
protected:
  // Reads the first texel through a system-memory copy, because a default-pool target cannot be
  // locked. Any step that fails yields 0, which none of the callers expect, so a failure shows up
  // as a mismatch. The value is read as 32 bits, so the format must have four bytes a texel.
  static uint32_t texel0(IDirect3DTexture9* target) {
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc;
    uint32_t value = 0;
    // The && chain stops at the first failure, so each surface is used only once it exists. Both
    // pointers start as null, which lets the releases at the end run on every path.
    if (SUCCEEDED(target->GetSurfaceLevel(0, &level)) && SUCCEEDED(level->GetDesc(&desc)) &&
        SUCCEEDED(RenderDevice::device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                                    D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(RenderDevice::device->GetRenderTargetData(level, copy))) {
      D3DLOCKED_RECT bits;
      if (SUCCEEDED(copy->LockRect(&bits, nullptr, D3DLOCK_READONLY))) {
        value = *static_cast<uint32_t*>(bits.pBits);
        copy->UnlockRect();
      }
    }
    if (copy) copy->Release();
    if (level) level->Release();
    return value;
  }
};

TEST_F(RenderTargetResetTest, TargetsAreMadeAgainAfterAResetWithTheirContentsLost) {
  ASSERT_TRUE(InitEngine(nullptr));
  // Only this case's listeners: the HDR effect's targets are let go.
  if (RenderDevice::hdr_bloom) RenderDevice::hdr_bloom->release();
  TextureRenderTarget* target = TextureManager::create_render_target();
  ASSERT_EQ(target->create_with_kind(32, 32, 1, 1), 1);
  TextureDepthStencil* depth = TextureManager::create_depth_stencil();
  // The depth stencil keeps the unresolved format it was asked for, so each creation can look up
  // the device's depth format again. A render target asked for with kind 0 stores the resolved
  // format instead.
  ASSERT_EQ(depth->create(32, 32, 1, D3DFMT_UNKNOWN), 1);
  EXPECT_EQ(depth->requested_format, D3DFMT_UNKNOWN);
  EXPECT_EQ(depth->get_alpha_kind(), -2) << "a depth format is in neither alpha table";
  EXPECT_EQ(depth->get_alpha_bits(), -1);

  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(target->texture->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(RenderDevice::device->ColorFill(level, nullptr, 0x80FF0000u), D3D_OK);
  level->Release();
  ASSERT_EQ(texel0(target->texture), 0x80FF0000u);
  EXPECT_EQ(target->get_alpha_kind(), -2) << "a default-pool target cannot be locked";

  // Between the two passes of a reset the target has no texture.
  TextureRenderTarget::on_device_reset(reinterpret_cast<uintptr_t>(target), 0, 0);
  // The second argument of on_device_reset picks the pass: 0 lets the texture go and 1 makes it
  // again. In between, the target answers like one that was never created.
  EXPECT_FALSE(target->is_ready());
  EXPECT_EQ(target->get_memory_size(), 0u);
  // Set by hand to the not-yet-asked value, so that the -2 below comes from a fresh query and not
  // from the cache.
  target->alpha_kind = -1;
  EXPECT_EQ(target->get_alpha_kind(), -2);
  TextureRenderTarget::on_device_reset(reinterpret_cast<uintptr_t>(target), 1, 0);
  EXPECT_EQ(target->alpha_kind, -1) << "asked anew after the restore";

  d3d9null::NullDevice* null = d3d9null::device_of(RenderDevice::device);
  ASSERT_EQ(target->texture->GetSurfaceLevel(0, &level), D3D_OK);
  RenderDevice::device->ColorFill(level, nullptr, 0x80FF0000u);
  // Direct3D 9 refuses a reset while a default-pool surface is still held, so this reference has
  // to go before check_device below.
  level->Release();
  IDirect3DTexture9* before = target->texture;
  // The order matters: the device is lost, then told that a reset may succeed, and only then does
  // check_device bring it back and run the listeners.
  null->lose_device();
  null->allow_reset();
  sys.check_device();
  ASSERT_TRUE(target->is_ready());
  EXPECT_NE(target->texture, nullptr);
  (void)before;
  // The texel was 0x80FF0000 before, so this value shows both that the old contents went and that
  // the new target was cleared.
  EXPECT_EQ(texel0(target->texture), 0xFF000000u) << "opaque black, whatever it held";
  EXPECT_EQ(target->width, 32);
  EXPECT_TRUE(depth->is_ready());
  D3DSURFACE_DESC desc;
  ASSERT_EQ(depth->texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, RenderDevice::depth_format) << "0 is the device's depth format again";

  TextureManager::release(target);
  TextureManager::release(depth);
  TextureManager::purge_cache(0);
  // An empty list can be expected only because the HDR effect's targets were released at the start
  // of the test.
  EXPECT_EQ(RenderDevice::first_listener, nullptr);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// The stage-texture cache sends a texture to the engine's device only when it changes.
TEST_F(TextureTest, TheStageTextureCacheSkipsATextureAlreadySet) {
  Texture2DImage* a = adopted(4, 4, 1, D3DFMT_A8R8G8B8);
  Texture2DImage* b = adopted(4, 4, 1, D3DFMT_A8R8G8B8);
  // Slots left over from earlier work would make the number of calls depend on what ran before, so
  // the cache starts empty.
  for (IDirect3DBaseTexture9*& bound : RenderDevice::bound_textures) bound = nullptr;
  d3d9null::NullDevice* null = d3d9null::device_of(device);
  auto sets = [&] {
    int n = 0;
    for (const d3d9null::CallRecord& r : null->log()) n += r.call == d3d9null::Call::SetTexture ? 1 : 0;
    return n;
  };
  // Cleared after both textures exist, so the count covers only the three calls below. Setting a,
  // a, b must reach the device twice, since the second a is already in stage 0.
  null->clear_log();
  for (TextureBase* t : {static_cast<TextureBase*>(a), static_cast<TextureBase*>(a), static_cast<TextureBase*>(b)})
    RenderDevice::set_stage_texture(device, 0, t->base_texture);
  EXPECT_EQ(sets(), 2);
  EXPECT_EQ(RenderDevice::bound_textures[0], b->base_texture);

  // Another device has no cache: every call reaches it, and the engine's cache is untouched.
  IDirect3DDevice9* other = nullptr;
  D3DPRESENT_PARAMETERS pp = RenderDevice::present;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &other), D3D_OK);
  d3d9null::NullDevice* other_null = d3d9null::device_of(other);
  other_null->clear_log();
  IDirect3DTexture9* own = nullptr;
  ASSERT_EQ(other->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own, nullptr), D3D_OK);
  RenderDevice::set_stage_texture(other, 0, own);
  RenderDevice::set_stage_texture(other, 0, own);
  int other_sets = 0;
  for (const d3d9null::CallRecord& r : other_null->log()) other_sets += r.call == d3d9null::Call::SetTexture ? 1 : 0;
  EXPECT_EQ(other_sets, 2);
  EXPECT_EQ(RenderDevice::bound_textures[0], b->base_texture);
  // A Direct3D 9 device holds a reference to a texture bound to a stage, so it is unbound before
  // the texture and the device are released.
  other->SetTexture(0, nullptr);
  own->Release();
  other->Release();
  device->SetTexture(0, nullptr);
  // The direct SetTexture call above goes round the cache, so the slots are emptied by hand. A
  // stale pointer could otherwise match a new texture at the same address, and that texture would
  // never be sent.
  for (IDirect3DBaseTexture9*& bound : RenderDevice::bound_textures) bound = nullptr;
  TextureManager::release(a);
  TextureManager::release(b);
}

}  // namespace QM_FILE_LOCAL
