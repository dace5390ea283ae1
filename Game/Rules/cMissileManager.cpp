/*
 * Loads the missile types from their XML files, looks them up by name, draws them each frame, and
 * manages the buffers the trails share. A type's id is its index in m_types, so loading only
 * appends and the vector is emptied as a whole. The shared buffers live in Direct3D's default
 * pool, so a device reset needs ReleaseDeviceResources before it and RestoreDeviceResources after
 * it. Between the two, m_released keeps Render from drawing.
 */
#include "Game/Rules/cMissileManager.h"

#include <cstring>
#include <string>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/EffectStates.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Math.h"

namespace {

// The render and texture modes the pass leaves in force, for the engine's state cache.
constexpr int32_t kAppliedRenderMode = 36;
constexpr int32_t kAppliedTextureMode = 45;

}  // namespace

cMissileManager::cMissileManager() { cMissileTypeIds::Register(this); }

cMissileManager::~cMissileManager() {
  Unload();
  cMissileTypeIds::Register(nullptr);
}

std::unique_ptr<cMissile> cMissileManager::ReadMissileFile(const char* path) {
  std::unique_ptr<cMissile> missile(new cMissile());
  cXMLFile xml;
  // The order matters: each step needs the one before it, and the first failure drops the
  // half-built type.
  if (!path || !xml.SetFileName(path) || !xml.Load() || !missile->Read(xml)) return nullptr;
  return missile;
}

bool cMissileManager::AddMissile(std::unique_ptr<cMissile> missile) {
  // The limit is the largest int16_t, so m_count cannot overflow; a refused type is destroyed with
  // the argument.
  if (!missile || m_count >= kMaxTypes) return false;
  m_types.push_back(std::move(missile));
  ++m_count;
  return true;
}

void cMissileManager::LoadAll() {
  // A second pass would append every type again under new ids.
  if (m_loaded) return;
  // The definitions name particle scripts, whose ids come from the scripts' listing: the same
  // in every level of the game, so the ids hold when a level makes the scripts' manager anew.
  ParticleSystemManager::GetInstance();
  std::vector<std::string> files;
  ListFilesWithExtension(&files, "Assets\\Missiles", ".xml");
  for (const std::string& file : files) {
    std::unique_ptr<cMissile> missile = ReadMissileFile(file.c_str());
    // A damaged definition costs its own type only; the log says which file it was.
    if (!missile) {
      StartupLogLine("WARNING: missile definition \"%s\" skipped: not a complete missile type\n", file.c_str());
      continue;
    }
    // Looked up before the type is appended, or it would find itself. A repeat is still added and
    // takes an id, but a lookup by name stops at the earlier one.
    if (LookupMissileId(missile->GetName().GetText()) >= 0)
      StartupLogLine("WARNING: missile definition \"%s\" repeats the name \"%s\"; the first one counts\n", file.c_str(),
                     missile->GetName().GetText());
    AddMissile(std::move(missile));
  }
  RestoreDeviceObjects();
  m_loaded = 1;
}

void cMissileManager::Unload() {
  // A missile cannot outlive its type.
  cMissileInstanceManager::DestroyInstance();
  // Must come before the clear, as it calls into each type.
  ReleaseDeviceObjects();
  m_types.clear();
  m_count = 0;
  m_loaded = 0;
}

int16_t cMissileManager::LookupMissileId(const char* name) const {
  if (!name) return -1;
  for (int16_t i = 0; i < m_count; ++i)
    if (std::strcmp(m_types[static_cast<size_t>(i)]->GetName().GetText(), name) == 0) return i;
  return -1;
}

HRESULT cMissileManager::RestoreDeviceObjects() {
  for (const std::unique_ptr<cMissile>& type : m_types) type->RestoreDeviceObjects();
  if (IDirect3DDevice9* device = RenderDevice::device) {
    // Only a missing buffer is created, so a repeated call keeps the existing one and its cursor;
    // a new buffer starts at 0.
    if (!m_sharedVertices) {
      m_ringCursor = 0;
      if (FAILED(device->CreateVertexBuffer(
              kVertexCapacity * sizeof(MissileVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
              D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_DEFAULT, &m_sharedVertices, nullptr)))
        m_sharedVertices = nullptr;
    }
    // Three indices for every two vertices: 2000 vertices give 3000 indices, 6000 bytes.
    if (!m_sharedIndices && FAILED(device->CreateIndexBuffer(kVertexCapacity * 3 / 2 * sizeof(uint16_t),
                                                             D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                             D3DPOOL_DEFAULT, &m_sharedIndices, nullptr)))
      m_sharedIndices = nullptr;
  }
  m_released = 0;
  // A buffer that could not be made shows only as a null pointer from its getter, not in this
  // result.
  return D3D_OK;
}

void cMissileManager::ReleaseDeviceObjects() {
  for (const std::unique_ptr<cMissile>& type : m_types) type->ReleaseDeviceObjects();
  if (m_sharedVertices) m_sharedVertices->Release();
  if (m_sharedIndices) m_sharedIndices->Release();
  m_sharedVertices = nullptr;
  m_sharedIndices = nullptr;
  m_released = 1;
}

void cMissileManager::ReleaseDeviceResources() {
  if (PeekInstance()) PeekInstance()->ReleaseDeviceObjects();
}

void cMissileManager::RestoreDeviceResources() {
  // With no types loaded there is nothing to restore; LoadAll creates the device objects itself.
  if (PeekInstance() && PeekInstance()->m_loaded) PeekInstance()->RestoreDeviceObjects();
}

int16_t cMissileManager::ReserveVertices(int16_t n) const {
  // A batch is never split across the end: at cursor 1990, 20 vertices start at 0, while at 1980
  // they just fit and start there.
  return m_ringCursor + n > kVertexCapacity ? 0 : m_ringCursor;
}

// Returns where the next batch may start, not where this one did, so the caller takes
// ReserveVertices(n) first. From 1990 with n 20 the cursor becomes 20; from 1980 it reaches 2000
// and wraps to 0.
int16_t cMissileManager::AdvanceVertices(int16_t n) {
  m_ringCursor = ReserveVertices(n);
  m_ringCursor = static_cast<int16_t>(m_ringCursor + n);
  if (m_ringCursor >= kVertexCapacity) m_ringCursor = 0;
  return m_ringCursor;
}

void cMissileManager::Render() {
  IDirect3DDevice9* device = RenderDevice::device;
  // All checks come before the scene is begun, so no early return can skip EndScene.
  if (!PeekInstance() || !PeekInstance()->m_loaded || PeekInstance()->m_released || !device) return;
  BeginEffectScene(device);
  SetTextureTimesDiffuse(device);
  // The engine's own drawing after this pass must send its states again.
  RenderDevice::note_applied_modes(kAppliedRenderMode, kAppliedTextureMode, 2);
  for (const std::unique_ptr<cMissile>& type : PeekInstance()->m_types) type->Draw();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->EndScene();
}
