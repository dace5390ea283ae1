// The editor's placement tools: buildings with the owners of portals and sites, armies,
// features, zone flags and terrain particles, applied at the cells the input handler picks.
#include <algorithm>
#include <vector>

#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cCharacterEditorPane.h"
#include "Game/Editor/cCharacterPane.h"
#include "Game/Editor/cCityEditorPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cFlagCtrlPane.h"
#include "Game/Editor/cFlagEditorPane.h"
#include "Game/Editor/cLairEditorPane.h"
#include "Game/Editor/cPortalEditorPane.h"
#include "Game/Editor/cSiteEditorPane.h"
#include "Game/Editor/cVillageEditorPane.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Map/cMapBlocker.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Scenario/cEditorScenarioData.h"

namespace {

// The particle delete tool's reach: one cell.
constexpr float kParticleReach = 60.0f;

// Every caller in this file tests the result for null before using it, so a coordinate without a
// cell ends the action quietly.
cMapGrid* Cell(int16_t x, int16_t y) { return cMapSystem::GetInstance()->GetGrid(x, y); }

// The first feature standing on a cell.
cFeatureInstance* FeatureAt(int16_t x, int16_t y) {
  cMapGrid* cell = Cell(x, y);
  return cell && cell->m_features.size() > 0 ? cell->m_features[0] : nullptr;
}

// HasInstance is asked first, so the count is read only from a manager that already exists.
bool ObjectDisplaysLoaded() {
  return cMapObjectDisplayManager::HasInstance() && cMapObjectDisplayManager::GetInstance()->m_displayCount > 0;
}

// The three conditions of an add: displays to show, a cell, and the ghost's placement test there.
bool MayAdd(int16_t x, int16_t y) {
  // A coordinate of -1 means that no cell was picked. These cheap tests come first, so CanPlace is
  // never asked about such a cell.
  if (!ObjectDisplaysLoaded() || x == -1 || y == -1) return false;
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  // The answer depends on the placement and scale the input handler holds at this moment, so both
  // must be set before an add is tried.
  return input && cInputHandler::CanPlace(input->m_placement, x, y, true, input->m_placementScale);
}

// Without an input handler the angle falls back to 0 and the scale below to 1, so an object would
// be placed unturned and unscaled.
float PlacementAngle() {
  const cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  return input ? input->m_rotation : 0.0f;
}
float PlacementScale() {
  const cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  return input ? input->m_placementScale : 1.0f;
}

// Closes the pane, hands it the object and opens it again on it.
template <class Pane, class Id>
void OpenPaneOn(Id object) {
  Pane* pane = Pane::GetInstance();
  if (!pane) return;
  pane->Close();
  // The object is handed over while the pane is closed, so that Open already finds the new one and
  // not the one edited before.
  pane->Edit(object);
  pane->Open(-1, -1);
}

template <class Pane>
void OpenPane() {
  if (Pane* pane = Pane::GetInstance()) pane->Open(-1, -1);
}

}  // namespace

// The common path of building and army adds: test, snapshot, then the given member function. The
// snapshot has to come before the placement so that it holds the state without the new object. A
// failed test takes no snapshot, but a placement that then finds its cell occupied has already had
// one taken.
void cEditorMain::AddWithGhost(int16_t x, int16_t y, void (cEditorMain::*place)(int16_t, int16_t)) {
  if (!MayAdd(x, y)) return;
  TakeSnapshot();
  (this->*place)(x, y);
}

