// Draw calls per second through the OpenGL backend, for a fixed batch of the state changes
// a world frame makes between draws (texture, stage set-up, world matrix, lights, fog,
// alpha test), after warm-up so no program is compiled while measuring. Needs a display
// (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 for the software renderer); without one
// the benchmark says so and skips.
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/win32/Win32Window.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace QM_FILE_LOCAL {

LRESULT CALLBACK bench_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, message, w, l); }

struct Vertex {
  float x, y, z, nx, ny, nz;
  D3DCOLOR diffuse;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class GlScope {
public:
  GlScope() : previous_backend_(d3d9_get_backend()) {
    if (!d3d9_set_backend("gl")) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = bench_proc;
    wc.lpszClassName = "GlDrawBench";
    RegisterClassA(&wc);
    hwnd_ =
        CreateWindowExA(0, "GlDrawBench", "GlDrawBench", WS_CAPTION, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd_) return;
    ShowWindow(hwnd_, SW_SHOW);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_) return;
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof(pp));
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.hDeviceWindow = hwnd_;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_);
    if (device_ && !d3d9gl::device_of(device_)) {
      device_->Release();  // the null fallback: no display
      device_ = nullptr;
    }
  }
  ~GlScope() {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (hwnd_) DestroyWindow(hwnd_);
    d3d9_set_backend(previous_backend_);
  }
  IDirect3DDevice9* device() const { return device_; }

private:
  const char* previous_backend_;  // a backend's name, which lives as long as the program
  HWND hwnd_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

void BM_GlDrawCallsWithStateChanges(benchmark::State& state) {
  GlScope scope;
  IDirect3DDevice9* d = scope.device();
  if (!d) {
    state.SkipWithError("no GL device: needs a display");
    return;
  }
  // A small mesh in a static buffer: a quad of two triangles, drawn many times.
  IDirect3DVertexBuffer9* vb = nullptr;
  d->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb, nullptr);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  const Vertex quad[4] = {{-1, 1, 5, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                          {1, 1, 5, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                          {-1, -1, 5, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                          {1, -1, 5, 0, 0, -1, 0xFFFFFFFF, 1, 1}};
  std::memcpy(p, quad, sizeof(quad));
  vb->Unlock();
  IDirect3DTexture9* textures[2] = {};
  for (IDirect3DTexture9*& t : textures) {
    d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
    D3DLOCKED_RECT lr;
    t->LockRect(0, &lr, nullptr, 0);
    std::memset(lr.pBits, 0x80, static_cast<size_t>(lr.Pitch) * 4);
    t->UnlockRect(0);
  }
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  d->SetMaterial(&material);
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 0.1f;
  d->SetTransform(D3DTS_PROJECTION, &m);
  d->SetStreamSource(0, vb, 0, sizeof(Vertex));
  d->SetFVF(kFvf);
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFF808080);
  d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);

  constexpr int kBatch = 64;
  auto batch = [&]() {
    d->BeginScene();
    for (int i = 0; i < kBatch; ++i) {
      // The changes a world frame makes between meshes.
      d->SetTexture(0, textures[i & 1]);
      d->SetTextureStageState(0, D3DTSS_COLOROP, (i & 2) ? D3DTOP_MODULATE : D3DTOP_MODULATE2X);
      d->SetRenderState(D3DRS_ALPHATESTENABLE, (i & 4) ? TRUE : FALSE);
      d->SetRenderState(D3DRS_FOGENABLE, (i & 8) ? TRUE : FALSE);
      d->SetRenderState(D3DRS_LIGHTING, (i & 16) ? TRUE : FALSE);
      m._41 = static_cast<float>(i % 8) - 4.0f;
      d->SetTransform(D3DTS_WORLD, &m);
      d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    d->EndScene();
  };
  batch();  // warm-up: every kind of draw compiled once
  for (auto _ : state) batch();
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["programs"] = static_cast<double>(d3d9gl::device_of(d)->cached_programs());
  for (IDirect3DTexture9* t : textures) t->Release();
  vb->Release();
}
BENCHMARK(BM_GlDrawCallsWithStateChanges)->Unit(benchmark::kMicrosecond);

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};

// A frame that draws into a target and then, with the target as its texture, into the back
// buffer, as the world's shadow and glow passes do; with argument 1 a texture is made, drawn
// with and released in each frame (as a line of text or a movie's picture is replaced), with 0
// the same texture is kept: the reference. A released texture is let go of only by the
// framebuffers that hold it, so its release adds the delete alone and no target is attached
// again for it.
void BM_GlFrameWithATextureReleased(benchmark::State& state) {
  const bool release = state.range(0) != 0;
  GlScope scope;
  IDirect3DDevice9* d = scope.device();
  if (!d) {
    state.SkipWithError("no GL device: needs a display");
    return;
  }
  auto make_texture = [d]() {
    IDirect3DTexture9* t = nullptr;
    if (d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr) != D3D_OK) return t;
    D3DLOCKED_RECT lr;
    if (t->LockRect(0, &lr, nullptr, 0) == D3D_OK) {
      std::memset(lr.pBits, 0x80, static_cast<size_t>(lr.Pitch) * 4);
      t->UnlockRect(0);
    }
    return t;
  };
  IDirect3DTexture9* target = nullptr;
  IDirect3DSurface9 *level = nullptr, *back = nullptr;
  d->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
  if (target) target->GetSurfaceLevel(0, &level);
  d->GetRenderTarget(0, &back);
  IDirect3DTexture9* kept = make_texture();
  if (!level || !back || !kept) {
    state.SkipWithError("the target or the texture could not be made");
    return;
  }
  const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {32, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                {0, 32, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                {32, 32, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  auto frame = [&]() {
    IDirect3DTexture9* t = release ? make_texture() : kept;
    d->BeginScene();
    d->SetRenderTarget(0, level);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->SetTexture(0, t);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    d->SetRenderTarget(0, back);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->SetTexture(0, target);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    d->SetTexture(0, nullptr);
    d->EndScene();
    if (release && t) t->Release();
  };
  frame();  // warm-up: the programs compiled once
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations());
  kept->Release();
  back->Release();
  level->Release();
  target->Release();
}
BENCHMARK(BM_GlFrameWithATextureReleased)->ArgName("released")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace QM_FILE_LOCAL
