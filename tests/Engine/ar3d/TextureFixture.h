// Textures over a null device of their own, with a texture folder of generated files in a
// temporary current folder and the manager's report lines collected.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureManager.h"
#include "Platform/d3d9/NullD3D9.h"
#include "TempFolder.h"
#include "Platform/win32/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace texture_test {

inline std::vector<std::string>& log_lines() {
  static std::vector<std::string> lines;
  return lines;
}

// Whether a line of the texture log holds `part`.
inline bool logged(const std::string& part) {
  for (const std::string& l : log_lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// References to the named texture held by anyone but the manager's cache; 0 when not loaded.
inline int32_t users(const char* name) {
  TextureBase* t = TextureManager::find(name);
  if (!t) return 0;
  int32_t cached = 0;
  for (int i = 0; i < TextureManager::cache.count; ++i) cached += TextureManager::cache.items[i] == t;
  return t->ref_count - cached;
}

// The header of an uncompressed TGA of that image type (2 true colour, 3 grey), rows top-down.
inline std::string tga_header(char type, int w, int h, char bits, char descriptor) {
  std::string f(18, '\0');
  f[2] = type;
  put_le16(&f[12], static_cast<uint32_t>(w));
  put_le16(&f[14], static_cast<uint32_t>(h));
  f[16] = bits;
  f[17] = descriptor;
  return f;
}

// An uncompressed TGA, rows top-down: 32-bit from ARGB texels, or 8-bit grey.
inline std::string tga32(int w, int h, const std::vector<uint32_t>& argb) {
  std::string f = tga_header(2, w, h, 32, 0x28);
  for (uint32_t p : argb) append_le32(f, p);
  return f;
}

inline std::string tga_grey(int w, int h, const std::vector<uint8_t>& grey) {
  std::string f = tga_header(3, w, h, 8, 0x20);
  for (uint8_t g : grey) f += static_cast<char>(g);
  return f;
}

inline std::string solid_tga(int w, int h, uint32_t argb = 0xFF336699u) {
  return tga32(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

class TextureFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(here.Ok());
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof pp);
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    saved_device = RenderDevice::device;
    saved_present = RenderDevice::present;
    RenderDevice::device = device;
    RenderDevice::present = pp;
    log_lines().clear();
    TextureManager::log_output = [](const char* line) { log_lines().push_back(line); };
    folder.MakeFolders("Assets/Ardune");
  }
  void TearDown() override {
    TextureManager::free();
    TextureDirectory::clear();
    TextureManager::log_output = nullptr;
    RenderDevice::device = saved_device;
    RenderDevice::present = saved_present;
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
  // Indexes the texture folder as the engine's start-up does.
  void start() {
    TextureDirectory::init();
    TextureManager::init();
  }
  // The start of an engine frame.
  static void frame() {
    TextureManager::purge_cache(2);
    TextureManager::complete_loads(0);
  }
  void make(const std::string& relative, const std::string& bytes) {
    folder.MakeFile("Assets/Ardune/" + relative, bytes);
  }

  TempFolder folder;
  CurrentFolder here{folder.Path()};
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DDevice9* saved_device = nullptr;
  D3DPRESENT_PARAMETERS saved_present{};
};

}  // namespace texture_test
