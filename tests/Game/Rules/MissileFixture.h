// Missile types written as definition files into the scratch folder's "Assets\Missiles" (with a
// small texture), the registry loaded over them, the game clock, and a device of the null backend
// that records its draws, looking through the main view at (-100, 0, 0) along +x.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "../GameFixture.h"
#include "../NullDeviceOpen.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/TestView.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstance.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/NullD3D9.h"

class MissileFixture : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    mkdir("Assets", 0755);
    mkdir("Assets/Missiles", 0755);
    WriteTexture("Assets/Missiles/white.tga");
    Clock(1000);
    aim_test_view(main_view);
    main_view.update_matrices();
  }
  void TearDown() override {
    cMissileInstanceManager::DestroyInstance();
    cMissileManager::DestroyInstance();
    ParticleSystemManager::DestroyInstance();
    if (device) {
      RenderDevice::device = nullptr;
      device->Release();
      d3d->Release();
    }
    GameFixture::TearDown();
  }

  static void Clock(int32_t now) { cGameTimer::GetInstance()->m_total = now; }
  static void Define(const std::string& file, const std::string& xml) {
    std::ofstream("Assets/Missiles/" + file, std::ios::binary) << xml;
  }
  // An uncompressed 2 x 2 true-colour picture.
  static void WriteTexture(const std::string& path) {
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 16; ++i) out.put(static_cast<char>(0xFF));
  }
  static cMissileManager* Load() {
    cMissileManager::DestroyInstance();
    win32::ClearPathCache();
    cMissileManager* m = cMissileManager::GetInstance();
    m->LoadAll();
    return m;
  }
  // A type made in code, appended to the registry; its id.
  static int16_t AddType(float speed, int16_t gravity = 0, uint8_t passTarget = 0, const char* name = "test") {
    std::unique_ptr<cMissile> type(new cMissile());
    type->m_name.Assign(name);
    type->m_speed = speed;
    type->m_gravity = gravity;
    type->m_passTarget = passTarget;
    cMissileManager* m = cMissileManager::GetInstance();
    m->AddMissile(std::move(type));
    return static_cast<int16_t>(m->GetCount() - 1);
  }
  static cMissileInstanceManager* Missiles() { return cMissileInstanceManager::GetInstance(); }
  static cMissileInstance* Shoot(int16_t type, D3DVECTOR from, D3DVECTOR to, float delay = 0.0f) {
    return Missiles()->ShootTowardsLocation(type, from, to, -1, 0, delay);
  }

  void OpenDevice() {
    NullDeviceOpen opened;
    ASSERT_TRUE(opened.Open());
    d3d = opened.d3d;
    device = opened.device;
    null = opened.null;
  }
  // The indexed draws the device was given since the log was last cleared.
  std::vector<d3d9null::CallRecord> Draws() const {
    std::vector<d3d9null::CallRecord> out;
    for (const d3d9null::CallRecord& r : null->log())
      if (r.call == d3d9null::Call::DrawIndexedPrimitive) out.push_back(r);
    return out;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  d3d9null::NullDevice* null = nullptr;
};