// Adding goes by the cell alone and ignores the picked building; editing and deleting go by the
// picked building, which may be null, and ignore the cell.
void cEditorMain::UseBuildingTool(int16_t x, int16_t y, cBuildingInstance* picked) {
  switch (m_buildingOp) {
    case BUILDING_ADD: AddWithGhost(x, y, &cEditorMain::PlaceBuilding); return;
    case BUILDING_EDIT: {
      cSelectionManager::ClearSelection();
      // Every pane that can show a building is closed first, whichever kind was edited before, so
      // that the one opened below does not stand beside an older one.
      cBuildingPane::CloseIfOpen();
      cSiteEditorPane::CloseIfOpen();
      cCityEditorPane::CloseIfOpen();
      cVillageEditorPane::CloseIfOpen();
      cPortalEditorPane::CloseIfOpen();
      cLairEditorPane::CloseIfOpen();
      // With no building under the pointer, edit falls back to the general building pane.
      if (!picked) {
        OpenPane<cBuildingPane>();
        return;
      }
      picked->Select();
      // The building's own kind chooses the pane, not the tool's current category. A kind without
      // a case stays selected but opens no pane.
      switch (picked->m_kind) {
        case BK_LAIR: OpenPaneOn<cLairEditorPane>(picked->m_id); break;
        case BK_CITY: OpenPaneOn<cCityEditorPane>(picked->m_id); break;
        case BK_VILLAGE: OpenPaneOn<cVillageEditorPane>(picked->m_id); break;
        case BK_PORTAL: OpenPaneOn<cPortalEditorPane>(picked->m_id); break;
        case BK_SITE: OpenPaneOn<cSiteEditorPane>(picked->m_id); break;
        default: break;
      }
      return;
    }
    case BUILDING_DELETE: {
      // The snapshot is taken only when there is something to remove, so a click on an empty cell
      // takes none. The reset of the placement below runs in both cases.
      if (picked) {
        TakeSnapshot();
        cScenarioObjects(*cEditorScenarioData::GetInstance()).RemoveBuilding(picked->m_id);
      }
      // Portals and sites are placed from their owner's pane: without it the tool places the
      // owner's kind.
      if (cEditorInputHandler* input = cEditorInputHandler::GetInstance()) {
        input->m_placement.m_active = 0;
        input->m_placement.m_class = PLACEMENT_BUILDING;
        input->m_placement.m_displayId = -1;
      }
      if (m_buildingCategory == CATEGORY_SITE) m_buildingCategory = CATEGORY_CITY;
      if (m_buildingCategory == CATEGORY_PORTAL) m_buildingCategory = CATEGORY_LAIR;
      return;
    }
    default: return;
  }
}

// Adds a neutral building of the chosen category and type, then clears the features its footprint
// covers. An occupied or missing cell ends it before anything changes, features included.
void cEditorMain::PlaceBuilding(int16_t x, int16_t y) {
  const cMapGrid* cell = Cell(x, y);
  if (!cell || !cell->IsFree()) return;
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  const GridPos at(x, y);
  const int16_t side = cScenarioData::kNeutralSide;
  // The Add calls below take no heading as an argument, so it is left in the scenario data before
  // any of them runs.
  data->m_placementHeading = PlacementAngle();
  switch (m_buildingCategory) {
    case CATEGORY_LAIR: cScenarioObjects(*data).AddLair(m_buildingTypeId, side, at); break;
    case CATEGORY_CITY: cScenarioObjects(*data).AddCity(m_buildingTypeId, side, at); break;
    case CATEGORY_VILLAGE: cScenarioObjects(*data).AddVillage(m_buildingTypeId, side, at); break;
    case CATEGORY_DEMONSTONE: cScenarioObjects(*data).AddDemonStone(m_buildingTypeId, side, at); break;
    case CATEGORY_STRATEGIC_POINT: cScenarioObjects(*data).AddStrategicPoint(m_buildingTypeId, side, at); break;
    case CATEGORY_PORTAL:
      // Portals and sites also get the id of the building being edited, as their owner. Once one
      // is placed, the tool goes back to that owner instead of staying ready for the next cell.
      cScenarioObjects(*data).AddPortal(m_buildingTypeId, side, m_editedBuilding, at);
      ReturnToOwner(CATEGORY_PORTAL);
      break;
    case CATEGORY_SITE:
      cScenarioObjects(*data).AddSite(m_buildingTypeId, side, m_editedBuilding, at);
      ReturnToOwner(CATEGORY_SITE);
      break;
    default: break;
  }
  // Also where the building could not stand: the footprint was asked for.
  RemoveFeaturesUnderBuilding(x, y);
}

// Leaves portal or site placement without placing anything. For the other categories there is no
// owner to go back to and nothing happens.
void cEditorMain::ReturnToEditedBuilding() {
  if (m_buildingCategory == CATEGORY_PORTAL || m_buildingCategory == CATEGORY_SITE) ReturnToOwner(m_buildingCategory);
}

