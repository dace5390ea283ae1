/*
 * Turns mouse and keyboard input into edits of the level. Update repeats the current tool while a
 * button is held, sending terrain tools straight to cEditorMain and object tools through
 * ApplyObjectTool. Adding an object normally waits for the button's release, while with CTRL held
 * it repeats from Update. Both ways end in PlaceObject, which reads the ghost kept in m_placement.
 * OnKey handles the numbered shortcuts, which are kept in the registry, before the editor's other
 * keys.
 */
#include "Game/Input/cEditorInputHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Services/cDice.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cCharacterPane.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cFeaturePane.h"
#include "Game/Editor/cParticlesPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cTerrainPane.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Registry.h"

namespace {

constexpr char kSettingsKey[] = "Software\\Tessaly\\Quelmarch\\EditorSettings";

// Opens the key for the current user, creating it if needed. The caller closes the handle; null
// means there is nothing to close.
HKEY OpenSettings() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

// One signed decimal that fits 32 bits, with the sign and spaces sscanf's "%d" would take.
bool ReadNumber(const char** at, int32_t* out) {
  // Works on a copy, so a failed read leaves the caller's position where it was.
  const char* p = *at;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Stops long digit runs before the 64-bit value can overflow. The limit is one above
    // INT32_MAX, so that -2147483648 still passes.
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  // Catches the one value the loop lets through too far: 2147483648 without a minus sign.
  if (value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  *at = p;
  return true;
}

// The pane records its selection into the shortcut, when it exists.
template <class Pane>
void RecordInPane(EditorShortcut* out) {
  // Without the pane the slot keeps what it held before.
  if (Pane::HasInstance()) Pane::GetInstance()->RecordShortcut(out);
}

// The panel shows the pane by its number, and the pane shows the recorded selection.
template <class Pane>
void ApplyInPane(int number, const EditorShortcut& record) {
  // The pane is selected before its instance is looked up, and the record is applied after that,
  // to the pane now on show.
  cEditorPanel::SelectPane(number);
  if (Pane::HasInstance()) Pane::GetInstance()->ApplyShortcut(record);
}

// Whether the object tool's pane has chosen to add: the sub-mode in which it places.
bool Placing(const cEditorMain& editor, int32_t tool) {
  // Each object tool keeps its own sub-mode in the editor, so switching tools does not carry the
  // add mode across.
  switch (tool) {
    case cEditorMain::MODE_FEATURES: return editor.m_featureOp == cEditorMain::OP_ADD;
    case cEditorMain::MODE_BUILDINGS: return editor.m_buildingOp == cEditorMain::BUILDING_ADD;
    case cEditorMain::MODE_PARTICLES: return editor.m_particleOp == cEditorMain::OP_ADD;
    case cEditorMain::MODE_CHARACTERS: return editor.m_characterOp == cEditorMain::OP_ADD;
    case cEditorMain::MODE_FLAGS: return editor.m_flagOp == cEditorMain::OP_ADD;
    default: return false;
  }
}

bool IsObjectTool(int32_t tool) {
  return tool == cEditorMain::MODE_FEATURES || tool == cEditorMain::MODE_BUILDINGS ||
         tool == cEditorMain::MODE_PARTICLES || tool == cEditorMain::MODE_CHARACTERS || tool == cEditorMain::MODE_FLAGS;
}

// A quarter of a right angle: the painter turns each object by a whole number of them.
constexpr float kEighthTurn = 0.78539816f;

template <class Menu>
bool IsOpen() {
  return Menu::HasInstance() && Menu::GetInstance()->m_Open;
}

// The feature pane's scale and the terrain pane's bars, stepped from the keyboard while the
// pane is the panel's current one.
bool StepPane(int16_t key) {
  // Returns true when the key belongs to the current pane, which keeps it from the editor's
  // general keys.
  if (!cEditorPanel::HasInstance()) return false;
  const int32_t pane = cEditorPanel::GetInstance()->m_currentPane;
  if (pane == 2 && (key == 'c' || key == 'z' || key == 'x')) {
    // The key still counts as taken when the pane has no instance, so it does not fall through to
    // another meaning.
    if (!cFeaturePane::HasInstance()) return true;
    cFeaturePane* features = cFeaturePane::GetInstance();
    // The x key returns to the default scale, while c and z go one step up or down from the
    // present one.
    const int16_t step = key == 'x' ? static_cast<int16_t>(cFeaturePane::kDefaultScaleStep)
                                    : static_cast<int16_t>(features->m_scaleStep + (key == 'c' ? 1 : -1));
    features->SetScale(step, true);
    return true;
  }
  if (pane == cEditorPanel::kTerrain && (key == 'r' || key == 't' || key == 'f' || key == 'g')) {
    if (!cTerrainPane::HasInstance()) return true;
    cTerrainPane* terrain = cTerrainPane::GetInstance();
    if (key == 'r' || key == 't')
      terrain->StepBrushSize(key == 'r' ? -1 : 1);
    else
      terrain->StepMagnitude(key == 'f' ? -1 : 1);
    return true;
  }
  return false;
}

template <class Visit>
void ForEachArmy(Visit visit) {
  // Walks the ids from 0 up to and including the highest; the cast drops empty slots and objects
  // that are not armies.
  cActiveObjectInstanceManager* objects = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= objects->m_highestId; ++id)
    if (auto* army = dynamic_cast<cArmyInstance*>(objects->GetObject(id))) visit(army);
}

}  // namespace

