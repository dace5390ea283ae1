// The OpenGL backend drawing for real: ctest runs these under a virtual X server with
// Mesa's software renderer (label "xvfb", QM_XVFB set); anywhere else they are skipped.
// Software rendering is slow, so the scenes are tiny.
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/GlD3D9.h"
#include "XvfbDevice.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Last: Xlib defines macros (Bool, None, Status) that other headers use as names; this file
// names xvfbtest::Depth::None.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None

#include "Platform/win32/Win32Window.h"

namespace {

constexpr UINT kSize = 64;
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};

struct WorldVertex {
  float x, y, z;
  D3DCOLOR diffuse;
  float u, v;
};

D3DPRESENT_PARAMETERS parameters(HWND hwnd) {
  D3DPRESENT_PARAMETERS pp = windowed_present(kSize, kSize, true);
  pp.hDeviceWindow = hwnd;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return pp;
}

// What a scene draws with: the device, and the first failing call, so one scene can be run
// on both backends and must be accepted by both.
struct Ctx {
  IDirect3DDevice9* device;
  std::string failure;

  void ok(HRESULT hr, const char* what) {
    if (FAILED(hr) && failure.empty()) failure = what;
  }

  // A quad of pre-transformed vertices from (x0, y0) to (x1, y1), wound clockwise.
  void quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float u0 = 0, float v0 = 0, float u1 = 1,
            float v1 = 1) {
    const ScreenVertex v[4] = {{x0, y0, 0.5f, 1.0f, c, u0, v0},
                               {x1, y0, 0.5f, 1.0f, c, u1, v0},
                               {x0, y1, 0.5f, 1.0f, c, u0, v1},
                               {x1, y1, 0.5f, 1.0f, c, u1, v1}};
    ok(device->SetFVF(kScreenFvf), "SetFVF");
    ok(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), "DrawPrimitiveUP");
  }

  void rs(D3DRENDERSTATETYPE s, DWORD v) { ok(device->SetRenderState(s, v), "SetRenderState"); }

  void clear(D3DCOLOR c) {
    ok(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, c, 1.0f, 0), "Clear");
  }

  // A 2x2 texture: red, green on top; blue, white below.
  IDirect3DTexture9* checker() {
    IDirect3DTexture9* t = nullptr;
    ok(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), "CreateTexture");
    if (!t) return nullptr;
    D3DLOCKED_RECT lr;
    ok(t->LockRect(0, &lr, nullptr, 0), "LockRect");
    const D3DCOLOR rows[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, rows[y], 8);
    ok(t->UnlockRect(0), "UnlockRect");
    return t;
  }
};

struct Probe {
  UINT x, y;
  D3DCOLOR color;
};

struct Scene {
  const char* name;
  void (*draw)(Ctx&);
  std::vector<Probe> probes;
};

const D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Edges half a pixel before the pixel centres, as Direct3D places them: a half-pixel slip
// shows at the edges.
void pretransformed_quad(Ctx& c) {
  c.clear(kBlue);
  c.quad(7.5f, 7.5f, 23.5f, 23.5f, kRed);
}

void transformed_quads(Ctx& c) {
  c.clear(kBlue);
  c.rs(D3DRS_LIGHTING, FALSE);  // vertices without normals would light to black
  const D3DMATRIX proj = pixel_ortho(kSize, 10.0f);
  c.ok(c.device->SetTransform(D3DTS_PROJECTION, &proj), "SetTransform");
  c.ok(c.device->SetFVF(kWorldFvf), "SetFVF");
  // Clockwise on screen: a front face, kept with the default culling.
  const float l = -16.5f, r = -0.5f, t = 16.5f, b = 0.5f;  // pixel edges, half a pixel off the centres
  const WorldVertex front[6] = {{l, t, 1, kGreen, 0, 0}, {r, t, 1, kGreen, 0, 0}, {l, b, 1, kGreen, 0, 0},
                                {r, t, 1, kGreen, 0, 0}, {r, b, 1, kGreen, 0, 0}, {l, b, 1, kGreen, 0, 0}};
  c.ok(c.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, front, sizeof(WorldVertex)), "DrawPrimitiveUP");
  // Counter-clockwise: culled.
  const WorldVertex back[3] = {{0, -16, 1, kRed, 0, 0}, {16, -16, 1, kRed, 0, 0}, {16, 0, 1, kRed, 0, 0}};
  c.ok(c.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, back, sizeof(WorldVertex)), "DrawPrimitiveUP");
}

void textured_wrap_and_clamp(Ctx& c) {
  c.clear(kBlack);
  IDirect3DTexture9* t = c.checker();
  c.ok(c.device->SetTexture(0, t), "SetTexture");
  c.ok(c.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), "SetSamplerState");
  c.ok(c.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), "SetSamplerState");
  c.quad(-0.5f, -0.5f, 31.5f, 31.5f, kWhite, 0, 0, 2, 2);  // wraps: the checker twice each way
  c.ok(c.device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), "SetSamplerState");
  c.ok(c.device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), "SetSamplerState");
  c.quad(31.5f, -0.5f, 63.5f, 31.5f, kWhite, 0, 0, 2, 2);  // clamps: the last texel stretches on
  c.ok(c.device->SetTexture(0, nullptr), "SetTexture");
  if (t) t->Release();
}

void alpha_blending(Ctx& c) {
  c.clear(kBlue);
  c.rs(D3DRS_ALPHABLENDENABLE, TRUE);
  c.rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  c.rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  c.quad(0, 0, 32, 32, 0x80FF0000);
  c.rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
  c.rs(D3DRS_DESTBLEND, D3DBLEND_ONE);
  c.quad(32, 0, 64, 32, 0xFF00FF00);  // added: blue plus green
}

void alpha_test(Ctx& c) {
  c.clear(kBlue);
  c.rs(D3DRS_ALPHATESTENABLE, TRUE);
  c.rs(D3DRS_ALPHAREF, 0x80);
  c.rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  c.quad(0, 0, 32, 32, 0x7F00FF00);   // below the reference: dropped
  c.quad(32, 0, 64, 32, 0x80FF0000);  // at it: kept
}