// Switches the tool to edit and opens the owner's pane again. The owner is looked up afresh by id;
// if it is gone or is not a building, its kind counts as -1 and neither of the first two branches
// applies. For a site whose owner is neither a city nor a village, no pane opens.
void cEditorMain::ReturnToOwner(int32_t category) {
  SetBuildingOp(BUILDING_EDIT);
  const cBuildingInstance* owner =
      dynamic_cast<cBuildingInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(m_editedBuilding));
  const int32_t kind = owner ? owner->m_kind : -1;
  if (kind == BK_CITY) {
    // The category moves from portal or site back to the owner's kind, so that the next add does
    // not place another dependent building.
    m_buildingCategory = CATEGORY_CITY;
    OpenPaneOn<cCityEditorPane>(m_editedBuilding);
  } else if (kind == BK_VILLAGE) {
    m_buildingCategory = CATEGORY_VILLAGE;
    OpenPaneOn<cVillageEditorPane>(m_editedBuilding);
  } else if (category == CATEGORY_PORTAL) {
    // A portal's owner is otherwise a lair: its pane again, the category kept for more portals.
    OpenPaneOn<cLairEditorPane>(m_editedBuilding);
  }
}

// Works in two steps: a square of cells around the building bounds the search, then the turned and
// scaled footprint decides for each cell whether its features go. A type that is unknown or has no
// building display removes nothing.
void cEditorMain::RemoveFeaturesUnderBuilding(int16_t x, int16_t y) {
  const cMapObject* type = cActiveObjectManager::GetInstance()->GetTypeById(m_buildingTypeId);
  const auto* display = type ? dynamic_cast<const cBuildingDisplay*>(type->m_display) : nullptr;
  if (!display) return;
  const cMapBlocker& footprint = display->m_footprint;
  // Half the longer side, cut to whole cells: a footprint of 5 by 3 gives a radius of 2.
  const int16_t radius = static_cast<int16_t>(std::max(footprint.m_width, footprint.m_height) / 2);
  GridPos low, high;
  cUtility::GetInstance()->GetGridBounds(x, y, radius, &low, &high);
  // The mask takes the same angle the building was placed with, but the display's own scale and
  // not the input handler's placement scale.
  const cMapBlocker mask(footprint, PlacementAngle(), display->m_scale);
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  for (int32_t column = low.x; column <= high.x; ++column)
    for (int32_t row = low.y; row <= high.y; ++row) {
      // The mask is asked in offsets from the building's cell, not in map cells: with the building
      // at x = 10, column 12 asks for offset 2 and column 8 for -2.
      if (!mask.IsBlocked(GridPos(static_cast<int16_t>(column - x), static_cast<int16_t>(row - y)))) continue;
      const int16_t cx = static_cast<int16_t>(column), cy = static_cast<int16_t>(row);
      // Each destroyed feature leaves the cell's list; a feature that would not leave ends it.
      for (const cFeatureInstance* first = FeatureAt(cx, cy); first; first = FeatureAt(cx, cy)) {
        const int32_t id = first->m_id;
        features->DestroyFeature(id);
        // Only the pointer's value is compared here; the feature behind it may be gone and must
        // not be read. Without this test, a feature that stays in the list would keep the loop
        // running forever.
        if (FeatureAt(cx, cy) == first) break;
      }
    }
}

// Only the add uses the cell. Delete and edit need a picked army and do nothing without one.
void cEditorMain::UseCharacterTool(int16_t x, int16_t y, cArmyInstance* picked) {
  switch (m_characterOp) {
    case OP_ADD: AddWithGhost(x, y, &cEditorMain::PlaceArmy); return;
    case OP_DELETE:
      if (picked) {
        TakeSnapshot();
        cScenarioObjects(*cEditorScenarioData::GetInstance()).DeleteArmy(picked->m_id);
      }
      return;
    case OP_EDIT:
      if (picked) {
        cCharacterPane::CloseIfOpen();
        OpenPaneOn<cCharacterEditorPane>(picked->m_id);
      }
      return;
    default: return;
  }
}

// Follows the same steps as PlaceBuilding: a free cell, then the heading left in the scenario
// data, then the add. The army belongs to the side ArmySideIndex gives, whereas buildings start
// out neutral.
void cEditorMain::PlaceArmy(int16_t x, int16_t y) {
  const cMapGrid* cell = Cell(x, y);
  if (!cell || !cell->IsFree()) return;
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  data->m_placementHeading = PlacementAngle();
  cScenarioObjects(*data).AddArmy(m_armyTypeId, ArmySideIndex(), GridPos(x, y));
}