cEditorInputHandler::cEditorInputHandler() { LoadShortcuts(); }

// Switches the tool and brings the display into line: the non-walkable cells show just while their
// own tool is chosen.
void cEditorInputHandler::SetTool(int32_t tool) {
  if (cEditorMain::HasInstance()) {
    cEditorMain* editor = cEditorMain::GetInstance();
    const bool show = tool == cEditorMain::MODE_NON_WALKABLE;
    // Refreshes on a real change, so choosing another ordinary tool costs nothing here.
    if (editor->m_nonWalkableDisplay != show) {
      editor->m_nonWalkableDisplay = show;
      editor->RefreshNonWalkableDisplay();
    }
  }
  // Set before the ghost is updated, so that the handler already names the new tool during that
  // call.
  m_tool = tool;
  if (cEditorMain::HasInstance()) cEditorMain::GetInstance()->UpdatePlacementGhost();
}

// Reads exactly three numbers parted by commas, such as "3,12,0". Fields are written as they are
// read, so text that fails late has already changed the earlier ones. When the caller passes an
// error pointer, it receives the reason, or null on success.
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
  // Trailing text fails the whole shortcut, even a space after the third number.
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
    // One byte is held back, because a registry string may come without its terminator and one is
    // written behind the data.
    DWORD type = 0, size = sizeof text - 1;
    // A value that is absent, too long or of another type falls back to zeros. Kind 0 matches no
    // case in RecallShortcut, so such a slot does nothing.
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
    // The longest text, three times -2147483648 with two commas, is 35 characters and fits with
    // its terminator.
    const int length = std::snprintf(text, sizeof text, "%d,%d,%d", at.kind, at.value, at.line);
    // The stored size counts the terminator, as REG_SZ data requires.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length + 1));
  }
  RegCloseKey(key);
}

// Saves the selection of the current tool's pane into the slot. All slots are then written back to
// the registry, even when the tool had nothing to record.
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
  // A copy, so the record stays the same whatever the panes do to the slots while it is applied.
  const EditorShortcut record = m_shortcuts[slot];
  // The kinds are numbered apart from the tools and panes: kind 4 opens pane 10, for instance,
  // while StoreShortcut reaches the same character pane from tool 8.
  switch (record.kind) {
    case 1: cEditorPanel::SelectPane(0); break;
    case 2: ApplyInPane<cBuildingPane>(1, record); break;
    case 3: ApplyInPane<cFeaturePane>(2, record); break;
    case 4: ApplyInPane<cCharacterPane>(10, record); break;
    case 5: ApplyInPane<cParticlesPane>(9, record); break;
    // An empty or unknown slot leaves the panel as it is, tab row included.
    default: return;
  }
  // The tab row shows the pane the slot opened; a whole refresh would go back to the terrain.
  cEditorPanel::UpdateTabRadio();
}