void stencil_mask(Ctx& c) {
  c.clear(kBlack);
  c.rs(D3DRS_STENCILENABLE, TRUE);
  c.rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  c.rs(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  c.rs(D3DRS_STENCILREF, 1);
  c.rs(D3DRS_COLORWRITEENABLE, 0);
  c.quad(16, 16, 48, 48, kRed);  // marks the stencil only
  c.rs(D3DRS_COLORWRITEENABLE, 0x0F);
  c.rs(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  c.rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  c.quad(0, 0, 64, 64, kWhite);
}

void clear_in_viewport(Ctx& c) {
  c.clear(kBlue);
  const D3DVIEWPORT9 vp = {8, 8, 16, 16, 0.0f, 1.0f};
  c.ok(c.device->SetViewport(&vp), "SetViewport");
  c.ok(c.device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), "Clear");
}

void render_target_stretched(Ctx& c) {
  IDirect3DSurface9* back = nullptr;
  c.ok(c.device->GetRenderTarget(0, &back), "GetRenderTarget");
  IDirect3DTexture9* rt = nullptr;
  c.ok(c.device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr),
       "CreateTexture");
  if (!rt || !back) return;
  IDirect3DSurface9* level = nullptr;
  c.ok(rt->GetSurfaceLevel(0, &level), "GetSurfaceLevel");
  c.ok(c.device->SetRenderTarget(0, level), "SetRenderTarget");
  c.ok(c.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGreen, 1.0f, 0), "Clear");
  c.quad(0, 0, 8, 16, kRed);  // left half red
  c.ok(c.device->SetRenderTarget(0, back), "SetRenderTarget");
  c.clear(kBlue);
  const RECT to = {32, 32, 64, 64};
  c.ok(c.device->StretchRect(level, nullptr, back, &to, D3DTEXF_POINT), "StretchRect");
  // The same target sampled as a texture.
  c.ok(c.device->SetTexture(0, rt), "SetTexture");
  c.quad(0, 32, 16, 48, kWhite);
  c.ok(c.device->SetTexture(0, nullptr), "SetTexture");
  level->Release();
  rt->Release();
  back->Release();
}

// The device alone, drawing into its back buffer; each scene begins and ends its own scene.
class GlDeviceXvfb : public xvfbtest::XvfbDeviceTest {
protected:
  GlDeviceXvfb() : XvfbDeviceTest({kSize, false, xvfbtest::Depth::None, false}) {}

