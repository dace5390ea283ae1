/*
 * Switches the scenario editor between its panes. Handle turns a clicked widget into a pane number
 * and passes it through SelectPane to Select, which closes what is open, sets the input handler's
 * tool from kPanes and opens the pane asked for. m_currentPane keeps the number, so that the tab
 * radio can be shown and the same pane opened again. Opening the panel also starts the strategic
 * map and the undo record afresh; closing it gives both up and destroys the panes.
 */
#include "Game/Editor/cEditorPanel.h"

#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cCharacterEditorPane.h"
#include "Game/Editor/cCharacterPane.h"
#include "Game/Editor/cCityEditorPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cEnvironmentPane.h"
#include "Game/Editor/cFeaturePane.h"
#include "Game/Editor/cFlagCtrlPane.h"
#include "Game/Editor/cFlagEditorPane.h"
#include "Game/Editor/cLairEditorPane.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cParticlesPane.h"
#include "Game/Editor/cPortalEditorPane.h"
#include "Game/Editor/cSettingsPane.h"
#include "Game/Editor/cSidesPane.h"
#include "Game/Editor/cSidesUsedPane.h"
#include "Game/Editor/cSiteEditorPane.h"
#include "Game/Editor/cTerrainPane.h"
#include "Game/Editor/cVillageEditorPane.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/MapDrawing/StratMap.h"

namespace {

// The panes a tab opens, by pane number, with the tool each sets and its tab radio.
struct PaneRow {
  int number;
  int32_t tool;
  const char* radio;
};
// The pane numbers have gaps, so rows are searched by number and never indexed: the sixth row is
// pane 9. Panes 3 and 4 share tool 12.
const PaneRow kPanes[] = {
    {0, 0, "radio_terrain"},   {1, 6, "radio_buildings"}, {2, 5, "radio_features"},    {3, 12, "radio_startloc"},
    {4, 12, "radio_settings"}, {9, 7, "radio_particles"}, {10, 8, "radio_characters"}, {12, 10, "radio_flags"},
};

// Numbers 5, 6 and 7 light the buildings tab and 11 the settings tab, although they have no row in
// kPanes. A number without a radio, such as 8, gives null, and ShowTab then changes nothing.
const char* TabRadio(int number) {
  switch (number) {
    case 5:
    case 6:
    case 7: return "radio_buildings";
    case 11: return "radio_settings";
    default: break;
  }
  for (const PaneRow& row : kPanes)
    if (row.number == number) return row.radio;
  return nullptr;
}

template <class... Panes>
struct PaneSet {
  static bool AllMade() { return (Panes::HasInstance() && ...); }
  // Asks the panes from left to right and stops at the first null, so false means that at least
  // one pane could not be had.
  static bool Obtain() { return ((Panes::GetInstance() != nullptr) && ...); }
  static void CloseAll() { (Panes::CloseIfOpen(), ...); }
  static void DestroyAll() { (Panes::DestroyInstance(), ...); }
};
// The ten panes a tab switches between.
using TabPanes = PaneSet<cTerrainPane, cBuildingPane, cFeaturePane, cSidesPane, cSidesUsedPane, cSettingsPane,
                         cParticlesPane, cCharacterPane, cEnvironmentPane, cFlagCtrlPane>;
// Every pane singleton of the editor.
using AllPanes =
    PaneSet<cTerrainPane, cBuildingPane, cFeaturePane, cSidesPane, cSidesUsedPane, cSettingsPane, cParticlesPane,
            cCharacterPane, cEnvironmentPane, cFlagCtrlPane, cFlagEditorPane, cCharacterEditorPane, cCityEditorPane,
            cSiteEditorPane, cLairEditorPane, cPortalEditorPane, cVillageEditorPane>;

template <class Pane>
void OpenEditorPane() {
  if (Pane* pane = Pane::GetInstance()) pane->Open(-1, -1);
}

// The cases match the rows of kPanes. A new tab needs a case here, a row there, a widget in Handle
// and its pane in both PaneSet lists.
void OpenByNumber(int number) {
  switch (number) {
    case 0: OpenEditorPane<cTerrainPane>(); break;
    case 1: OpenEditorPane<cBuildingPane>(); break;
    case 2: OpenEditorPane<cFeaturePane>(); break;
    case 3: OpenEditorPane<cSidesUsedPane>(); break;
    case 4: OpenEditorPane<cSettingsPane>(); break;
    case 9: OpenEditorPane<cParticlesPane>(); break;
    case 10: OpenEditorPane<cCharacterPane>(); break;
    case 12: OpenEditorPane<cFlagCtrlPane>(); break;
    default: break;
  }
}

// Widgets 10 to 14 are panes 0 to 4, but from 15 on the order breaks: 15 is pane 9, 16 is 10, 17
// is the menu and 18 is 12. An unknown widget still returns 0; only a missing panel gives -1.
int16_t Handle(cSimpleMenu<cEditorPanel>*, int32_t widget) {
  if (!cEditorPanel::HasInstance()) return -1;
  switch (widget) {
    case 10: cEditorPanel::SelectPane(0); break;
    case 11: cEditorPanel::SelectPane(1); break;
    case 12: cEditorPanel::SelectPane(2); break;
    case 13: cEditorPanel::SelectPane(3); break;
    case 14: cEditorPanel::SelectPane(4); break;
    case 15: cEditorPanel::SelectPane(9); break;
    case 16: cEditorPanel::SelectPane(10); break;
    case 17: cEditorPanel::SelectPane(8); break;
    case 18: cEditorPanel::SelectPane(12); break;
    default: break;
  }
  return 0;
}

}  // namespace

