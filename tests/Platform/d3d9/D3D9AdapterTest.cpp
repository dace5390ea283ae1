/*
 * Checks what the Direct3D 9 layer answers about its display adapter, together with the choice of
 * backend by name, the DirectDraw 7 video memory figures and the names of error codes. The adapter
 * tests take the interface through a small owning struct and mostly ask questions of it directly;
 * a device is created just where clip planes or memory use have to be seen at work. The adapter
 * profile and the chosen backend are reached through free functions and outlast a single test, so
 * the tests that change them put them back.
 */
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/DDraw.h"
#include "Platform/d3d9/DxErr.h"
#include "Platform/d3d9/NullD3D9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

// Holds one reference to the interface for the length of a scope, so a failed ASSERT, which
// returns from the test early, still releases it. Creation can leave the pointer null, and the
// destructor allows for that.
struct Direct3D {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ~Direct3D() {
    if (d3d) d3d->Release();
  }
};

// A caps record that GetCaps accepts: zeroed, its size stamped.
DDCAPS SizedCaps() {
  DDCAPS caps;
  std::memset(&caps, 0, sizeof(caps));
  // The size goes in after the clearing, which would otherwise wipe it. GetCaps checks this field:
  // the DirectDraw test below sets it to 4 and is refused.
  caps.dwSize = sizeof(caps);
  return caps;
}

// The engine picks its paths from these answers; they describe one shader model 2.0 card.
TEST(D3D9Adapter, ReportsOneConsistentShaderModel2Card) {
  Direct3D o;
  ASSERT_NE(o.d3d, nullptr);
  EXPECT_EQ(o.d3d->GetAdapterCount(), 1u);
  D3DCAPS9 caps;
  ASSERT_EQ(o.d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
  EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
  // The masked part of this word is a number, the count of texture coordinate sets, so it is
  // compared for equality. The caps words below are sets of flags, where any nonzero result of the
  // mask will do.
  EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, 8u);
  EXPECT_TRUE(caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_ADDSIGNED);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES);
  EXPECT_GE(caps.MaxUserClipPlanes, 6u);
  EXPECT_GT(caps.MaxVertexBlendMatrices, 1u);
  // The division by three counts three four-float constants to a matrix, so forty matrices need at
  // least 120 constants.
  EXPECT_GE(caps.MaxVertexShaderConst / 3, 40u);  // room for forty bone matrices
  // With one adapter, index 0 is the sole valid one and 1 is the first out of range.
  EXPECT_EQ(o.d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);

  D3DADAPTER_IDENTIFIER9 id;
  ASSERT_EQ(o.d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);
  // The strict bound leaves room in the array for the terminating zero.
  EXPECT_LT(std::strlen(id.Description), sizeof(id.Description));
}

TEST(D3D9Adapter, DisplayModesByFormat) {
  Direct3D o;
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(o.d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  // Modes are counted for one format at a time, and the same format has to be passed when they are
  // enumerated, since the index runs within that format's list.
  const UINT count = o.d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  ASSERT_GE(count, 6u);
  bool has_1024 = false;
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE m;
    ASSERT_EQ(o.d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m), D3D_OK);
    EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
    // Keeps a match once found, so 1024x768 may stand anywhere in the list.
    has_1024 = has_1024 || (m.Width == 1024 && m.Height == 768);
  }
  EXPECT_TRUE(has_1024);
  D3DDISPLAYMODE m;
  // Valid indices run from 0 to count - 1, so count itself is the first that must fail.
  EXPECT_EQ(o.d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, count, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(o.d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);  // not a display format
}