  // The back buffer as drawn, read through GetRenderTargetData.
  std::vector<D3DCOLOR> back_buffer_pixels(IDirect3DDevice9* dev) {
    std::vector<D3DCOLOR> out;
    IDirect3DSurface9 *back = nullptr, *copy = nullptr;
    if (dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return out;
    if (dev->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr) == D3D_OK &&
        dev->GetRenderTargetData(back, copy) == D3D_OK) {
      D3DLOCKED_RECT lr;
      if (copy->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        out.resize(kSize * kSize);
        for (UINT y = 0; y < kSize; ++y)
          for (UINT x = 0; x < kSize; ++x) {
            D3DCOLOR c;
            std::memcpy(&c, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
            out[y * kSize + x] = c | 0xFF000000;
          }
        copy->UnlockRect();
      }
    }
    if (copy) copy->Release();
    back->Release();
    return out;
  }
};

// The GL name of a texture's copy; 0 before it has one.
GLuint gl_name(IDirect3DTexture9* texture) {
  const auto* image =
      static_cast<const d3d9gl::GlImage*>(static_cast<d3d9null::NullTexture*>(texture)->backend_data.get());
  return image ? image->name : 0;
}

bool near(D3DCOLOR a, D3DCOLOR b, int tolerance) {
  for (int s = 0; s < 32; s += 8) {
    const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// Runs a scene on a device in a scene of its own and gives the first refused call.
std::string run(IDirect3DDevice9* device, const Scene& scene) {
  Ctx c{device, ""};
  c.ok(device->BeginScene(), "BeginScene");
  scene.draw(c);
  c.ok(device->EndScene(), "EndScene");
  return c.failure;
}

}  // namespace

TEST_F(GlDeviceXvfb, SmallScenesDrawTheirPixels) {
  const Scene scenes[] = {
      {"pre-transformed quad",
       pretransformed_quad,
       {{8, 8, kRed}, {23, 23, kRed}, {24, 24, kBlue}, {7, 8, kBlue}, {8, 7, kBlue}, {16, 24, kBlue}, {40, 40, kBlue}}},
      {"transformed quads with culling",
       transformed_quads,
       {{16, 16, kGreen}, {31, 31, kGreen}, {15, 16, kBlue}, {16, 15, kBlue}, {32, 32, kBlue}, {44, 36, kBlue}}},
      {"texture wrapped and clamped",
       textured_wrap_and_clamp,
       {{4, 4, kRed},
        {12, 4, kGreen},
        {20, 4, kRed},
        {4, 12, kBlue},
        {28, 28, kWhite},
        {36, 4, kRed},
        {44, 4, kGreen},
        {60, 4, kGreen},
        {36, 28, kBlue},
        {60, 28, kWhite}}},
      {"alpha blending", alpha_blending, {{16, 16, 0xFF80007F}, {48, 16, 0xFF00FFFF}, {16, 48, kBlue}}},
      {"alpha test", alpha_test, {{16, 16, kBlue}, {48, 16, kRed}}},
      {"stencil mask", stencil_mask, {{8, 8, kBlack}, {16, 16, kWhite}, {47, 47, kWhite}, {48, 48, kBlack}}},
      {"clear inside the viewport", clear_in_viewport, {{8, 8, kRed}, {23, 23, kRed}, {7, 7, kBlue}, {24, 8, kBlue}}},
      {"render target drawn into and stretched",
       render_target_stretched,
       {{40, 40, kRed},
        {47, 63, kRed},
        {48, 40, kGreen},
        {63, 63, kGreen},
        {31, 31, kBlue},
        {4, 40, kRed},
        {12, 40, kGreen},
        {20, 40, kBlue}}},
  };

  // The null backend takes the same calls.
  ASSERT_TRUE(d3d9_set_backend("null"));
  IDirect3D9* null_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(null_d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = parameters(nullptr);
  IDirect3DDevice9* null_device = nullptr;
  ASSERT_EQ(null_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &null_device),
            D3D_OK);

  for (const Scene& scene : scenes) {
    for (IDirect3DDevice9* dev : {null_device, device}) {
      D3DPRESENT_PARAMETERS again = parameters(dev == device ? hwnd : nullptr);
      ASSERT_EQ(dev->Reset(&again), D3D_OK) << scene.name;  // every scene starts from the defaults
      EXPECT_EQ(run(dev, scene), "") << scene.name << (dev == device ? " (gl)" : " (null)");
    }
    const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
    ASSERT_EQ(pixels.size(), kSize * kSize) << scene.name;
    for (const Probe& p : scene.probes) {
      const D3DCOLOR got = pixels[p.y * kSize + p.x];
      EXPECT_TRUE(near(got, p.color, 2)) << scene.name << " at (" << p.x << ", " << p.y << "): " << std::hex << got
                                         << " not " << p.color;
    }
  }
  EXPECT_EQ(null_device->Release(), 0u);
  null_d3d->Release();
}

TEST_F(GlDeviceXvfb, ScreenshotOfAFrameMatchesWhatWasDrawn) {
  Ctx c{device, ""};
  c.ok(device->BeginScene(), "BeginScene");
  c.clear(0xFF204060);
  c.quad(10, 20, 30, 50, 0xFFC08040);
  IDirect3DTexture9* t = c.checker();
  c.ok(device->SetTexture(0, t), "SetTexture");
  c.quad(40, 4, 60, 24, kWhite);
  c.ok(device->SetTexture(0, nullptr), "SetTexture");
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");
  const std::vector<D3DCOLOR> drawn = back_buffer_pixels(device);
  ASSERT_EQ(drawn.size(), kSize * kSize);
  EXPECT_EQ(drawn[25 * kSize + 15], 0xFFC08040u);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // Windowed, the front buffer is the desktop with the window at its origin.
  D3DDISPLAYMODE mode;
  ASSERT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
  IDirect3DSurface9* shot = nullptr;
  ASSERT_EQ(
      device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &shot, nullptr),
      D3D_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, shot), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(shot->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  int different = 0;
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      D3DCOLOR got;
      std::memcpy(&got, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
      if (got != drawn[y * kSize + x]) ++different;
    }
  shot->UnlockRect();
  EXPECT_EQ(different, 0);
  shot->Release();
  t->Release();
}

// The front buffer is kept without a copy per present: the game reads it for a screenshot in
// the middle of its next frame, after that frame's clear, and finds the frame shown. A frame
// that draws over the last one without clearing still finds it in the back buffer.
TEST_F(GlDeviceXvfb, TheFrontBufferKeepsTheShownFrameWithoutACopyPerPresent) {
  auto front_pixel = [&](UINT x, UINT y) {
    D3DDISPLAYMODE mode;
    IDirect3DSurface9* shot = nullptr;
    D3DCOLOR got = 0;
    if (device->GetDisplayMode(0, &mode) == D3D_OK &&
        device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &shot,
                                            nullptr) == D3D_OK &&
        device->GetFrontBufferData(0, shot) == D3D_OK) {
      D3DLOCKED_RECT lr;
      if (shot->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        std::memcpy(&got, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        shot->UnlockRect();
      }
    }
    if (shot) shot->Release();
    return got;
  };
  d3d9gl::GlDevice* gl_device = d3d9gl::device_of(device);
  ASSERT_NE(gl_device, nullptr);
  Ctx c{device, ""};
  for (int frame = 0; frame < 3; ++frame) {
    c.ok(device->BeginScene(), "BeginScene");
    c.clear(frame == 1 ? kGreen : kBlue);
    c.quad(10, 20, 30, 50, kRed);
    if (frame > 0) EXPECT_EQ(front_pixel(2, 2), frame == 1 ? kBlue : kGreen) << "frame " << frame;
    c.ok(device->EndScene(), "EndScene");
    c.ok(device->Present(nullptr, nullptr, nullptr, nullptr), "Present");
  }
  EXPECT_EQ(front_pixel(2, 2), kBlue);
  EXPECT_EQ(gl_device->front_copies(), 0u) << "every frame began with a whole clear";

  // No clear: the last frame is still there to draw over.
  c.ok(device->BeginScene(), "BeginScene");
  c.quad(40, 4, 60, 24, kWhite);
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_EQ(pixels[2 * kSize + 2], kBlue);
  EXPECT_EQ(pixels[25 * kSize + 15], kRed);
  EXPECT_EQ(pixels[10 * kSize + 50], kWhite);
  EXPECT_EQ(gl_device->front_copies(), 1u);
  EXPECT_EQ(front_pixel(50, 10), kBlue) << "the front still shows the frame presented";
}

// The engine clears and presents once before its window is shown. That present shows nothing,
// so the back buffer keeps its GL copy: the first frame shown makes no second colour target
// before its picture (a whole target's memory at the start), and draws over what it kept.
TEST_F(GlDeviceXvfb, APresentToAHiddenWindowKeepsTheBackBuffersCopy) {
  d3d9gl::GlDevice* gl_device = d3d9gl::device_of(device);
  ASSERT_NE(gl_device, nullptr);
  Ctx c{device, ""};
  ShowWindow(hwnd, SW_HIDE);
  c.ok(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0), "Clear");
  c.ok(device->Present(nullptr, nullptr, nullptr, nullptr), "Present");
  const uint64_t images = gl_device->images_made();
  ShowWindow(hwnd, SW_SHOW);
  c.ok(device->BeginScene(), "BeginScene");
  c.quad(10, 20, 30, 50, kRed);
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");
  EXPECT_EQ(gl_device->images_made() - images, 0u);
  EXPECT_EQ(gl_device->front_copies(), 0u);
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_EQ(pixels[2 * kSize + 2], kBlue) << "the hidden frame's picture is kept to draw over";
  EXPECT_EQ(pixels[25 * kSize + 15], kRed);
  c.ok(device->Present(nullptr, nullptr, nullptr, nullptr), "Present");
  ASSERT_EQ(c.failure, "");
}

// With a ramp that changes nothing the present is a plain copy; any other ramp is applied to
// what the window shows (read back from the window's own front buffer) and not to what a
// screenshot of the front buffer gives, as before.
TEST_F(GlDeviceXvfb, TheGammaRampIsAppliedToTheWindowOnlyWhenItChangesSomething) {
  d3d9gl::GlDevice* gl_device = d3d9gl::device_of(device);
  ASSERT_NE(gl_device, nullptr);
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  SDL_Window* window = win32::GetSdlWindow(hwnd);
  ASSERT_TRUE(window && SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11);
  // What the X server holds for the window: what it shows.
  auto window_pixel = [&](int x, int y) {
    XSync(wm.info.x11.display, False);
    XImage* image = XGetImage(wm.info.x11.display, wm.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return D3DCOLOR{0};
    const unsigned long p = XGetPixel(image, 0, 0);
    auto channel = [&](unsigned long mask) {
      unsigned long v = p & mask;
      while (mask && !(mask & 1)) {
        mask >>= 1;
        v >>= 1;
      }
      return static_cast<DWORD>(v & 0xFF);
    };
    const D3DCOLOR c =
        0xFF000000u | (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
    XDestroyImage(image);
    return c;
  };
  D3DGAMMARAMP identity, halved;
  for (int i = 0; i < 256; ++i) {
    identity.red[i] = identity.green[i] = identity.blue[i] = static_cast<WORD>(i * 257);
    halved.red[i] = halved.green[i] = halved.blue[i] = static_cast<WORD>(i * 257 / 2);
  }
  struct Case {
    const char* what;
    const D3DGAMMARAMP* ramp;
    bool identity;
    D3DCOLOR shown;
  } cases[] = {{"identity", &identity, true, 0xFFC08040}, {"halved", &halved, false, 0xFF604020}};
  for (const Case& k : cases) {
    device->SetGammaRamp(0, 0, k.ramp);
    Ctx c{device, ""};
    c.ok(device->BeginScene(), "BeginScene");
    c.clear(0xFFC08040);
    c.ok(device->EndScene(), "EndScene");
    c.ok(device->Present(nullptr, nullptr, nullptr, nullptr), "Present");
    ASSERT_EQ(c.failure, "") << k.what;
    EXPECT_EQ(gl_device->gamma_is_identity(), k.identity) << k.what;
    EXPECT_TRUE(near(window_pixel(5, 40), k.shown, 1)) << k.what << ": " << std::hex << window_pixel(5, 40);
  }
}

TEST_F(GlDeviceXvfb, AThousandSpritesCompileNoProgramAfterTheFirstFrame) {
  // As the sprite batcher draws: world vertices with colour and one texture set in a
  // dynamic buffer, appended to without overwriting and discarded when full.
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4096 * sizeof(WorldVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kWorldFvf,
                                       D3DPOOL_DEFAULT, &vb, nullptr),
            D3D_OK);
  Ctx c{device, ""};
  IDirect3DTexture9* textures[2] = {c.checker(), c.checker()};
  const D3DMATRIX proj = pixel_ortho(kSize, 100.0f);

  auto frame = [&]() {
    c.ok(device->BeginScene(), "BeginScene");
    c.ok(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), "Clear");
    c.ok(device->SetTransform(D3DTS_PROJECTION, &proj), "SetTransform");
    c.ok(device->SetStreamSource(0, vb, 0, sizeof(WorldVertex)), "SetStreamSource");
    c.ok(device->SetFVF(kWorldFvf), "SetFVF");
    c.rs(D3DRS_ZENABLE, FALSE);
    c.rs(D3DRS_CULLMODE, D3DCULL_NONE);
    c.rs(D3DRS_LIGHTING, FALSE);
    c.rs(D3DRS_ALPHABLENDENABLE, TRUE);
    c.rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    c.rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    c.ok(device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), "SetSamplerState");
    c.ok(device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), "SetSamplerState");
    c.ok(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), "SetSamplerState");
    c.ok(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), "SetSamplerState");
    c.ok(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE), "SetTextureStageState");
    c.ok(device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE), "SetTextureStageState");
    UINT written = 0, drawn_from = 0;
    int current = -1;
    BYTE* data = nullptr;
    auto flush = [&]() {
      if (data) c.ok(vb->Unlock(), "Unlock");
      data = nullptr;
      if (written > drawn_from)
        c.ok(device->DrawPrimitive(D3DPT_TRIANGLELIST, drawn_from, (written - drawn_from) / 3), "DrawPrimitive");
      drawn_from = written;
    };
    for (int i = 0; i < 1000; ++i) {
      const int texture = (i / 250) & 1;
      if (texture != current) {
        flush();
        c.ok(device->SetTexture(0, textures[texture]), "SetTexture");
        current = texture;
      }
      if (written + 6 > 4096) {
        flush();
        written = drawn_from = 0;
      }
      if (!data) {
        void* p = nullptr;
        c.ok(vb->Lock(written * sizeof(WorldVertex), 0, &p, written == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE),
             "Lock");
        data = static_cast<BYTE*>(p) - written * sizeof(WorldVertex);
      }
      const float x = static_cast<float>(i % 32) * 2 - 32, y = 32 - static_cast<float>(i / 32) * 2;
      const D3DCOLOR col = 0xC0FFFFFF;
      const WorldVertex q[6] = {{x, y, 1, col, 0, 0},     {x + 2, y, 1, col, 1, 0},     {x, y - 2, 1, col, 0, 1},
                                {x + 2, y, 1, col, 1, 0}, {x + 2, y - 2, 1, col, 1, 1}, {x, y - 2, 1, col, 0, 1}};
      std::memcpy(data + written * sizeof(WorldVertex), q, sizeof(q));
      written += 6;
    }
    flush();
    c.ok(device->EndScene(), "EndScene");
    c.ok(device->Present(nullptr, nullptr, nullptr, nullptr), "Present");
  };

  frame();
  ASSERT_EQ(c.failure, "");
  const uint64_t after_first = gl->program_compiles();
  EXPECT_GE(after_first, 1u);
  frame();
  ASSERT_EQ(c.failure, "");
  EXPECT_EQ(gl->program_compiles(), after_first);
  // The sprites are there: the top-left one is drawn over black.
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_NE(pixels[0], kBlack);
  for (IDirect3DTexture9* t : textures) t->Release();
  vb->Release();
}

