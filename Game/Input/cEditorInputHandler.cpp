#include "Game/Input/cEditorInputHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cCharacterPane.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cFeaturePane.h"
#include "Game/Editor/cParticlesPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Map/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"

cEditorInputHandler* cEditorInputHandler::GetInstance() { return Singleton<cEditorInputHandler>::Get(); }
bool cEditorInputHandler::HasInstance() { return Singleton<cEditorInputHandler>::Has(); }
void cEditorInputHandler::DestroyInstance() { Singleton<cEditorInputHandler>::Destroy(); }

namespace {

constexpr char kSettingsKey[] = "Software\\Tessaly\\Quelmarch\\EditorSettings";

HKEY OpenSettings() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

// One signed decimal that fits 32 bits, with the sign and spaces sscanf's "%d" would take.
bool ReadNumber(const char** at, int32_t* out) {
  const char* p = *at;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  *at = p;
  return true;
}

// The pane records its selection into the shortcut, when it exists.
template <class Pane>
void RecordInPane(EditorShortcut* out) {
  if (Pane::HasInstance()) Pane::GetInstance()->RecordShortcut(out);
}

// The panel shows the pane by its number, and the pane shows the recorded selection.
template <class Pane>
void ApplyInPane(int number, const EditorShortcut& record) {
  cEditorPanel::SelectPane(number);
  if (Pane::HasInstance()) Pane::GetInstance()->ApplyShortcut(record);
}

}  // namespace

cEditorInputHandler::cEditorInputHandler() { LoadShortcuts(); }

bool cEditorInputHandler::ParseShortcut(const char* text, EditorShortcut* out, const char** error) {
  const char* reason = nullptr;
  const char* at = text ? text : "";
  int32_t* fields[3] = {&out->kind, &out->value, &out->line};
  for (int i = 0; i < 3 && !reason; ++i) {
    if (i > 0) {
      if (*at != ',') {
        reason = "a shortcut's numbers are parted by commas";
        break;
      }
      ++at;
    }
    if (!ReadNumber(&at, fields[i])) reason = "a shortcut holds three whole numbers of 32 bits";
  }
  if (!reason && *at != '\0') reason = "a shortcut holds nothing after its three numbers";
  if (error) *error = reason;
  return reason == nullptr;
}

void cEditorInputHandler::LoadShortcuts() {
  HKEY key = OpenSettings();
  if (!key) return;
  for (int32_t slot = 0; slot < kShortcutSlots; ++slot) {
    char name[16], text[64] = "0,0,0";
    std::snprintf(name, sizeof name, "Shortcut%d", slot);
    DWORD type = 0, size = sizeof text - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
      text[std::min<DWORD>(size, sizeof text - 1)] = '\0';
    else
      std::snprintf(text, sizeof text, "0,0,0");
    ParseShortcut(text, &m_shortcuts[slot], nullptr);
  }
  RegCloseKey(key);
}

void cEditorInputHandler::SaveShortcuts() const {
  HKEY key = OpenSettings();
  if (!key) return;
  for (int32_t slot = 0; slot < kShortcutSlots; ++slot) {
    char name[16], text[40];
    std::snprintf(name, sizeof name, "Shortcut%d", slot);
    const EditorShortcut& at = m_shortcuts[slot];
    const int length = std::snprintf(text, sizeof text, "%d,%d,%d", at.kind, at.value, at.line);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length + 1));
  }
  RegCloseKey(key);
}

void cEditorInputHandler::StoreShortcut(int32_t slot) {
  if (slot < 0 || slot >= kShortcutSlots) return;
  EditorShortcut* out = &m_shortcuts[slot];
  switch (m_tool) {
    case 5: RecordInPane<cFeaturePane>(out); break;
    case 6: RecordInPane<cBuildingPane>(out); break;
    case 7: RecordInPane<cParticlesPane>(out); break;
    case 8: RecordInPane<cCharacterPane>(out); break;
    default: break;  // the terrain pane keeps no selection to recall; flags and the rest none
  }
  SaveShortcuts();
}

void cEditorInputHandler::RecallShortcut(int32_t slot) {
  if (slot < 0 || slot >= kShortcutSlots || !cEditorPanel::HasInstance()) return;
  const EditorShortcut record = m_shortcuts[slot];
  switch (record.kind) {
    case 1: cEditorPanel::SelectPane(0); break;
    case 2: ApplyInPane<cBuildingPane>(1, record); break;
    case 3: ApplyInPane<cFeaturePane>(2, record); break;
    case 4: ApplyInPane<cCharacterPane>(10, record); break;
    case 5: ApplyInPane<cParticlesPane>(9, record); break;
    default: return;
  }
  cEditorPanel::GetInstance()->Refresh();
}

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
  if (cVorlMenu::AnyModal()) return 0;
  const int16_t handled = cInputHandler::OnKey(key);
  // CTRL with a digit stores the pane's selection under it; the digit alone brings it back.
  if (key >= kStoreFirst && key < kStoreFirst + kShortcutSlots) {
    StoreShortcut(key - kStoreFirst);
    return 1;
  }
  if (key >= '0' && key <= '9') {
    RecallShortcut(key - '0');
    return 1;
  }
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