// The format questions the device layer, the shadow maps and the bloom effect ask.
TEST(D3D9Adapter, FormatChecks) {
  Direct3D o;
  IDirect3D9* d = o.d3d;
  const D3DFORMAT X = D3DFMT_X8R8G8B8;
  // One question to CheckDeviceFormat and its answer, asked under an X8R8G8B8 display. Usage and
  // resource type matter as much as the format: A16B16G16R16F passes the filter query as a
  // texture, while A32B32G32R32F, asked for as a filterable render target, is refused.
  struct Row {
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
  } rows[] = {
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_R8G8B8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_G32R32F, D3D_OK},
      {D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A32B32G32R32F, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_V8U8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
  };
  for (const Row& r : rows)
    EXPECT_EQ(d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, X, r.usage, r.type, r.format), r.expected)
        << r.format << " usage " << std::hex << r.usage;
  EXPECT_EQ(d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_INVALIDCALL);  // not a display format
  // A depth format is judged together with the colour target it is used with, so a floating-point
  // R32F target is tried as well as an ordinary one.
  EXPECT_EQ(d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, X, D3DFMT_A8R8G8B8, D3DFMT_D24S8), D3D_OK);
  EXPECT_EQ(d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, X, D3DFMT_R32F, D3DFMT_D24X8), D3D_OK);
  EXPECT_EQ(d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, X, D3DFMT_A8R8G8B8, D3DFMT_D15S1), D3DERR_NOTAVAILABLE);
  // Display and back buffer formats are checked as a pair. A8R8G8B8 goes with X8R8G8B8, from which
  // it differs just in having alpha, but not with the 16-bit R5G6B5, which takes its own format.
  EXPECT_EQ(d->CheckDeviceType(0, D3DDEVTYPE_HAL, X, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
  EXPECT_EQ(d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
  EXPECT_EQ(d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);

  // Starts at a value that is not an expected answer, so the checks below show that the call wrote
  // to it.
  DWORD levels = 99;
  EXPECT_EQ(
      d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, FALSE, D3DMULTISAMPLE_NONMASKABLE, &levels),
      D3D_OK);
  EXPECT_EQ(levels, 4u);
  EXPECT_EQ(d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R32F, FALSE, D3DMULTISAMPLE_NONMASKABLE, &levels),
            D3DERR_NOTAVAILABLE);
  // The refused call overwrites the 4 left by the call before it, so a caller never reads a stale
  // level count.
  EXPECT_EQ(levels, 0u);
}

TEST(D3D9Adapter, TestsCanNarrowTheCardAndPutItBack) {
  // Puts the profile back even if an ASSERT leaves the test early; otherwise later tests in the
  // process would meet the narrowed card.
  struct Restore {
    ~Restore() { d3d9null::reset_adapter_profile(); }
  } restore;
  d3d9null::adapter_profile().desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
  d3d9null::adapter_profile().caps.MaxUserClipPlanes = 0;
  // Set apart from caps.MaxUserClipPlanes: one is what the card claims, the other what
  // SetClipPlane takes.
  d3d9null::adapter_profile().clip_planes_accepted = 4;
  {
    Direct3D o;
    D3DDISPLAYMODE m;
    o.d3d->GetAdapterDisplayMode(0, &m);
    EXPECT_EQ(m.Width, 1024u);
    D3DCAPS9 caps;
    o.d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_EQ(caps.MaxUserClipPlanes, 0u);
    // A device that reports no clip planes and still takes four of them.
    D3DPRESENT_PARAMETERS pp;
    // Clearing leaves the back buffer size at 0 by 0. For a windowed device that asks for the
    // desktop's size, and CreateDevice writes the result back into the structure, hence the width
    // of 1024 below.
    std::memset(&pp, 0, sizeof(pp));
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(o.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 1024u);
    const float plane[4] = {0, 0, 1, 0};
    // Plane indices start at 0, so with four accepted, 3 is the last valid index and 4 the first
    // refused.
    EXPECT_EQ(device->SetClipPlane(3, plane), D3D_OK);
    EXPECT_EQ(device->SetClipPlane(4, plane), D3DERR_INVALIDCALL);
    device->Release();
  }
  // The guard runs too late for the checks that follow, so the profile is reset here as well. A
  // new interface then has to report the default desktop width of 1600.
  d3d9null::reset_adapter_profile();
  Direct3D o;
  D3DDISPLAYMODE m;
  o.d3d->GetAdapterDisplayMode(0, &m);
  EXPECT_EQ(m.Width, 1600u);
}