TEST_F(GlDeviceXvfb, ResetWantsDefaultPoolResourcesGoneThenDrawsAgain) {
  IDirect3DTexture9* rt = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr),
            D3D_OK);
  D3DPRESENT_PARAMETERS pp = parameters(hwnd);
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  rt->Release();
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  const Scene scene = {"after reset", pretransformed_quad, {}};
  EXPECT_EQ(run(device, scene), "");
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_EQ(pixels[10 * kSize + 10], kRed);
  EXPECT_EQ(pixels[40 * kSize + 40], kBlue);
}

// Each texture format the game creates samples as the shared decoder reads it, and a
// minified draw reads the smaller level.
TEST_F(GlDeviceXvfb, TextureFormatsAndLevelsSampleAsDecoded) {
  struct Case {
    D3DFORMAT format;
    D3DCOLOR color;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0xFF336699}, {D3DFMT_X8R8G8B8, 0x00996633}, {D3DFMT_R5G6B5, 0xFFFF8000},
      {D3DFMT_A1R5G5B5, 0xFF00FF80}, {D3DFMT_X1R5G5B5, 0xFF8080FF}, {D3DFMT_A4R4G4B4, 0xFFAA5511},
      {D3DFMT_L8, 0xFF909090},       {D3DFMT_A8L8, 0xFF404040},     {D3DFMT_DXT1, 0xFFFF0000},
      {D3DFMT_DXT3, 0xFF00FF00},     {D3DFMT_DXT5, 0xFF0000FF},
  };
  Ctx c{device, ""};
  c.ok(device->BeginScene(), "BeginScene");
  c.clear(kBlack);
  std::vector<D3DCOLOR> expected;
  UINT slot = 0;
  for (const Case& k : cases) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, k.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK) << k.format;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    D3DCOLOR want = 0;
    if (d3d9_is_block_compressed(k.format)) {
      // One block, both end colours the same 5:6:5 colour, every index 0, alpha opaque.
      BYTE block[16];
      std::memset(block, 0, sizeof(block));
      BYTE* colour = k.format == D3DFMT_DXT1 ? block : block + 8;
      const WORD c565 =
          static_cast<WORD>(((k.color >> 8) & 0xF800) | ((k.color >> 5) & 0x07E0) | ((k.color >> 3) & 0x1F));
      colour[0] = colour[2] = static_cast<BYTE>(c565);
      colour[1] = colour[3] = static_cast<BYTE>(c565 >> 8);
      if (k.format == D3DFMT_DXT3) std::memset(block, 0xFF, 8);
      if (k.format == D3DFMT_DXT5) block[0] = block[1] = 0xFF;
      std::memcpy(lr.pBits, block, k.format == D3DFMT_DXT1 ? 8 : 16);
      want = k.color;
    } else {
      BYTE pixel[16];
      ASSERT_TRUE(d3d9_encode_color(k.format, k.color, pixel));
      const UINT bpp = d3d9_bytes_per_pixel(k.format);
      for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * bpp, pixel, bpp);
      d3d9_decode_color(k.format, pixel, &want);
    }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    c.ok(device->SetTexture(0, t), "SetTexture");
    const float x = static_cast<float>((slot % 8) * 8), y = static_cast<float>((slot / 8) * 8);
    c.quad(x, y, x + 8, y + 8, kWhite);
    expected.push_back(want | 0xFF000000);
    ++slot;
    c.ok(device->SetTexture(0, nullptr), "SetTexture");
    t->Release();
  }
  // Two levels of different colours; an eight-texel texture drawn four pixels wide reads level 1.
  IDirect3DTexture9* mip = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mip, nullptr), D3D_OK);
  for (UINT level = 0; level < 2; ++level) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(mip->LockRect(level, &lr, nullptr, 0), D3D_OK);
    const UINT size = 8 >> level;
    const D3DCOLOR col = level == 0 ? kRed : kGreen;
    for (UINT y = 0; y < size; ++y)
      for (UINT x = 0; x < size; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &col, 4);
    ASSERT_EQ(mip->UnlockRect(level), D3D_OK);
  }
  c.ok(device->SetTexture(0, mip), "SetTexture");
  c.ok(device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), "SetSamplerState");
  c.quad(0, 32, 4, 36, kWhite);
  c.quad(8, 32, 16, 40, kWhite);
  c.ok(device->SetTexture(0, nullptr), "SetTexture");
  mip->Release();
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");

  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
  ASSERT_EQ(pixels.size(), kSize * kSize);
  for (size_t i = 0; i < expected.size(); ++i) {
    const UINT x = static_cast<UINT>((i % 8) * 8 + 4), y = static_cast<UINT>((i / 8) * 8 + 4);
    EXPECT_TRUE(near(pixels[y * kSize + x], expected[i], 1))
        << "format " << cases[i].format << ": " << std::hex << pixels[y * kSize + x] << " not " << expected[i];
  }
  EXPECT_EQ(pixels[33 * kSize + 1], kGreen);
  EXPECT_EQ(pixels[36 * kSize + 12], kRed);
}