cEditorPanel::cEditorPanel() {
  Build("Assets\\Screens\\EditorPanel.xml", &Handle);
  // Comes after Build, because it sets a radio among the widgets that Build loads.
  Refresh();
}

void cEditorPanel::Refresh() {
  // Select closes the panes too, but returns early without an input handler or when a pane is
  // missing; closing them here covers those cases.
  TabPanes::CloseAll();
  Select(0);
  ShowTab();
}

void cEditorPanel::SelectPane(int number) {
  if (cEditorPanel* panel = GetInstance()) panel->Select(number);
}

void cEditorPanel::Select(int number) {
  if (!cEditorInputHandler::HasInstance()) return;
  if (number == kCurrent) number = m_currentPane;
  if (number != kMenu) m_currentPane = number;
  if (!TabPanes::Obtain()) return;
  TabPanes::CloseAll();
  if (cLevelEditorMenu::HasInstance()) cLevelEditorMenu::GetInstance()->Close();
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  if (number == kMenu) {
    input->SetTool(12);
    if (cLevelEditorMenu* menu = cLevelEditorMenu::GetInstance()) menu->Show(false);
    return;
  }
  // A number without a row, such as 5 or 11, leaves the tool as it was.
  for (const PaneRow& row : kPanes)
    if (row.number == number) input->SetTool(row.tool);
  OpenByNumber(number);
}

void cEditorPanel::UpdateTabRadio() {
  if (HasInstance()) GetInstance()->ShowTab();
}

void cEditorPanel::ShowTab() {
  if (const char* radio = TabRadio(m_currentPane)) editor::SetValue(this, radio, 1);
}

void cEditorPanel::SetRadioButton(const char* name, int32_t value) {
  if (HasInstance()) editor::SetValue(GetInstance(), name, value);
}

void cEditorPanel::DestroyPanes() {
  // Panes are closed before any is destroyed. The wider set also reaches the editors of single
  // cities, lairs, flags and the like, which switching tabs leaves alone.
  AllPanes::CloseAll();
  AllPanes::DestroyAll();
}

int16_t cEditorPanel::OnOpen() {
  Refresh();
  if (cStratMapMenu::HasInstance()) cStratMapMenu::GetInstance()->Close();
  StratMap* map = StratMap::GetInstance();
  // The old map is given up before the new one is set up. The map menu is closed before this and
  // rebuilt after it, so that it does not show the map while it changes.
  map->Uninitialize();
  map->Initialize(150, 150);
  if (cStratMapMenu::HasInstance()) cStratMapMenu::GetInstance()->Rebuild();
  cEditorMain::GetInstance()->ResetUndo();
  return 0;
}

int16_t cEditorPanel::Close() {
  cSimpleMenu<cEditorPanel>::Close();
  // The HasInstance tests let the panel close even when the map or the editor core is already
  // gone.
  if (StratMap::HasInstance()) StratMap::GetInstance()->Uninitialize();
  if (cEditorMain::HasInstance()) cEditorMain::GetInstance()->ClearUndo();
  DestroyPanes();
  if (cStratMapMenu::HasInstance()) cStratMapMenu::GetInstance()->Close();
  return 0;
}
