// Textures loaded per second from a texture folder of generated files, decode and mip chain
// included: the figure that bounds the texture part of a level's load time.
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/win32/LittleEndian.h"

#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

constexpr int kFiles = 24;
constexpr int kSide = 256;

std::string tga(int side, unsigned seed) {
  std::string f(18, '\0');
  f[2] = 2;
  put_le16(&f[12], static_cast<uint32_t>(side));
  put_le16(&f[14], static_cast<uint32_t>(side));
  f[16] = 32;
  f[17] = 0x28;
  f.reserve(18 + static_cast<size_t>(side) * side * 4);
  for (int i = 0; i < side * side; ++i) {
    seed = seed * 214013u + 2531011u;
    const unsigned v = seed >> 8;
    f += static_cast<char>(v & 0xFF);
    f += static_cast<char>((v >> 8) & 0xFF);
    f += static_cast<char>(i & 0xFF);
    f += static_cast<char>(0xFF);
  }
  return f;
}

// A folder of generated textures under "Assets\Ardune" in a fresh current folder, with a
// null device to load them onto.
class TextureFolder {
public:
  explicit TextureFolder(bool dds) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qm-bench-XXXXXX";
    root_ = mkdtemp(&pattern[0]) ? pattern : "";
    char cwd[PATH_MAX];
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    ok_ = !root_.empty() && chdir(root_.c_str()) == 0 && mkdir("Assets", 0755) == 0 &&
          mkdir("Assets/Ardune", 0755) == 0 && mkdir("Assets/Ardune/Terrain", 0755) == 0;
    // The null backend for the load, and the previous one back at the end: the world and plain
    // frames after this benchmark need the GL backend the run started with.
    previous_backend_ = d3d9_get_backend();
    d3d9_set_backend("null");
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof pp);
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ok_ = ok_ && d3d_ &&
          SUCCEEDED(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_));
    RenderDevice::device = device_;
    for (int i = 0; ok_ && i < kFiles; ++i) {
      const std::string base = "Assets/Ardune/Terrain/Ground" + std::to_string(i);
      const std::string bytes = tga(kSide, static_cast<unsigned>(i));
      if (!dds) {
        FILE* f = std::fopen((base + ".tga").c_str(), "wb");
        ok_ = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f) std::fclose(f);
        continue;
      }
      IDirect3DTexture9* t = nullptr;
      ok_ = SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
                device_, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                D3DFMT_DXT1, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t)) &&
            SUCCEEDED(D3DXSaveTextureToFileA((base + ".dds").c_str(), D3DXIFF_DDS, t, nullptr));
      if (t) t->Release();
    }
    TextureDirectory::init();
    TextureManager::init();
  }
  ~TextureFolder() {
    TextureManager::free();
    TextureDirectory::clear();
    RenderDevice::device = nullptr;
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    d3d9_set_backend(previous_backend_.c_str());
    if (chdir(old_.c_str()) != 0) std::perror("chdir");
    if (!root_.empty())
      nftw(
          root_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
          FTW_DEPTH | FTW_PHYS);
  }
  bool ok() const { return ok_; }

private:
  std::string root_, old_, previous_backend_;
  bool ok_ = false;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

// Arg 0: 32-bit TGA files; 1: DXT1 DDS files with their mip chains. Each pass loads every
// file at once and lets the textures go, so the next pass reads them again.
void BM_TexturesLoadedFromFolder(benchmark::State& state) {
  TextureFolder folder(state.range(0) == 1);
  if (!folder.ok()) {
    state.SkipWithError("the texture folder could not be made");
    return;
  }
  char names[kFiles][16];
  for (int i = 0; i < kFiles; ++i) std::snprintf(names[i], sizeof names[i], "ground%d", i);
  TextureBase* loaded[kFiles];
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) loaded[i] = TextureManager::load(names[i], TEXTURE_LOAD_2D, 0);
    for (int i = 0; i < kFiles; ++i) {
      if (!loaded[i] || !loaded[i]->is_ready()) state.SkipWithError("a texture did not load");
      TextureManager::release(loaded[i]);
    }
    TextureManager::purge_cache(0);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}
BENCHMARK(BM_TexturesLoadedFromFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The per-frame work of the manager with a full cache and nothing pending: it must cost
// little and allocate nothing.
void BM_TextureFrameWithFullCache(benchmark::State& state) {
  TextureFolder folder(false);
  if (!folder.ok()) {
    state.SkipWithError("the texture folder could not be made");
    return;
  }
  TextureBase* held[kFiles];
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ground%d", i);
    held[i] = TextureManager::load(name, TEXTURE_LOAD_2D, 0);
  }
  for (auto _ : state) {
    // Each texture is let go and taken back, so the cache always holds every one.
    for (TextureBase* t : held) {
      TextureManager::release(t);
      TextureManager::add_ref(t);
    }
    TextureManager::purge_cache(2);
    TextureManager::complete_loads(0);
  }
  for (TextureBase* t : held) TextureManager::release(t);
}
BENCHMARK(BM_TextureFrameWithFullCache);

}  // namespace QM_FILE_LOCAL