// What GL drew is what a lock reads, what a lock wrote is what GL draws next, and copies
// between the two kinds of memory land where they should.
TEST_F(GlDeviceXvfb, LocksColorFillAndUpdatesKeepBothCopiesInStep) {
  Ctx c{device, ""};
  IDirect3DSurface9 *back = nullptr, *target = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr), D3D_OK);
  c.ok(device->BeginScene(), "BeginScene");
  c.ok(device->SetRenderTarget(0, target), "SetRenderTarget");
  c.ok(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), "Clear");
  c.quad(0, 0, 8, 4, kGreen);
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");

  D3DLOCKED_RECT lr;
  ASSERT_EQ(target->LockRect(&lr, nullptr, 0), D3D_OK);
  D3DCOLOR top, bottom;
  std::memcpy(&top, static_cast<BYTE*>(lr.pBits) + 1 * lr.Pitch, 4);
  std::memcpy(&bottom, static_cast<BYTE*>(lr.pBits) + 6 * lr.Pitch, 4);
  EXPECT_EQ(top, kGreen);
  EXPECT_EQ(bottom, kRed);
  for (UINT x = 0; x < 8; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + 7 * lr.Pitch + x * 4, &kBlue, 4);
  ASSERT_EQ(target->UnlockRect(), D3D_OK);

  // A default-pool texture filled by ColorFill on one half and by UpdateTexture from memory.
  IDirect3DTexture9 *staging = nullptr, *shown = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &shown, nullptr),
            D3D_OK);
  ASSERT_EQ(staging->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &kWhite, 4);
  ASSERT_EQ(staging->UnlockRect(0), D3D_OK);
  ASSERT_EQ(device->UpdateTexture(staging, shown), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(shown->GetSurfaceLevel(0, &level), D3D_OK);
  const RECT left = {0, 0, 2, 4};
  ASSERT_EQ(device->ColorFill(level, &left, 0xFF808000), D3D_OK);

  c.ok(device->BeginScene(), "BeginScene");
  c.ok(device->SetRenderTarget(0, back), "SetRenderTarget");
  c.clear(kBlack);
  c.ok(device->StretchRect(target, nullptr, back, nullptr, D3DTEXF_POINT), "StretchRect");
  c.ok(device->SetTexture(0, shown), "SetTexture");
  c.quad(0, 0, 16, 16, kWhite);
  c.ok(device->SetTexture(0, nullptr), "SetTexture");
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_EQ(pixels[4 * kSize + 2], 0xFF808000u);  // filled half
  EXPECT_EQ(pixels[4 * kSize + 12], kWhite);      // updated half
  EXPECT_EQ(pixels[20 * kSize + 20], kGreen);     // the target's top, stretched 8x
  EXPECT_EQ(pixels[62 * kSize + 40], kBlue);      // the row written through the lock
  EXPECT_EQ(pixels[50 * kSize + 40], kRed);
  level->Release();
  shown->Release();
  staging->Release();
  target->Release();
  back->Release();
}

// A managed texture's level in a format GL holds byte for byte lets go of its memory copy once GL
// has it; a lock reads back exactly what was written, even the unused byte of X8R8G8B8, after a
// Reset too (managed textures outlive it) and through a lock of part of the level, and the level
// keeps its memory from then on, so a level written now and then is read back once. A format GL
// holds otherwise keeps its copy.
TEST_F(GlDeviceXvfb, AManagedTextureLetsGoOfItsMemoryOnceDrawnAndALockReadsItBack) {
  Ctx c{device, ""};
  // One quad drawn with the texture: GL takes its levels.
  const auto drawWith = [&](IDirect3DTexture9* texture) {
    c.ok(device->BeginScene(), "BeginScene");
    c.ok(device->SetTexture(0, texture), "SetTexture");
    c.quad(0, 0, 16, 16, kWhite);
    c.ok(device->SetTexture(0, nullptr), "SetTexture");
    c.ok(device->EndScene(), "EndScene");
  };
  struct Case {
    D3DFORMAT format;
    bool lets_go;
  };
  for (const Case& k : {Case{D3DFMT_A8R8G8B8, true}, Case{D3DFMT_X8R8G8B8, true}, Case{D3DFMT_R5G6B5, false}}) {
    SCOPED_TRACE(static_cast<int>(k.format));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 2, 0, k.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    const UINT bytes = k.format == D3DFMT_R5G6B5 ? 2 : 4;
    std::vector<BYTE> written[2];
    for (UINT level = 0; level < 2; ++level) {
      D3DLOCKED_RECT lr;
      ASSERT_EQ(texture->LockRect(level, &lr, nullptr, 0), D3D_OK);
      const UINT edge = 4 >> level;
      for (UINT y = 0; y < edge; ++y)
        for (UINT x = 0; x < edge * bytes; ++x) {
          const BYTE value = static_cast<BYTE>(level * 97 + y * 31 + x * 7 + 1);
          static_cast<BYTE*>(lr.pBits)[y * lr.Pitch + x] = value;
          written[level].push_back(value);
        }
      ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    drawWith(texture);
    ASSERT_EQ(c.failure, "");
    d3d9null::NullSurface* top = static_cast<d3d9null::NullTexture*>(texture)->surface(0, 0);
    EXPECT_EQ(top->memory_dropped(), k.lets_go);
    D3DPRESENT_PARAMETERS pp = parameters(hwnd);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    // Level 0 by its lower right part alone, level 1 whole.
    for (UINT level = 0; level < 2; ++level) {
      const UINT edge = 4 >> level, from = level == 0 ? 1 : 0;
      const RECT part = {static_cast<LONG>(from), static_cast<LONG>(from), static_cast<LONG>(edge),
                         static_cast<LONG>(edge)};
      D3DLOCKED_RECT lr;
      ASSERT_EQ(texture->LockRect(level, &lr, level == 0 ? &part : nullptr, D3DLOCK_READONLY), D3D_OK);
      std::vector<BYTE> read, expected;
      for (UINT y = from; y < edge; ++y) {
        const BYTE* row = static_cast<BYTE*>(lr.pBits) + (y - from) * lr.Pitch;
        read.insert(read.end(), row, row + (edge - from) * bytes);
        const auto whole_row = written[level].begin() + y * edge * bytes;
        expected.insert(expected.end(), whole_row + from * bytes, whole_row + edge * bytes);
      }
      ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
      EXPECT_EQ(read, expected) << "level " << level;
    }
    // Written again and drawn again: the level keeps its memory now.
    D3DLOCKED_RECT lr;
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    static_cast<BYTE*>(lr.pBits)[0] = 0x5A;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    drawWith(texture);
    ASSERT_EQ(c.failure, "");
    EXPECT_FALSE(top->memory_dropped());
    texture->Release();
  }
  // A cube texture's faces each let go of theirs, and each reads back its own.
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x)
        static_cast<D3DCOLOR*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0x01020304u * (face + 1) + x + 16 * y;
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0), D3D_OK);
  }
  c.ok(device->BeginScene(), "BeginScene");
  c.ok(device->SetTexture(0, cube), "SetTexture");
  c.quad(0, 0, 16, 16, kWhite);
  c.ok(device->SetTexture(0, nullptr), "SetTexture");
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");
  d3d9null::NullCubeTexture* own_cube = static_cast<d3d9null::NullCubeTexture*>(cube);
  for (UINT face : {3u, 0u, 5u}) {
    EXPECT_TRUE(own_cube->surface(face, 0)->memory_dropped()) << "face " << face;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x)
        EXPECT_EQ(static_cast<const D3DCOLOR*>(lr.pBits)[y * lr.Pitch / 4 + x], 0x01020304u * (face + 1) + x + 16 * y)
            << "face " << face << " at " << x << "," << y;
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0), D3D_OK);
  }
  cube->Release();
}

