#include "Game/Input/cEditorInputHandler.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Map/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Path.h"

cEditorInputHandler* cEditorInputHandler::GetInstance() { return Singleton<cEditorInputHandler>::Get(); }
bool cEditorInputHandler::HasInstance() { return Singleton<cEditorInputHandler>::Has(); }
void cEditorInputHandler::DestroyInstance() { Singleton<cEditorInputHandler>::Destroy(); }

int32_t cEditorInputHandler::FindShortcut(int32_t kind, int32_t value, int32_t line) const {
  for (int32_t slot = 0; slot < kShortcutSlots; ++slot) {
    const EditorShortcut& at = m_shortcuts[slot];
    if (at.kind == kind && at.value == value && at.line == line) return slot;
  }
  return -1;
}

void cEditorInputHandler::OnAfterMove() {}

void cEditorInputHandler::Update() {
  UpdateFrame();
  if (!cGameMode::Get().IsRunningEditor()) return;
  const int32_t now = static_cast<int32_t>(Now());
  if (m_nextToolTime == -1 || now >= m_nextToolTime) {
    m_nextToolTime = now + kToolRepeat;
    ApplyTool(m_buttonState);
  }
  OnAfterMove();
}

void cEditorInputHandler::ApplyTool(int32_t button) {
  if ((button != kButtonLeft && button != kButtonRight) || !cEditorMain::HasInstance()) return;
  cEditorMain* editor = cEditorMain::GetInstance();
  int16_t x = -1, y = -1;
  if (m_tool == 0)
    ScreenToGridFine(m_mouseX, m_mouseY, &x, &y);
  else
    ScreenToGrid(m_mouseX, m_mouseY, &x, &y);
  if (x < 0 || y < 0) return;  // the cursor is off the terrain
  const bool left = button == kButtonLeft;
  switch (m_tool) {
    case 0:
      if (left)
        editor->RaiseTerrain(x, y, m_brushSize, m_magnitude);
      else
        editor->LowerTerrain(x, y, m_brushSize, m_magnitude);
      break;
    case 1:
      if (left)
        editor->FlattenTerrain(x, y, m_magnitude, m_brushSize);
      else
        editor->SmoothTerrain(x, y, m_brushSize, 1.0f - m_magnitude / 50.0f);
      break;
    case 9: editor->RoughenTerrain(x, y, m_brushSize, m_magnitude); break;
    default: break;
  }
}

int16_t cEditorInputHandler::OnKey(int16_t key) {
  const int16_t handled = cInputHandler::OnKey(key);
  // The steep-cell pass is a level designer's aid, offered where the marker file is.
  if ((key == 'u' || key == 'U') && win32::PathExists("debug.sys")) MarkSteepCells();
  return handled;
}

void cEditorInputHandler::MarkSteepCells() {
  if (!cMapSystem::HasInstance()) return;
  cMapSystem* map = cMapSystem::GetInstance();
  std::vector<uint8_t> touched(static_cast<size_t>(std::max<int16_t>(map->m_sectorCount, 0)), 0);
  for (int16_t x = 0; x < map->m_width; ++x)
    for (int16_t y = 0; y < map->m_height; ++y) {
      cMapGrid* cell = map->GetGrid(x, y);
      if (!cell || cell->IsBlocked()) continue;
      bool steep = false;
      for (int dx = -1; dx <= 1 && !steep; ++dx)
        for (int dy = -1; dy <= 1 && !steep; ++dy) {
          const cMapGrid* next =
              (dx || dy) ? map->GetGrid(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy)) : nullptr;
          if (!next) continue;
          const int limit = dx && dy ? kSteepDiagonal : kSteepStraight;
          steep = std::abs(next->m_height - cell->m_height) > limit;
        }
      if (!steep) continue;
      cell->m_flags |= cMapGrid::FLAG_BLOCKED;
      const int16_t sector = map->GetSectorIndex(GridPos(x, y));
      if (sector >= 0 && static_cast<size_t>(sector) < touched.size()) touched[static_cast<size_t>(sector)] = 1;
    }
  for (size_t i = 0; i < touched.size(); ++i)
    if (touched[i])
      if (cMapSectorData* sector = map->GetSectorData(static_cast<int16_t>(i))) sector->Reinitialize();
}
