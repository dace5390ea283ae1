// The scenario editor's core: the panes' choices, the placement ghost, the non-walkable display
// and the undo steps.
#include "Game/Editor/cEditorMain.h"

#include "Framework/Base/cMemoryFile.h"
#include "Game/Editor/cUndoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/ScenarioFile/cScenarioFile.h"

namespace {

const char kUndoBuffer[] = "UndoBuffer";

// The display the type registry gives a building or army type; -1 for an unknown type.
int16_t DisplayOfType(int16_t typeId) {
  const cMapObject* type = cActiveObjectManager::GetInstance()->GetTypeById(typeId);
  return type && type->m_display ? type->m_display->m_id : static_cast<int16_t>(-1);
}

}  // namespace

cEditorMain::cEditorMain() {
  UpdatePlacementGhost();
  ResetUndo();
}

cEditorMain::~cEditorMain() = default;

void cEditorMain::SetBuildingOp(int32_t op) { Choose(m_buildingOp, op); }
void cEditorMain::SetFeatureOp(int32_t op) { Choose(m_featureOp, op); }
void cEditorMain::SetParticleOp(int32_t op) { Choose(m_particleOp, op); }
void cEditorMain::SetCharacterOp(int32_t op) { Choose(m_characterOp, op); }
void cEditorMain::SetFlagOp(int32_t op) { Choose(m_flagOp, op); }
void cEditorMain::SetBuildingType(int16_t id) { Choose(m_buildingTypeId, id); }
void cEditorMain::SetFeatureType(int16_t displayId) { Choose(m_featureDisplayId, displayId); }
void cEditorMain::SetParticleType(int16_t scriptId) { Choose(m_particleScriptId, scriptId); }
void cEditorMain::SetCharacterType(int16_t id) { Choose(m_armyTypeId, id); }

bool cEditorMain::SetArmySide(int16_t side) {
  // A side beyond the eight and neutral would name no side the scenario has.
  if (side < 0 || side > cScenarioData::kNeutralSide) return false;
  m_armySide = side;
  return true;
}

void cEditorMain::UpdatePlacementGhost() {
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  if (!input) return;
  cBuildingPlacement& ghost = input->m_placement;
  // Shown for an add operation; hidden otherwise, keeping the display it had.
  const auto show = [&ghost](bool add, int32_t placementClass, int16_t display) {
    ghost.m_active = add ? 1 : 0;
    ghost.m_class = add ? placementClass : PLACEMENT_BUILDING;
    if (add) ghost.m_displayId = display;
  };
  switch (input->m_tool) {
    case MODE_FEATURES: show(m_featureOp == OP_ADD, PLACEMENT_FEATURE, m_featureDisplayId); break;
    case MODE_BUILDINGS:
      show(m_buildingOp == BUILDING_ADD, PLACEMENT_BUILDING, DisplayOfType(m_buildingTypeId));
      // The panes choose by type id; the placement test looks the type up by its table index,
      // and an id read as an index names some other type or none, which leaves the building to
      // the wide fallback square instead of its own footprint.
      if (m_buildingOp == BUILDING_ADD) {
        ghost.m_typeIndex = cActiveObjectManager::GetInstance()->GetTypeIndex(m_buildingTypeId);
        // A portal or a site must stand near the building it is placed for.
        ghost.m_buildingKind = m_buildingCategory;
        ghost.m_reference = m_editedBuilding;
      }
      break;
    case MODE_CHARACTERS: show(m_characterOp == OP_ADD, PLACEMENT_ARMY, DisplayOfType(m_armyTypeId)); break;
    case MODE_FLAGS: show(m_flagOp == OP_ADD, PLACEMENT_FLAG, kFlagDisplayId); break;
    default:
      ghost.m_active = 0;
      ghost.m_class = PLACEMENT_BUILDING;
      ghost.m_displayId = -1;
      break;
  }
}

void cEditorMain::RefreshNonWalkableDisplay() { cMapSystem::GetInstance()->RebuildBlockedSectors(); }

bool cEditorMain::IsNonWalkableDisplayOn() { return HasInstance() && GetInstance()->m_nonWalkableDisplay; }

// --- Undo -----------------------------------------------------------------------------------

void cEditorMain::TakeSnapshot() {
  if (!m_undoOn || !m_snapshotArmed) return;
  auto step = std::make_unique<cMemoryFile>();
  step->Reserve(kUndoReserve);
  if (!step->Open(kUndoBuffer, kFileWrite)) return;
  const int16_t status = cScenarioFile::SaveScenarioBody(*step, StoredFile::kScenario);
  step->Close();
  // A step whose body could not be written whole would restore a broken scenario: it is not
  // kept, and the oldest step stays.
  if (status != kStoredOk) {
    StartupLogLine("ERROR: the undo step could not be written (%d)\n", status);
    return;
  }
  if (m_snapshots.size() >= kMaxUndoSteps) m_snapshots.erase(m_snapshots.begin());
  m_snapshots.push_back(std::move(step));
}

void cEditorMain::Undo() {
  if (!m_undoOn || m_snapshots.empty()) return;
  cUndoMenu* box = cUndoMenu::GetInstance();
  if (box) box->Open(-1, -1);
  std::unique_ptr<cMemoryFile> step = std::move(m_snapshots.back());
  m_snapshots.pop_back();
  cGameMode::SetRunMode(cGameMode::MODE_LOADING_EDITOR);
  if (step->Open(kUndoBuffer, kFileRead)) {
    const int16_t status = cScenarioFile::ReloadSnapshot(*step);
    if (status != kStoredOk) StartupLogLine("ERROR: the undo step could not be restored (%d)\n", status);
    step->Close();
  }
  cGameMode::SetRunMode(cGameMode::MODE_EDITOR);
  if (box) box->Close();
}

void cEditorMain::ResetUndo() {
  m_snapshotArmed = true;
  ClearUndo();
}

void cEditorMain::ClearUndo() { m_snapshots.clear(); }