// A target that a clear or a copy overwrites whole takes nothing over from memory first (a new
// shadow map would be copied as megabytes of zeros); one overwritten in part keeps the rest.
TEST_F(GlDeviceXvfb, ATargetOverwrittenWholeTakesNothingFromMemory) {
  d3d9gl::GlDevice* gl_device = d3d9gl::device_of(device);
  ASSERT_NE(gl_device, nullptr);
  Ctx c{device, ""};
  IDirect3DSurface9 *back = nullptr, *target = nullptr, *source = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &source, nullptr), D3D_OK);
  auto fill = [](IDirect3DSurface9* s, D3DCOLOR colour) {
    D3DLOCKED_RECT lr;
    if (s->LockRect(&lr, nullptr, 0) != D3D_OK) return false;
    for (UINT y = 0; y < 8; ++y)
      for (UINT x = 0; x < 8; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &colour, 4);
    return s->UnlockRect() == D3D_OK;
  };
  auto pixel = [](IDirect3DSurface9* s, UINT x, UINT y) {
    D3DLOCKED_RECT lr;
    D3DCOLOR got = 0;
    if (s->LockRect(&lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return got;
    std::memcpy(&got, static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
    s->UnlockRect();
    return got;
  };
  struct Case {
    const char* what;
    bool copy, whole;
  };
  for (const Case& k : {Case{"a whole clear", false, true}, Case{"a clear of the top half", false, false},
                        Case{"a whole copy", true, true}, Case{"a copy to the top half", true, false}}) {
    ASSERT_TRUE(fill(target, kBlue));
    // The source is drawn in GL alone.
    c.ok(device->BeginScene(), "BeginScene");
    c.ok(device->SetRenderTarget(0, source), "SetRenderTarget");
    c.ok(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), "Clear");
    c.ok(device->SetRenderTarget(0, back), "SetRenderTarget");
    const uint64_t uploads = gl_device->uploads();
    const RECT top = {0, 0, 8, 4};
    const D3DRECT top_rect = {0, 0, 8, 4};
    if (k.copy) {
      c.ok(device->StretchRect(source, nullptr, target, k.whole ? nullptr : &top, D3DTEXF_POINT), "StretchRect");
    } else {
      c.ok(device->SetRenderTarget(0, target), "SetRenderTarget");
      c.ok(device->Clear(k.whole ? 0 : 1, k.whole ? nullptr : &top_rect, D3DCLEAR_TARGET, kGreen, 1.0f, 0), "Clear");
      c.ok(device->SetRenderTarget(0, back), "SetRenderTarget");
    }
    c.ok(device->EndScene(), "EndScene");
    ASSERT_EQ(c.failure, "") << k.what;
    EXPECT_EQ(gl_device->uploads() - uploads, k.whole ? 0u : 1u) << k.what;
    EXPECT_EQ(pixel(target, 3, 1), kGreen) << k.what;
    EXPECT_EQ(pixel(target, 3, 6), k.whole ? kGreen : kBlue) << k.what;
  }
  source->Release();
  target->Release();
  back->Release();
}

// A shadow map of depth alone binds a colour target that it never writes: the target gets no
// GL copy (a software renderer fills new storage with zeros, megabytes for a shadow map) and
// memory's zeros go over to none; once colour is drawn, the copy is made and holds the drawing.
TEST_F(GlDeviceXvfb, AColourTargetLeftAloneGetsNoGlCopyUntilColourIsDrawn) {
  d3d9gl::GlDevice* gl_device = d3d9gl::device_of(device);
  ASSERT_NE(gl_device, nullptr);
  Ctx c{device, ""};
  IDirect3DSurface9 *back = nullptr, *target = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr),
            D3D_OK);
  c.ok(device->BeginScene(), "BeginScene");
  // The window's depth surface gets its GL copy here, before the counts are taken.
  c.ok(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), "Clear");
  c.ok(device->SetRenderTarget(0, target), "SetRenderTarget");
  const uint64_t images = gl_device->images_made(), uploads = gl_device->uploads();
  c.ok(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), "Clear");
  c.ok(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0), "SetRenderState");
  c.quad(0, 0, kSize, kSize, kRed);
  c.ok(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), "SetRenderState");
  EXPECT_EQ(gl_device->images_made() - images, 0u);
  // Drawn behind the depth the pass laid: nothing shows. Then a quad in front of it.
  c.ok(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), "SetRenderState");
  c.quad(0, 0, kSize, kSize, kRed);
  EXPECT_EQ(gl_device->images_made() - images, 1u);
  c.ok(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), "Clear");
  c.quad(0, 0, kSize, kSize / 2, kGreen);
  c.ok(device->SetRenderTarget(0, back), "SetRenderTarget");
  c.ok(device->EndScene(), "EndScene");
  ASSERT_EQ(c.failure, "");
  EXPECT_EQ(gl_device->uploads() - uploads, 0u);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(target->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  D3DCOLOR top = 0, bottom = 0;
  std::memcpy(&top, static_cast<const BYTE*>(lr.pBits) + 2 * lr.Pitch + 8, 4);
  std::memcpy(&bottom, static_cast<const BYTE*>(lr.pBits) + (kSize - 2) * lr.Pitch + 8, 4);
  target->UnlockRect();
  EXPECT_EQ(top, kGreen);
  EXPECT_EQ(bottom, 0u);  // never drawn: as the target was made
  target->Release();
  back->Release();
}