// All three numbers must match; with duplicates the lowest slot wins, and -1 means none.
int32_t cEditorInputHandler::FindShortcut(int32_t kind, int32_t value, int32_t line) const {
  for (int32_t slot = 0; slot < kShortcutSlots; ++slot) {
    const EditorShortcut& at = m_shortcuts[slot];
    if (at.kind == kind && at.value == value && at.line == line) return slot;
  }
  return -1;
}

void cEditorInputHandler::OnAfterMove() {}

void cEditorInputHandler::Update() {
  // The base's frame step runs in every mode; the tools below need a running editor.
  UpdateFrame();
  if (!cGameMode::Get().IsRunningEditor()) return;
  const int32_t now = static_cast<int32_t>(Now());
  // The value -1 means no time is set yet, so the tool may act at once.
  if (m_nextToolTime == -1 || now >= m_nextToolTime) {
    // Set before the tool runs, because a CTRL placement adds its longer pause on top of this
    // time.
    m_nextToolTime = now + kToolRepeat;
    ApplyTool(m_buttonState);
  }
  OnAfterMove();
}

void cEditorInputHandler::ApplyTool(int32_t button) {
  // Exactly one of the two buttons must be down; no button, or both together, matches neither
  // value.
  if ((button != kButtonLeft && button != kButtonRight) || !cEditorMain::HasInstance()) return;
  cEditorMain* editor = cEditorMain::GetInstance();
  int16_t x = -1, y = -1;
  // Tool 0 works on the fine grid, so its coordinates must not be mixed with those of the other
  // tools.
  if (m_tool == 0)
    ScreenToGridFine(m_mouseX, m_mouseY, &x, &y);
  else
    ScreenToGrid(m_mouseX, m_mouseY, &x, &y);
  if (x < 0 || y < 0) return;  // the cursor is off the terrain
  if (button == kButtonLeft) {
    switch (m_tool) {
      case 0: editor->RaiseTerrain(x, y, m_brushSize, m_magnitude); break;
      case 1: editor->FlattenTerrain(x, y, m_magnitude, m_brushSize); break;
      case 2: editor->LightenTerrain(x, y, m_brushSize, m_magnitude); break;
      case 3: editor->PaintTexture(x, y, m_brushSize, m_magnitude, true); break;
      case 9: editor->RoughenTerrain(x, y, m_brushSize, m_magnitude); break;
      case cEditorMain::MODE_NON_WALKABLE: editor->PaintNonWalkable(x, y, m_brushSize, true); break;
      default:
        if (IsObjectTool(m_tool)) ApplyObjectTool(x, y);
        break;
    }
    return;
  }
  switch (m_tool) {
    case 0: editor->LowerTerrain(x, y, m_brushSize, m_magnitude); break;
    // A larger magnitude gives a smaller factor: 10 passes 1 - 10 / 50 = 0.8, and 50 passes 0.
    case 1: editor->SmoothTerrain(x, y, m_brushSize, 1.0f - m_magnitude / 50.0f); break;
    case 2: editor->DarkenTerrain(x, y, m_brushSize, m_magnitude); break;
    case cEditorMain::MODE_FEATURES: editor->FeatureRightButton(x, y); break;
    case cEditorMain::MODE_BUILDINGS:
      // The building is picked by its model under the cursor, not by the cell computed above.
      if (cMapObjectActiveInstance* building = PickObject(m_mouseX, m_mouseY, kPickBuildings)) building->Select();
      break;
    case 9: editor->RoughenTerrain(x, y, m_brushSize, m_magnitude); break;
    case cEditorMain::MODE_NON_WALKABLE: editor->PaintNonWalkable(x, y, m_brushSize, false); break;
    default: break;
  }
}

