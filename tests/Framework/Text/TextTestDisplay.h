// A display for the text tests: a device of the null backend, a real D3DX sprite batch behind a
// recorder that notes every transform and draw, and a display object of the framework (not
// opened) that hands them out. Each recorded draw keeps where the source rectangle's corners land in output pixels.
#pragma once

#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/VorlDisplayLink.h"
#include "Framework/Text/cVorlTexture.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// One recorded call of the sprite's Draw. The texture pointer takes no reference, so it is good
// for comparing but must not be used once the texture may have been released.
struct SpriteDraw {
  IDirect3DTexture9* texture;
  RECT source;  // the whole texture when drawn without one
  D3DCOLOR colour;
  D3DXMATRIX transform;
  // Output position of a point of the source rectangle, relative to its top-left corner.
  D3DXVECTOR2 At(float u, float v) const {
    // Only the transform is applied. The centre and position given to Draw are not kept in the
    // record, so the result is the true output position for callers that place their quads through
    // the transform alone.
    D3DXVECTOR3 in(u, v, 0), out;
    D3DXVec3TransformCoord(&out, &in, &transform);
    return D3DXVECTOR2(out.x, out.y);
  }
  int Width() const { return source.right - source.left; }
  int Height() const { return source.bottom - source.top; }
};

class RecordingSprite : public ID3DXSprite {
public:
  // Takes over the caller's reference to the inner sprite, and the destructor gives it back. The
  // identity matrix gives draws made before the first SetTransform a defined position.
  explicit RecordingSprite(ID3DXSprite* inner) : inner_(inner) { D3DXMatrixIdentity(&transform_); }
  ~RecordingSprite() { inner_->Release(); }
  // The count is fixed at 1 and Release frees nothing. The fixture owns the recorder and deletes
  // it in TearDown.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice9** device) override { return inner_->GetDevice(device); }
  HRESULT GetTransform(D3DXMATRIX* m) override { return inner_->GetTransform(m); }
  HRESULT SetTransform(const D3DXMATRIX* m) override {
    // A null matrix leaves the noted transform as it was, but is still passed on so that the
    // caller gets the inner sprite's answer.
    if (m) transform_ = *m;
    return inner_->SetTransform(m);
  }
  HRESULT Begin(DWORD flags) override {
    ++begins;
    return inner_->Begin(flags);
  }
  HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* centre, const D3DXVECTOR3* position,
               D3DCOLOR colour) override {
    SpriteDraw d;
    d.texture = texture;
    if (source) {
      d.source = *source;
    } else {
      D3DSURFACE_DESC desc;
      texture->GetLevelDesc(0, &desc);
      // Without a source rectangle the whole top level is drawn, so its size is written out and
      // Width and Height work for each record.
      d.source = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    }
    d.colour = colour;
    d.transform = transform_;
    // Noted before the call is passed on, so a draw is recorded whatever the inner sprite returns,
    // even outside Begin and End.
    draws.push_back(d);
    return inner_->Draw(texture, source, centre, position, colour);
  }
  HRESULT Flush() override { return inner_->Flush(); }
  HRESULT End() override {
    ++ends;
    return inner_->End();
  }

  std::vector<SpriteDraw> draws;
  int begins = 0, ends = 0;

private:
  ID3DXSprite* inner_;
  D3DXMATRIX transform_;
};

// Derived fixtures call this SetUp before their own work and this TearDown after it, since the
// device must outlive what they create on it.
class TextDisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = windowed_present(1024, 768);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    null = d3d9null::device_of(device);
    ID3DXSprite* inner = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &inner), D3D_OK);
    sprite = new RecordingSprite(inner);
    ASSERT_NE(g_Vorl, nullptr);
    ASSERT_EQ(g_Vorl->m_Display, nullptr) << "the framework is not open in these tests";
    display = new cVorlDisplay(g_Vorl);
    display->m_Device = device;
    // The framework reaches the display, sprite and device through these globals, so they are set
    // before a test loads textures or draws.
    g_Vorl->m_Display = display;
    g_VorlSprite = sprite;
    g_CursorDevice = device;
    g_WindowState = VorlWindowState{};
    SetMode(2);
  }
  void TearDown() override {
    g_Vorl->m_Display = nullptr;
    g_Vorl->m_InSprites = false;
    delete display;
    g_VorlSprite = nullptr;
    g_CursorDevice = nullptr;
    g_FrameTime = 0;
    g_WindowState = VorlWindowState{};
    g_Vorl->m_Resolution = 0;
    g_Vorl->m_Width = g_ScreenWidth = 640;
    g_Vorl->m_Height = g_ScreenHeight = 480;
    // The sprite batch goes before the device, because its inner sprite belongs to that device and
    // would show up in the count checked below.
    delete sprite;
    if (device) {
      EXPECT_EQ(device->Release(), 0u) << "device objects left alive";
    }
    if (d3d) d3d->Release();
  }

  // Display mode index and the module screen size that goes with it.
  void SetMode(int16_t mode) {
    // The index must be 0 to 5 and is not checked. Mode 2, set by SetUp, is 1024 by 768 and
    // matches the back buffer.
    static const int32_t sizes[6][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}};
    g_Vorl->m_Resolution = mode;
    g_Vorl->m_Width = static_cast<int16_t>(g_ScreenWidth = sizes[mode][0]);
    g_Vorl->m_Height = static_cast<int16_t>(g_ScreenHeight = sizes[mode][1]);
  }
  void SetFrameTime(uint32_t t) { g_FrameTime = t; }
  void SetBudget(int32_t kb) { display->m_TextureBudget = kb; }

  void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // A running total since the device was made, so a test compares the values before and after its
  // draw.
  uint64_t Triangles() const { return null->counters().triangles; }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  d3d9null::NullDevice* null = nullptr;
  RecordingSprite* sprite = nullptr;
  cVorlDisplay* display = nullptr;
  TempFolder temp;
};