// A target released while a framebuffer of the device still holds it (the draw framebuffer
// keeps a target after the back buffer is set until the back buffer is drawn on, and the read
// framebuffer keeps what it last read) is let go of by every framebuffer first: GL takes a
// deleted texture out of the bound framebuffers only, and one that is not bound keeps it alive
// until its next attachment drops it inside the driver. The next target, and the back buffer
// drawn after each release, show their own clear and quad. Each way runs with and without
// depth cleared beside the target.
TEST_F(GlDeviceXvfb, ATargetReleasedWhileAFramebufferHoldsItLeavesNoAttachmentBehind) {
  Ctx c{device, ""};
  IDirect3DSurface9 *back = nullptr, *readback = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, nullptr),
            D3D_OK);
  enum class Between { Nothing, Present, StretchRect, ReadBack };
  struct Case {
    const char* what;
    Between between;
  };
  const Case cases[] = {{"released with the draw framebuffer bound", Between::Nothing},
                        {"released after a present", Between::Present},
                        {"released after a copy to the back buffer", Between::StretchRect},
                        {"released after its contents were read back", Between::ReadBack}};
  // A target drawn on, the back buffer set after it, then what the case puts between.
  auto drawn_target = [&](const Case& k, DWORD clear, D3DCOLOR fill, D3DCOLOR quad, IDirect3DTexture9** rt,
                          IDirect3DSurface9** level) {
    c.ok(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, rt, nullptr),
         "CreateTexture");
    if (!*rt) return;
    c.ok((*rt)->GetSurfaceLevel(0, level), "GetSurfaceLevel");
    c.ok(device->SetRenderTarget(0, *level), "SetRenderTarget");
    c.ok(device->Clear(0, nullptr, clear, fill, 1.0f, 0), "Clear");
    c.quad(0, 0, 8, 8, quad);
    c.ok(device->SetRenderTarget(0, back), "SetRenderTarget");
    switch (k.between) {
      case Between::Nothing: break;
      case Between::Present:
        c.ok(device->EndScene(), "EndScene");
        c.ok(device->Present(nullptr, nullptr, nullptr, nullptr), "Present");
        c.ok(device->BeginScene(), "BeginScene");
        break;
      case Between::StretchRect: {
        const RECT to = {48, 48, 64, 64};
        c.ok(device->StretchRect(*level, nullptr, back, &to, D3DTEXF_POINT), "StretchRect");
        break;
      }
      case Between::ReadBack: c.ok(device->GetRenderTargetData(*level, readback), "GetRenderTargetData"); break;
    }
  };
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
  for (const bool with_depth : {false, true}) {
    c.ok(device->SetDepthStencilSurface(with_depth ? depth : nullptr), "SetDepthStencilSurface");
    const DWORD clear = with_depth ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET;
    for (const Case& k : cases) {
      const std::string what = std::string(k.what) + (with_depth ? ", depth beside" : "");
      c.ok(device->BeginScene(), "BeginScene");
      IDirect3DTexture9 *first = nullptr, *second = nullptr;
      IDirect3DSurface9 *first_level = nullptr, *second_level = nullptr;
      drawn_target(k, clear, kRed, kBlue, &first, &first_level);
      ASSERT_NE(first_level, nullptr) << what;
      const GLuint first_name = gl_name(first);
      ASSERT_NE(first_name, 0u) << what;
      ASSERT_TRUE(gl->framebuffers_hold(first_name)) << what;  // else the case shows nothing
      first_level->Release();
      first->Release();
      EXPECT_FALSE(gl->framebuffers_hold(first_name)) << what;
      drawn_target(k, clear, kGreen, kWhite, &second, &second_level);
      ASSERT_NE(second_level, nullptr) << what;
      c.ok(device->GetRenderTargetData(second_level, readback), "GetRenderTargetData");
      D3DLOCKED_RECT lr;
      ASSERT_EQ(readback->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      D3DCOLOR in_quad = 0, outside = 0;
      std::memcpy(&in_quad, static_cast<const BYTE*>(lr.pBits) + 2 * lr.Pitch + 2 * 4, 4);
      std::memcpy(&outside, static_cast<const BYTE*>(lr.pBits) + 12 * lr.Pitch + 12 * 4, 4);
      readback->UnlockRect();
      EXPECT_EQ(in_quad, kWhite) << what;
      EXPECT_EQ(outside, kGreen) << what;
      const GLuint second_name = gl_name(second);
      second_level->Release();
      second->Release();
      EXPECT_FALSE(gl->framebuffers_hold(second_name)) << what;
      // The back buffer attached again where the released target was.
      c.ok(device->Clear(0, nullptr, clear, kBlack, 1.0f, 0), "Clear");
      c.quad(0, 0, 4, 4, kWhite);
      c.ok(device->EndScene(), "EndScene");
      ASSERT_EQ(c.failure, "") << what;
      const std::vector<D3DCOLOR> pixels = back_buffer_pixels(device);
      ASSERT_EQ(pixels.size(), kSize * kSize) << what;
      EXPECT_EQ(pixels[1 * kSize + 1], kWhite) << what;
      EXPECT_EQ(pixels[32 * kSize + 32], kBlack) << what;
    }
  }
  // A multisampled target draws into a copy of its own beside the plain one: both go.
  c.ok(device->SetDepthStencilSurface(nullptr), "SetDepthStencilSurface");
  IDirect3DSurface9* multisampled = nullptr;
  ASSERT_EQ(
      device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, FALSE, &multisampled, nullptr),
      D3D_OK);
  c.ok(device->BeginScene(), "BeginScene");
  c.ok(device->SetRenderTarget(0, multisampled), "SetRenderTarget");
  c.ok(device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), "Clear");
  c.ok(device->SetRenderTarget(0, back), "SetRenderTarget");
  c.ok(device->EndScene(), "EndScene");
  c.ok(device->Present(nullptr, nullptr, nullptr, nullptr), "Present");
  const auto* image =
      static_cast<const d3d9gl::GlImage*>(static_cast<d3d9null::NullSurface*>(multisampled)->backend_data.get());
  ASSERT_NE(image, nullptr);
  const GLuint plain = image->name, copy = image->ms_name;
  if (copy) ASSERT_TRUE(gl->framebuffers_hold(copy));
  multisampled->Release();
  EXPECT_FALSE(gl->framebuffers_hold(plain));
  if (copy) EXPECT_FALSE(gl->framebuffers_hold(copy));
  ASSERT_EQ(c.failure, "");
  depth->Release();
  readback->Release();
  back->Release();
}

namespace {

struct PresentRate {
  double presents_per_second;
  double cpu_per_second;  // seconds of CPU, all threads of the process, per second
};

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Clears and presents as fast as the device lets it, for the given time.
PresentRate present_for(IDirect3DDevice9* device, double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const double cpu_start = cpu_seconds();
  int presents = 0;
  double elapsed = 0;
  while (elapsed < seconds) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ++presents;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return {presents / elapsed, (cpu_seconds() - cpu_start) / elapsed};
}

}  // namespace

// The software renderer cannot wait for the refresh; the device then paces itself, so an idle
// screen costs a fraction of a core. Immediate presentation is never held back.
using GlDeviceXvfbPacing = GlDeviceXvfb;