// Places a new object when the tool is set to add, and otherwise uses the tool on the object under
// the cursor.
void cEditorInputHandler::ApplyObjectTool(int16_t x, int16_t y) {
  cEditorMain* editor = cEditorMain::GetInstance();
  if (Placing(*editor, m_tool)) {
    // Without CTRL the press places on its release, once.
    if (!InputState::IsCtrlDown()) return;
    // Placed before the heading changes and the ghost goes, since PlaceObject takes its cell,
    // position and heading from the ghost's record. The heading chosen next is for the following
    // object.
    PlaceObject(m_mouseX, m_mouseY);
    // Flags stand upright and alike; everything else turns so a painted stretch looks natural.
    if (m_tool != cEditorMain::MODE_FLAGS)
      m_placement.m_heading = static_cast<float>(cDice::GetInstance()->RandomRange(0, 7)) * kEighthTurn;
    RemoveGhost();
    // Slows the repeat, so a held button leaves separate objects along the way.
    m_nextToolTime += kCtrlPlacementPause;
    return;
  }
  // Negative marks a point off the terrain; the particle tool tests for it before acting.
  float at[3] = {-1.0f, -1.0f, -1.0f};
  switch (m_tool) {
    // Scenery is taken by its model, which may stand over other cells than its own, and the
    // nearest of a crowded cell's is the one the user sees.
    case cEditorMain::MODE_FEATURES:
      ScreenToTerrain(m_mouseX, m_mouseY, at);
      editor->UseFeatureTool(x, y, at, PickFeature(m_mouseX, m_mouseY));
      break;
    // Buildings and armies too: a tall model hides the cells behind it, and the user clicks
    // what shows.
    case cEditorMain::MODE_BUILDINGS:
      editor->UseBuildingTool(x, y, dynamic_cast<cBuildingInstance*>(PickObject(m_mouseX, m_mouseY, kPickBuildings)));
      break;
    case cEditorMain::MODE_PARTICLES:
      ScreenToTerrain(m_mouseX, m_mouseY, at);
      // Particles are placed by world position rather than by cell, so without a terrain point
      // there is nothing to do.
      if (at[0] >= 0.0f) editor->UseParticleTool(m_mouseX, m_mouseY, at);
      break;
    case cEditorMain::MODE_CHARACTERS:
      editor->UseCharacterTool(x, y, dynamic_cast<cArmyInstance*>(PickObject(m_mouseX, m_mouseY, kPickArmies)));
      break;
    case cEditorMain::MODE_FLAGS:
      ScreenToTerrain(m_mouseX, m_mouseY, at);
      editor->UseFlagTool(x, y, at, PickFlag(m_mouseX, m_mouseY));
      break;
    default: break;
  }
}

// Adds the object that the ghost stands for. The cell and position come from the ghost rather than
// the cursor, except for particles, and the null object tells the tool that none was picked.
void cEditorInputHandler::PlaceObject(int16_t screenX, int16_t screenY) {
  cEditorMain* editor = cEditorMain::GetInstance();
  const cBuildingPlacement& ghost = m_placement;
  // What is placed faces as its ghost did.
  m_rotation = ghost.m_heading;
  switch (m_tool) {
    case cEditorMain::MODE_FEATURES:
      editor->UseFeatureTool(ghost.m_cellX, ghost.m_cellY, ghost.m_position, nullptr);
      break;
    case cEditorMain::MODE_BUILDINGS: editor->UseBuildingTool(ghost.m_cellX, ghost.m_cellY, nullptr); break;
    case cEditorMain::MODE_PARTICLES: {
      float at[3] = {-1.0f, -1.0f, -1.0f};
      // Found afresh from the release point, as the particle tool does not use the ghost's
      // position.
      ScreenToTerrain(screenX, screenY, at);
      if (at[0] >= 0.0f) editor->UseParticleTool(screenX, screenY, at);
      break;
    }
    case cEditorMain::MODE_CHARACTERS: editor->UseCharacterTool(ghost.m_cellX, ghost.m_cellY, nullptr); break;
    case cEditorMain::MODE_FLAGS: editor->UseFlagTool(ghost.m_cellX, ghost.m_cellY, ghost.m_position, nullptr); break;
    default: break;
  }
}