// Relies on finding "gl" selected at the start, and selects it again at the end for the tests that
// follow. A refused name, null included, returns false and leaves the current backend as it was.
TEST(D3D9Backend, GlIsTheDefaultAndUnknownNamesChangeNothing) {
  EXPECT_STREQ(d3d9_get_backend(), "gl");
  EXPECT_FALSE(d3d9_set_backend("vulkan"));
  EXPECT_FALSE(d3d9_set_backend(nullptr));
  EXPECT_STREQ(d3d9_get_backend(), "gl");
  EXPECT_TRUE(d3d9_set_backend("null"));
  EXPECT_STREQ(d3d9_get_backend(), "null");
  EXPECT_TRUE(d3d9_set_backend("gl"));
}

TEST(DirectDraw7, VideoMemoryFiguresFollowTheDeviceResources) {
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  DDCAPS caps = SizedCaps();
  ASSERT_EQ(dd->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_EQ(caps.dwVidMemTotal, 256u * 1024 * 1024);
  // Taken before the device exists, as the baseline for both later readings.
  const DWORD free_before = caps.dwVidMemFree;
  EXPECT_LE(free_before, caps.dwVidMemTotal);

  Direct3D o;
  D3DPRESENT_PARAMETERS pp;
  std::memset(&pp, 0, sizeof(pp));
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(o.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  ASSERT_EQ(dd->GetCaps(&caps, nullptr), DD_OK);
  // The texture takes 1024 * 1024 * 4 bytes, which is 4 MiB, so at least that much must be gone;
  // the device's own buffers may take more. Adding on the left avoids an unsigned subtraction that
  // could wrap.
  EXPECT_LE(caps.dwVidMemFree + 4u * 1024 * 1024, free_before);
  t->Release();
  device->Release();
  ASSERT_EQ(dd->GetCaps(&caps, nullptr), DD_OK);
  // Exact equality: whatever the device and the texture were charged for has to be given back on
  // release.
  EXPECT_EQ(caps.dwVidMemFree, free_before);

  caps.dwSize = 4;
  EXPECT_EQ(dd->GetCaps(&caps, nullptr), DDERR_INVALIDPARAMS);
  // A count of 0 shows that this was the last reference, so dd must not be used after it.
  EXPECT_EQ(dd->Release(), 0u);
  // A non-null start value makes the final check meaningful: the failed call itself has to clear
  // the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &out, DirectDrawInterfaceId{3}, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(out, nullptr);
}

// Compares the helper with a direct GetCaps reading. The free figures can be compared exactly
// because nothing is allocated between the two. The total is in megabytes, 256 for the 256 * 1024
// * 1024 bytes that GetCaps reports.
TEST(DirectDraw7, DisplayVideoMemoryIsTheRoundedTotalAndTheFreeBytes) {
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  DDCAPS caps = SizedCaps();
  ASSERT_EQ(dd->GetCaps(&caps, nullptr), DD_OK);
  dd->Release();
  const DisplayVideoMemory memory = display_video_memory();
  EXPECT_EQ(memory.total_mb, 256);
  EXPECT_EQ(static_cast<DWORD>(memory.free_bytes), caps.dwVidMemFree);
}

// Covers device errors, general system codes and success. An unlisted code gives the text
// "Unknown" and not a null pointer, so the result can be printed directly.
TEST(DxErr, NamesTheDeviceResults) {
  EXPECT_STREQ(DXGetErrorString9(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  EXPECT_STREQ(DXGetErrorString9(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  EXPECT_STREQ(DXGetErrorString9(D3DERR_OUTOFVIDEOMEMORY), "D3DERR_OUTOFVIDEOMEMORY");
  EXPECT_STREQ(DXGetErrorString9(E_OUTOFMEMORY), "E_OUTOFMEMORY");
  EXPECT_STREQ(DXGetErrorString9(S_OK), "S_OK");
  EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x1234abcd)), "Unknown");
}

}  // namespace QM_FILE_LOCAL