// Features are set at an exact position and not just on a cell, so an add needs both. Unlike
// buildings and armies they skip the ghost's placement test; PlaceFeature finds out whether the
// spot is accepted.
void cEditorMain::UseFeatureTool(int16_t x, int16_t y, const float* position, cFeatureInstance* picked) {
  if (m_featureOp == OP_ADD) {
    if (!cMapObjectDisplayManager::HasInstance() || cMapObjectDisplayManager::GetInstance()->m_featureCount <= 0 ||
        x == -1 || y == -1 || !position)
      return;
    TakeSnapshot();
    // Feature and flag adds clear this after their snapshot; building, army and particle adds
    // leave it as it is.
    m_snapshotArmed = false;
    PlaceFeature(x, y, position);
  } else if (m_featureOp == OP_DELETE) {
    if (picked) {
      TakeSnapshot();
      cFeatureInstanceManager::GetInstance()->DestroyFeature(picked->m_id);
    }
  }
}

void cEditorMain::PlaceFeature(int16_t x, int16_t y, const float position[3]) {
  // Checked before AddFeature, so that an unknown display or a missing cell leaves nothing to take
  // back.
  if (!cMapObjectDisplayManager::GetInstance()->GetDisplay(m_featureDisplayId) || !Cell(x, y)) return;
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  cFeatureInstance* feature = features->AddFeature(m_featureDisplayId);
  if (!feature) return;
  feature->SetScale(PlacementScale());
  feature->m_heading = PlacementAngle();
  // Scale and heading are set before the feature is placed. If the position is refused, the
  // feature is taken out of the manager again, so that none stays there without a place.
  if (!feature->PlaceAtPosition(x, y, position)) features->RemoveFeature(feature);
}

void cEditorMain::UseFlagTool(int16_t x, int16_t y, const float* position, cFlagInstance* picked) {
  switch (m_flagOp) {
    case OP_ADD:
      if (x == -1 || y == -1 || !position) return;
      TakeSnapshot();
      m_snapshotArmed = false;
      PlaceFlag(x, y, position);
      return;
    case OP_DELETE:
      if (picked) {
        TakeSnapshot();
        cFlagInstanceManager::GetInstance()->DestroyFlag(picked->m_id);
        // The list is refreshed after the flag is destroyed, so that it no longer offers it.
        if (cFlagCtrlPane* pane = cFlagCtrlPane::GetInstance()) pane->RefreshFlagList();
      }
      return;
    case OP_EDIT: {
      // Closed in both cases: a picked flag gets its own editor pane, and without one the flag
      // list pane opens again, already set to edit.
      cFlagCtrlPane::CloseIfOpen();
      if (picked) {
        OpenPaneOn<cFlagEditorPane>(picked->m_id);
      } else if (cFlagCtrlPane* pane = cFlagCtrlPane::GetInstance()) {
        pane->m_operation = OP_EDIT;
        pane->Open(-1, -1);
      }
      return;
    }
    default: return;
  }
}

// Adds, scales, turns and places a flag in the same order as PlaceFeature, and removes it again if
// the position is refused. The flag list is refreshed only for a flag that was really placed.
void cEditorMain::PlaceFlag(int16_t x, int16_t y, const float position[3]) {
  if (!cMapObjectDisplayManager::GetInstance()->GetFlagDisplay() || !Cell(x, y)) return;
  cFlagInstanceManager* flags = cFlagInstanceManager::GetInstance();
  cFlagInstance* flag = flags->AddFlag();
  if (!flag) return;
  flag->SetScale(PlacementScale());
  flag->m_heading = PlacementAngle();
  if (!flag->PlaceAtPosition(x, y, position)) {
    flags->RemoveFlag(flag);
    return;
  }
  if (cFlagCtrlPane* pane = cFlagCtrlPane::GetInstance()) pane->RefreshFlagList();
}

// Particles are not bound to cells: both coordinates are ignored and only the position counts.
void cEditorMain::UseParticleTool(int16_t, int16_t, const float position[3]) {
  if (!position) return;
  cTerrainParticleInstanceManager* particles = cTerrainParticleInstanceManager::GetInstance();
  if (m_particleOp == OP_ADD) {
    TakeSnapshot();
    particles->Spawn(m_particleScriptId, position, 0.0f);
  } else if (m_particleOp == OP_DELETE) {
    std::vector<int32_t> near;
    particles->FindInSphere(position, kParticleReach, near);
    // Tested before the snapshot, so that a click with nothing in reach takes none.
    if (near.empty()) return;
    TakeSnapshot();
    // One particle goes with each use: the first one the search returned, which is not sorted by
    // distance here.
    particles->RemoveAt(near.front());
  }
}

void cEditorMain::ResetFeatureScales() { cFeatureInstanceManager::GetInstance()->ResetScales(); }