bool cEditorInputHandler::PlacesOnRelease(int16_t x, int16_t y) const {
  // CTRL is excluded because the repeat in Update already places then; without this the release
  // would add one object more.
  return !m_overHud && !InputState::IsPointerOverWidget(x, y) && !InputState::IsCtrlDown() &&
         cEditorMain::HasInstance() && Placing(*cEditorMain::GetInstance(), m_tool);
}

int16_t cEditorInputHandler::OnLeftUp(int16_t x, int16_t y) {
  // Armed before the modal check, so a release over a dialog counts too.
  if (cEditorMain::HasInstance()) cEditorMain::GetInstance()->m_snapshotArmed = true;
  // The base hears of the release even under a modal dialog; just the placing is held back.
  cInputHandler::OnLeftUp(x, y);
  if (cVorlMenu::AnyModal()) return 0;
  // Asked again at the release point, because PlacesOnRelease reads this flag and an older answer
  // may belong to another place.
  m_overHud = cFloatingManager::GetInstance()->OnMouse(x, y, m_buttonState) ? 1 : 0;
  if (PlacesOnRelease(x, y)) PlaceObject(x, y);
  return 0;
}

int16_t cEditorInputHandler::OnRightUp(int16_t x, int16_t y) {
  if (cEditorMain::HasInstance()) cEditorMain::GetInstance()->m_snapshotArmed = true;
  cInputHandler::OnRightUp(x, y);
  if (cVorlMenu::AnyModal()) return 0;
  cInputHandler::OnLeftUp(x, y);
  m_overHud = cFloatingManager::GetInstance()->OnMouse(x, y, m_buttonState) ? 1 : 0;
  // In the building tool's add mode a right release leaves adding and goes back to the edited
  // building, placing nothing.
  if (m_tool == cEditorMain::MODE_BUILDINGS && PlacesOnRelease(x, y))
    cEditorMain::GetInstance()->ReturnToEditedBuilding();
  return 0;
}

int16_t cEditorInputHandler::OnKey(int16_t key) {
  if (cVorlMenu::AnyModal()) return 0;
  // The base sees the key first, but its answer is returned just when the editor has no use for
  // the key.
  const int16_t handled = cInputHandler::OnKey(key);
  // CTRL with a digit stores the pane's selection under it; the digit alone brings it back.
  if (key >= kStoreFirst && key < kStoreFirst + kShortcutSlots) {
    // The offset from the first store key is the slot, the same number the plain digit recalls.
    StoreShortcut(key - kStoreFirst);
    return 1;
  }
  if (key >= '0' && key <= '9') {
    RecallShortcut(key - '0');
    return 1;
  }
  return EditorKey(key) ? 1 : handled;
}

