// The hovered object and the mouse cursor after every mouse move: scroll edges, targeting
// modes, and for plain pointing the table of what the selection would do with what lies under
// the mouse.
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cSide.h"

namespace {

// Cursor indices: 1 main, 2 move, 3 attack, 4 select, 5 load, 6 unload, 7 ambassador, 8 attack
// neutrals, 10 select add, 11 select enemy, 12 select ally, 24 the second move cursor.
// Rows: 0 own special army, 1 own army, 2 own army with SHIFT, 3 own building, 4 own garrisoned
// building, 5 nothing of the local side, 6 own army of class 3. Columns: 0 enemy or neutral
// army, 1 own building, 2 own army, 3 allied army, 4 unused, 5 enemy agent building, 6 other
// enemy building, 7 allied or hated agent building, 8 other allied or hated building, 9 ground,
// 10 demonstone or chest, 11 the strategic map's pad.
const int32_t kCursorTable[cGameInputHandler::kCursorRows][cGameInputHandler::kCursorColumns] = {
    {4, 5, 4, 12, 4, 7, 4, 7, 4, 2, 1, 24},     {3, 5, 4, 12, 4, 3, 3, 8, 8, 2, 1, 24},
    {3, 5, 10, 12, 4, 3, 3, 8, 8, 2, 1, 24},    {11, 4, 4, 12, 4, 11, 11, 12, 12, 4, 1, 1},
    {11, 4, 4, 12, 4, 11, 11, 12, 12, 6, 1, 1}, {11, 4, 4, 12, 4, 11, 11, 12, 12, 4, 1, 1},
    {3, 5, 4, 12, 4, 7, 3, 7, 8, 2, 1, 24},
};

enum { kRowOwnSpecial = 0, kRowOwnArmy = 1, kRowShift = 2, kRowOwnBuilding = 3, kRowGarrisoned = 4, kRowNone = 5 };
enum { kRowClassThree = 6, kClassThree = 3, kClassBitDemonstoneUser = 0x400 };

// Buildings an agent of the local race can enter: cities and villages for mortals, and lairs
// as well for demons.
bool AgentKind(const cBuildingInstance* building) {
  const int32_t kind = building->m_kind;
  if (cGameInputHandler::GetInstance()->m_mortalSide) return kind == BK_CITY || kind == BK_VILLAGE;
  return kind == BK_LAIR || kind == BK_CITY || kind == BK_VILLAGE;
}

bool AnySelectedDemonstoneUser(int16_t side) {
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 1, -1);
  for (const cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if (o->m_side == side && (o->m_stats.m_class & kClassBitDemonstoneUser)) return true;
  return false;
}

}  // namespace

int32_t cGameInputHandler::CursorAt(int row, int column) {
  if (row < 0 || row >= kCursorRows || column < 0 || column >= kCursorColumns) return 1;
  return kCursorTable[row][column];
}

int cGameInputHandler::CursorRow(const cMapObjectActiveInstance* reference, bool shift) {
  if (!reference || !reference->m_alive || reference->m_side != cGameMode::Get().GetLocalSide()) return kRowNone;
  if (reference->m_activeKind == KIND_ARMY) {
    if (shift) return kRowShift;
    if (reference->m_stats.m_flags & UF_SPECIAL) return kRowOwnSpecial;
    if ((reference->m_stats.m_class & 0xFF) == kClassThree) return kRowClassThree;
    return kRowOwnArmy;
  }
  const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(reference);
  return building && building->m_garrisonCount > 0 ? kRowGarrisoned : kRowOwnBuilding;
}

int cGameInputHandler::CursorColumn(const cMapObjectActiveInstance* hovered, bool overStratPad) {
  if (overStratPad) return 11;
  if (!hovered || !hovered->m_alive) return 9;
  const int16_t side = cGameMode::Get().GetLocalSide();
  const bool army = hovered->m_activeKind == KIND_ARMY;
  const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(hovered);
  const bool agent = building && AgentKind(building);
  if (hovered->m_side == 8) {
    if (army) return 0;
    if (building && building->m_kind == BK_DEMONSTONE) return AnySelectedDemonstoneUser(side) ? 6 : 10;
    if (!building) return 10;  // a chest
    // A neutral building's mood is its root's.
    const cBuildingInstance* root = building;
    for (int depth = 0; depth < 64 && root->m_parent != kNoInstance; ++depth) {
      const cBuildingInstance* parent = building_lookup::BuildingById(root->m_parent);
      if (!parent) break;
      root = parent;
    }
    if (side >= 0 && side < 8 && root->m_disposition[side] > 0) return agent ? 7 : 8;
    return agent ? 5 : 6;
  }
  if (hovered->m_side == side) return army ? 2 : 1;
  if (cGameScenarioData::GetInstance()->AreAllied(hovered->m_side, side)) return army ? 3 : (agent ? 7 : 8);
  return army ? 0 : (agent ? 5 : 6);
}