TEST_F(GlDeviceXvfbPacing, PresentsKeepToTheDisplaysRefreshUnlessImmediate) {
  SDL_DisplayMode mode;
  const int refresh = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  present_for(device, 0.2);  // the first frames build the device's programs
  const PresentRate immediate = present_for(device, 0.5);
  EXPECT_GT(immediate.presents_per_second, 1.25 * refresh) << "immediate presents were held back";

  // Full screen keeps to the refresh as the window does: the game's full-screen swap chain asks
  // for one present per refresh, and the window then covers the desktop.
  struct Case {
    DWORD interval;
    double refreshes_per_present;
    bool full_screen;
  } cases[] = {{D3DPRESENT_INTERVAL_DEFAULT, 1, false},
               {D3DPRESENT_INTERVAL_ONE, 1, false},
               {D3DPRESENT_INTERVAL_TWO, 2, false},
               {D3DPRESENT_INTERVAL_ONE, 1, true}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.interval) + (c.full_screen ? " full screen" : " windowed");
    D3DPRESENT_PARAMETERS pp = parameters(hwnd);
    pp.PresentationInterval = c.interval;
    if (c.full_screen) {
      pp.Windowed = FALSE;
      pp.BackBufferWidth = 640;
      pp.BackBufferHeight = 480;
      pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    ASSERT_EQ(device->Reset(&pp), D3D_OK) << what;
    present_for(device, 1.2);  // long enough for the device to see that the driver does not wait
    const PresentRate paced = present_for(device, 1.0);
    const double expected = refresh / c.refreshes_per_present;
    EXPECT_LT(paced.presents_per_second, 1.25 * expected) << what;
    EXPECT_GT(paced.presents_per_second, 0.4 * expected) << what;
    // What a full-screen present costs is the software renderer's blit of the whole desktop, a
    // figure for the benchmarks; the case shows the pacing.
    if (!c.full_screen) EXPECT_LT(paced.cpu_per_second, 0.5) << what;
  }
  D3DPRESENT_PARAMETERS pp = parameters(hwnd);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_GT(present_for(device, 0.5).presents_per_second, 1.25 * refresh) << "immediate again after a reset";
}

// A target four times the window's size: every draw and clear reaches its far corner, whether
// the device's own depth buffer (the window's size) stays bound or a depth surface of the
// target's size replaces it.
TEST_F(GlDeviceXvfb, DrawsReachPastTheWindowOnALargerTarget) {
  constexpr UINT kBig = kSize * 4;
  IDirect3DTexture9* big = nullptr;
  ASSERT_EQ(
      device->CreateTexture(kBig, kBig, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big, nullptr),
      D3D_OK);
  IDirect3DSurface9 *surface = nullptr, *own_depth = nullptr, *window_depth = nullptr;
  ASSERT_EQ(big->GetSurfaceLevel(0, &surface), D3D_OK);
  ASSERT_EQ(
      device->CreateDepthStencilSurface(kBig, kBig, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &own_depth, nullptr),
      D3D_OK);
  ASSERT_EQ(device->GetDepthStencilSurface(&window_depth), D3D_OK);
  for (IDirect3DSurface9* depth : {window_depth, own_depth}) {
    const char* which = depth == own_depth ? "target-sized depth" : "window-sized depth";
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    Ctx c{device, ""};
    c.ok(device->BeginScene(), "BeginScene");
    c.ok(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), "Clear");
    c.rs(D3DRS_ZENABLE, D3DZB_FALSE);
    c.rs(D3DRS_CULLMODE, D3DCULL_NONE);
    c.rs(D3DRS_LIGHTING, FALSE);
    // Red over the right half, past the window's width and height.
    c.quad(kBig / 2.0f, 0, static_cast<float>(kBig), static_cast<float>(kBig), kRed);
    c.ok(device->EndScene(), "EndScene");
    EXPECT_EQ(c.failure, "") << which;
    const std::vector<D3DCOLOR> pixels = target_pixels(device, surface, kBig);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kBig) * kBig);
    const Probe probes[] = {{kBig - 1, kBig - 1, kRed},      {kBig / 2, kBig - 8, kRed}, {kBig - 8, 8, kRed},
                            {kBig / 2 - 1, kBig - 1, kBlue}, {8, kBig - 8, kBlue},       {kSize + 4, kSize + 4, kBlue}};
    for (const Probe& p : probes) {
      const D3DCOLOR got = pixels[static_cast<size_t>(p.y) * kBig + p.x];
      EXPECT_TRUE(near(got, p.color, 2)) << which << " at (" << p.x << ", " << p.y << "): " << std::hex << got
                                         << " not " << p.color;
    }
  }
  ASSERT_EQ(device->SetDepthStencilSurface(window_depth), D3D_OK);
  window_depth->Release();
  own_depth->Release();
  surface->Release();
  big->Release();
}

namespace {

// A device made full screen, as the game's first start is: the window covers the desktop.
class GlDeviceXvfbFullScreen : public xvfbtest::XvfbDeviceTest {
protected:
  GlDeviceXvfbFullScreen() : XvfbDeviceTest({kSize, false, xvfbtest::Depth::None, false}) {}
  D3DPRESENT_PARAMETERS presentation(HWND window) const override {
    D3DPRESENT_PARAMETERS pp = XvfbDeviceTest::presentation(window);
    pp.Windowed = FALSE;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    return pp;
  }
};

}  // namespace

// The driver measures a window when it is first made current and after each swap: a window that
// took the desktop's size only at the first present showed that picture at its old size, its
// rows out of place, and the player saw the right picture one frame later.
TEST_F(GlDeviceXvfbFullScreen, TheFirstPictureShownCoversTheScreenFromItsTop) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  SDL_Window* window = win32::GetSdlWindow(hwnd);
  ASSERT_TRUE(window && SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11);
  const D3DRECT top = {0, 0, 640, 60};  // the top eighth
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  XSync(wm.info.x11.display, False);
  XWindowAttributes shown;
  ASSERT_TRUE(XGetWindowAttributes(wm.info.x11.display, wm.info.x11.window, &shown));
  XImage* image =
      XGetImage(wm.info.x11.display, wm.info.x11.window, 0, 0, shown.width, shown.height, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  // The picture keeps its shape, so it spans the height of the 4:3 desktop: red on its first
  // rows, blue from an eighth down.
  const int x = shown.width / 2;
  const unsigned long red = XGetPixel(image, x, 2), blue = XGetPixel(image, x, shown.height / 8 + 4);
  const unsigned long bottom = XGetPixel(image, x, shown.height - 3);
  XDestroyImage(image);
  EXPECT_EQ(red & 0xFFFFFF, 0xFF0000u) << std::hex << red;
  EXPECT_EQ(blue & 0xFFFFFF, 0x0000FFu) << std::hex << blue;
  EXPECT_EQ(bottom & 0xFFFFFF, 0x0000FFu) << std::hex << bottom;

  // Back to a window, so the screen's mode is left before the next test.
  D3DPRESENT_PARAMETERS pp = XvfbDeviceTest::presentation(hwnd);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}