// Tries the designer keys, Escape, the current pane's keys and then the editor's commands, in that
// order. Returns 1 when the key was used and 0 when it was not.
int16_t cEditorInputHandler::EditorKey(int16_t key) {
  // The steep-cell pass and the clearing of armies are a level designer's aids, offered where
  // the marker file is.
  if (key == 'u' || key == 'U' || key == 'b' || key == 'B') {
    // The file is looked for at each press, so adding or removing it takes effect without a
    // restart.
    if (!win32::PathExists("debug.sys")) return 0;
    if (key == 'u' || key == 'U')
      MarkSteepCells();
    else
      cActiveObjectInstanceManager::GetInstance()->DeleteAllArmies();
    return 1;
  }
  if (key == KEY_ESCAPE) {
    // With the panel closed, Escape is left to whatever the base made of it.
    if (!IsOpen<cEditorPanel>()) return 0;
    // Escape goes to the file menu and back to the terrain tools.
    if (!IsOpen<cLevelEditorMenu>()) {
      cEditorPanel::SelectPane(cEditorPanel::kMenu);
    } else {
      // The radio button is set as well as the pane, so the tab row agrees with what is shown.
      cEditorPanel::SetRadioButton("radio_terrain", 1);
      cEditorPanel::SelectPane(cEditorPanel::kTerrain);
    }
    return 1;
  }
  // Comes before the commands, so a pane's letter wins over a command on the same key while that
  // pane is current.
  if (StepPane(key)) return 1;
  if (!cEditorMain::HasInstance()) return 0;
  cEditorMain* editor = cEditorMain::GetInstance();
  switch (key) {
    case kKeyCellInfo: editor->m_overlayOn = !editor->m_overlayOn; return 1;
    case kKeyResetLight: editor->ResetLighting(); return 1;
    case kKeyArmiesStay:
      // Changes the armies present now; ones added later keep their own values.
      ForEachArmy([](cArmyInstance* army) {
        army->m_noUpkeep = 1;
        army->m_guardRadius = kArmyGuardRadius;
      });
      return 1;
    case kKeyResetScales: editor->ResetFeatureScales(); return 1;
    case kKeyUndo: editor->Undo(); return 1;
    case kKeyUndoSwitch:
      // Steps taken under the other setting are no longer wanted.
      editor->m_undoOn = !editor->m_undoOn;
      // Cleared whichever way the switch goes, so undo starts afresh each time it is turned on.
      editor->ClearUndo();
      if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
        box->Show(editor::Text("[UNDO]"), editor::Text(editor->m_undoOn ? "[UNDOISACTIVE]" : "[UNDOISINACTIVE]"),
                  nullptr, editor::Text("[OKAY]"), nullptr);
      return 1;
    default: return 0;
  }
}

// Blocks each open cell whose height differs too much from one of its eight neighbours. Heights
// alone are compared and the pass does not alter them, so the scan order has no effect on the
// result.
void cEditorInputHandler::MarkSteepCells() {
  cMapSystem* map = cMapSystem::GetInstance();
  // One mark per sector, so a sector with many steep cells is rebuilt once; a negative count gives
  // an empty list.
  std::vector<uint8_t> touched(static_cast<size_t>(std::max<int16_t>(map->m_sectorCount, 0)), 0);
  for (int16_t x = 0; x < map->m_width; ++x)
    for (int16_t y = 0; y < map->m_height; ++y) {
      cMapGrid* cell = map->GetGrid(x, y);
      // Cells that are already blocked are not marked again, yet they still count as neighbours by
      // their height.
      if (!cell || cell->IsBlocked()) continue;
      bool steep = false;
      for (int dx = -1; dx <= 1 && !steep; ++dx)
        for (int dy = -1; dy <= 1 && !steep; ++dy) {
          const cMapGrid* next =
              (dx || dy) ? map->GetGrid(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy)) : nullptr;
          // Skips the cell itself and places without a cell, so the map's edge does not count as a
          // drop.
          if (!next) continue;
          // Diagonal neighbours lie farther apart, so they have a limit of their own.
          const int limit = dx && dy ? kSteepDiagonal : kSteepStraight;
          steep = std::abs(next->m_height - cell->m_height) > limit;
        }
      if (!steep) continue;
      // Where a step is too high, the cells on both sides are blocked, because each finds the same
      // difference.
      cell->m_flags |= cMapGrid::FLAG_BLOCKED;
      const int16_t sector = map->GetSectorIndex(GridPos(x, y));
      if (sector >= 0 && static_cast<size_t>(sector) < touched.size()) touched[static_cast<size_t>(sector)] = 1;
    }
  // Rebuilt after the whole scan, so each touched sector sees its final flags.
  for (size_t i = 0; i < touched.size(); ++i)
    if (touched[i])
      if (cMapSectorData* sector = map->GetSectorData(static_cast<int16_t>(i))) sector->Reinitialize();
}