int32_t cGameInputHandler::SummonCursor() {
  GridPos cell;
  const bool onMap = CellAt(m_mouseX, m_mouseY, &cell);
  if (cell == m_cursorCell && m_cursorCache != 0) return m_cursorCache;
  m_cursorCell = cell;
  int32_t cursor = 18;
  if (onMap && cMapSystem::GetInstance()->GetGrid(cell)->IsFree()) {
    const int16_t side = m_summonSide;
    const int visibility = side >= 0 && side < 8 ? GlobalVisibilityMap::GetVisibility(cell, 3u << (2 * side)) : 1;
    if (visibility != 1 && visibility != 2) cursor = 19;
  }
  m_cursorCache = cursor;
  return cursor;
}

int32_t cGameInputHandler::ChooseCursor() {
  const int16_t x = m_mouseX, y = m_mouseY;
  if (cVictorySceneManager::IsSceneRunning()) return 1;
  if (m_rotating) return 23;
  if (m_panning) return 22;
  if (x <= kEdgeLeft) return 14;
  if (x >= kEdgeRight) return 15;
  if (y >= kEdgeBottom) return 17;
  if (y <= kEdgeTop) return 16;
  if (m_ctrlHeld) return 3;
  if (m_overHud || cVorlMenu::AnyModal()) return 1;
  GridPos cell;
  if (m_hoveredObject == -1 && !CellAt(x, y, &cell)) return 18;
  switch (m_mode) {
    case INPUT_PROTECT_TARGET: return 21;
    case INPUT_ARMY_RALLY:
    case INPUT_BUILDING_RALLY: return 20;
    case INPUT_SPELL_TARGET:
    case INPUT_DEMONSTONE_TARGET: return 19;
    case INPUT_SUMMON_TARGET: return SummonCursor();
    default: break;
  }
  const cMapSystem* map = cMapSystem::GetInstance();
  cMapObjectActiveInstance* reference =
      map->m_selectedBuilding != -1 ? building_lookup::ObjectById(map->m_selectedBuilding) : nullptr;
  if (!reference) {
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 1, -1);
    reference = it.First();
  }
  const bool overPad = cStratMapMenu::HasInstance() && cStratMapMenu::GetInstance()->IsMouseOverPad();
  return CursorAt(
      CursorRow(reference, InputState::IsShiftDown()),
      CursorColumn(m_hoveredObject != -1 ? building_lookup::ObjectById(m_hoveredObject) : nullptr, overPad));
}

void cGameInputHandler::OnAfterMove() {
  if (!cMapSystem::HasInstance() || !cActiveObjectInstanceManager::HasInstance() || !cListManager::HasInstance())
    return;
  const int16_t x = m_mouseX, y = m_mouseY;
  m_hoveredObject = -1;
  if (x > kEdgeLeft && x < kEdgeRight && y > kEdgeTop && y < kEdgeBottom)
    if (const cMapObjectActiveInstance* picked = PickAt(x, y, 7)) m_hoveredObject = picked->m_id;
  SetCursor(ChooseCursor());
  // The marker follows what the mouse points at on the map, not through the HUD. A selected
  // object is hovered too: it keeps its selection ring, and its name bar shows while the mouse
  // is over it.
  const bool overStratMap = cStratMapMenu::HasInstance() && cStratMapMenu::GetInstance()->IsPointInside(x, y);
  cListManager* lists = cListManager::GetInstance();
  if (!m_overHud && !overStratMap) {
    lists->UnhoverAll();
    cMapObjectActiveInstance* hovered = m_hoveredObject != -1 ? building_lookup::ObjectById(m_hoveredObject) : nullptr;
    if (hovered) hovered->HoverOn();
  } else {
    lists->UnhoverAll();
  }
}
