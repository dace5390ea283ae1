/*
 * Connects the terrain widgets to the objects that do the painting: the input handler takes the
 * tool, brush size and magnitude, and the editor takes the chosen terrain id. Widget events run
 * through Handle, which keeps a change in the pane and passes it on, while Refresh rebuilds the
 * lists from the terrain catalogue and pushes the kept values out again. Filling the map is spread
 * over several frames: OnFillAnswer only sets a state, and Update carries it through the fill and
 * back to idle.
 */
#include "Game/Editor/cTerrainPane.h"

#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace {

enum : int32_t {
  kList = 22,
  kBrushBar = 23,
  kMagnitudeBar = 24,
  kFill = 40,
  kSchemeDrop = 41,
  kCategoryDrop = 42,
};

// The brush radios by widget id, with the tool each chooses.
struct ToolRadio {
  int32_t widget;
  int16_t tool;
  const char* radio;
};
// Widget ids and tool numbers follow different orders (widget 34 chooses tool 2, widget 32 tool
// 3), so Handle searches this table by widget and Refresh by tool.
const ToolRadio kTools[] = {
    {30, 0, "radio_growshrink"}, {31, 1, "radio_flatten"}, {34, 2, "radio_lighten"},
    {32, 3, "radio_texture"},    {33, 9, "radio_noise"},   {35, 11, "radio_nra"},
};

void ShowSize(cVorlMenu* pane, const char* label, const char* tag, int16_t value) {
  const FormatValue v = FormatValue::Int(value);
  editor::ShowFormatted(pane, label, tag, &v, 1);
}

// Both copies must change together, since Refresh later restores the handler's tool from the
// pane's.
void SetTool(cTerrainPane* pane, int16_t tool) {
  pane->m_tool = tool;
  cEditorInputHandler::GetInstance()->SetTool(tool);
}

int16_t Handle(cSimpleMenu<cTerrainPane>*, int32_t widget) {
  // HasInstance is asked first because GetInstance would build a missing pane just to handle an
  // event.
  cTerrainPane* pane = cTerrainPane::HasInstance() ? cTerrainPane::GetInstance() : nullptr;
  cEditorInputHandler* input = cEditorInputHandler::HasInstance() ? cEditorInputHandler::GetInstance() : nullptr;
  cEditorMain* editor = cEditorMain::HasInstance() ? cEditorMain::GetInstance() : nullptr;
  if (!pane || !input || !editor) return -1;
  cListBox* list = editor::FindList(pane, "list_terrain");
  cScrollbar* brush = FindScrollbar(pane, "brushsize_scroll");
  cScrollbar* magnitude = FindScrollbar(pane, "magnitude_scroll");
  // The cases below use the list and both bars without further null checks, so all of them must be
  // found here.
  if (!list || !brush || !magnitude || !pane->FindWidget("brushsize") || !pane->FindWidget("magnitude")) return -1;
  if (widget < 22 || widget > 42) return 0;

  switch (widget) {
    case kList: {
      const int16_t line = list->GetSelection();
      // A selection outside the list keeps the terrain chosen before, yet the texture tool is
      // still switched on below.
      if (line >= 0 && line < static_cast<int16_t>(pane->m_terrainIds.size())) {
        pane->m_selectedLine = line;
        editor->m_terrainId = pane->m_terrainIds[static_cast<size_t>(line)];
      }
      editor::SetValue(pane, "radio_texture", 1);
      SetTool(pane, 3);
      break;
    }
    case kBrushBar:
      input->m_brushSize = pane->m_brushSize = static_cast<int16_t>(brush->m_Position);
      ShowSize(pane, "brushsize", "[BRUSHSIZE]", input->m_brushSize);
      break;
    case kMagnitudeBar:
      input->m_magnitude = pane->m_magnitude = static_cast<int16_t>(magnitude->m_Position);
      ShowSize(pane, "magnitude", "[MAGNITUDE]", input->m_magnitude);
      break;
    case kFill:
      cYesNoMenu::GetInstance()->Ask(editor::Text("[FILLMAP]"), editor::Text("[FILLMAP_TEXT]"),
                                     &cTerrainPane::OnFillAnswer, editor::Text("[YES]"), editor::Text("[NO]"), 0);
      break;
    case kSchemeDrop: {
      const int32_t choice = DropChoice(pane, "drop_texture", 0);
      // Item 0 is "[NONE]" and stores -1, which also turns automatic texturing off; item 1 stores
      // scheme 0.
      cTerrainSystem::GetInstance()->m_currentScheme = static_cast<int16_t>(choice - 1);
      pane->m_autoTexturing = choice != 0;
      break;
    }
    case kCategoryDrop:
      pane->m_category = static_cast<int16_t>(DropChoice(pane, "drop_terrain", 0));
      // The old line number belonged to the previous category's list, so it returns to the top
      // before Refresh takes the terrain id from it.
      pane->m_selectedLine = 0;
      pane->Refresh();
      break;
    default:
      for (const ToolRadio& row : kTools)
        if (row.widget == widget) SetTool(pane, row.tool);
      break;
  }
  return 0;
}

}  // namespace

cTerrainPane::cTerrainPane() : m_terrainIds() {
  m_terrainIds.reserve(30);
  Build("Assets\\Screens\\TerrainPane.xml", &Handle);
}

void cTerrainPane::Refresh() {
  if (!cEditorInputHandler::HasInstance() || !cEditorMain::HasInstance()) return;
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  cEditorMain* editor = cEditorMain::GetInstance();
  cTerrainSystem* terrain = cTerrainSystem::GetInstance();

  for (const ToolRadio& row : kTools)
    if (row.tool == m_tool) {
      editor::SetValue(this, row.radio, 1);
      input->m_tool = m_tool;
    }

  cDropList* categories = FindDropList(this, "drop_terrain");
  if (categories) {
    categories->Clear();
    for (int i = 0; i < terrain->m_categoryCount; ++i) categories->AddItem(editor::Text(terrain->m_categories[i].text));
  }
  // A category outside the catalogue becomes -1, which the terrain loop below reads as "not chosen
  // yet".
  if (m_category >= 0 && m_category < terrain->m_categoryCount) {
    if (categories) categories->SetSelection(m_category);
  } else {
    m_category = -1;
  }

  // The ids and the list box are filled in step, so line n of the list stands for m_terrainIds[n].
  m_terrainIds.clear();
  m_lineCount = 0;
  cListBox* list = editor::FindList(this, "list_terrain");
  if (list) list->Clear();
  for (int i = 0; i < terrain->m_terrainCount; ++i) {
    const TerrainType* type = terrain->m_terrains[i];
    if (!type) continue;
    // The first terrain present decides a missing category: if it belongs to category 2, the list
    // shows the terrains of category 2.
    if (m_category == -1) {
      m_category = type->category;
      if (categories) categories->SetSelection(m_category);
    }
    if (type->category != m_category) continue;
    if (list) list->AddLine(editor::Text(type->text));
    m_terrainIds.push_back(static_cast<int16_t>(type->id));
    ++m_lineCount;
  }
  // No terrain supplied a category, so the first one stands in.
  if (m_category == -1) {
    if (categories) categories->SetSelection(0);
    m_category = 0;
  }

  if (list) list->SetSelection(m_selectedLine, true, false);
  // A category without terrains keeps the terrain painted so far.
  if (m_selectedLine >= 0 && m_selectedLine < m_lineCount)
    editor->m_terrainId = m_terrainIds[static_cast<size_t>(m_selectedLine)];

  // The size is read back from the bar, so the input handler gets the position the bar really
  // took.
  if (cScrollbar* bar = FindScrollbar(this, "brushsize_scroll")) {
    bar->SetValue(m_brushSize);
    input->m_brushSize = static_cast<int16_t>(bar->m_Position);
  }
  if (cScrollbar* bar = FindScrollbar(this, "magnitude_scroll")) {
    bar->SetValue(m_magnitude);
    input->m_magnitude = static_cast<int16_t>(bar->m_Position);
  }
  ShowSize(this, "brushsize", "[BRUSHSIZE]", input->m_brushSize);
  ShowSize(this, "magnitude", "[MAGNITUDE]", input->m_magnitude);

  if (cDropList* schemes = FindDropList(this, "drop_texture")) {
    schemes->Clear();
    schemes->AddItem(editor::Text("[NONE]"));
    for (int i = 0; i < terrain->m_schemeCount; ++i)
      if (terrain->m_schemes[i]) schemes->AddItem(editor::Text(terrain->m_schemes[i]->text));
    // Undoes the shift made in Handle: scheme -1 selects item 0. Automatic texturing then follows
    // from the selected item.
    schemes->SetSelection(static_cast<int16_t>(terrain->m_currentScheme + 1));
    m_autoTexturing = schemes->GetSelection() > 0;
  }
}

// Moves the bar by one and calls Handle each time, so n = -3 makes three moves of -1. The end
// position is stored again after the loop because Handle stores nothing when it returns early, and
// Refresh would then set the bar back to the old value.
void cTerrainPane::Step(const char* name, int32_t widget, int n) {
  cScrollbar* bar = FindScrollbar(this, name);
  if (!bar) return;
  for (int i = 0; i < (n < 0 ? -n : n); ++i) {
    bar->SetValue(bar->m_Position + (n < 0 ? -1 : 1));
    Handle(this, widget);
  }
  (widget == kBrushBar ? m_brushSize : m_magnitude) = static_cast<int16_t>(bar->m_Position);
  Refresh();
}

void cTerrainPane::StepBrushSize(int n) { Step("brushsize_scroll", kBrushBar, n); }
void cTerrainPane::StepMagnitude(int n) { Step("magnitude_scroll", kMagnitudeBar, n); }

int16_t cTerrainPane::OnOpen() {
  if (cvqrSoundManager::HasInstance()) cvqrSoundManager::GetInstance()->Reset(false);
  // Holds only when the screen has no scheme list; otherwise Refresh sets it again from the
  // current scheme.
  m_autoTexturing = false;
  Refresh();
  return 0;
}

// Only shows the notice and asks for the fill, which Update carries out. The popup's button stays
// hidden until the fill is done, and a pane destroyed before the answer came is not built again.
void cTerrainPane::OnFillAnswer(bool yes) {
  if (!yes || !HasInstance()) return;
  cPopupMenu* popup = cPopupMenu::GetInstance();
  popup->SetButtonVisible(false);
  popup->Show(editor::Text("[FILLING_MAP]"));
  GetInstance()->m_fillState = kFillAsked;
}

// A patch reaches 28 cells to either side of its centre, so neighbours 50 apart share 7 cells. For
// an extent of 110 the centres 25 and 75 cover up to cell 103; the next, 125, lies outside and is
// pulled back to 109, the last cell. An extent of 100 needs only 25 and 75, and an extent of 0
// gives none.
int cTerrainPane::FillCentres(int extent, int16_t* out, int max) {
  int count = 0;
  int covered = -1;  // the last cell painted so far
  for (int centre = kFillStep / 2; covered < extent - 1 && count < max; centre += kFillStep) {
    const int at = centre < extent ? centre : extent - 1;
    out[count++] = static_cast<int16_t>(at);
    covered = at + kFillRadius;
  }
  return count;
}

void cTerrainPane::FillMap() {
  enum { kMaxCentres = 1024 };
  cEditorMain* editor = cEditorMain::GetInstance();
  const cMapSystem* map = cMapSystem::GetInstance();
  int16_t columns[kMaxCentres], rows[kMaxCentres];
  const int across = FillCentres(map->m_width, columns, kMaxCentres);
  const int down = FillCentres(map->m_height, rows, kMaxCentres);
  // Each column centre meets each row centre: a map of 110 by 100 cells takes 3 times 2, or six
  // patches.
  for (int y = 0; y < down; ++y)
    for (int x = 0; x < across; ++x) editor->PaintTexture(columns[x], rows[y], kFillRadius, 1, false);
}

int16_t cTerrainPane::Update(uint32_t time) {
  // One frame with the notice is drawn before the fill holds the main loop.
  if (m_fillState == kFillAsked) {
    // The first update after the answer only moves the state on; the next one fills.
    m_fillState = kFillDue;
  } else if (m_fillState == kFillDue) {
    FillMap();
    if (cPopupMenu::HasInstance()) {
      // The popup is a shared instance, so the button hidden by OnFillAnswer is put back before it
      // closes.
      cPopupMenu::GetInstance()->SetButtonVisible(true);
      cPopupMenu::GetInstance()->Close();
    }
    m_fillState = kIdle;
  }
  return cEditorPane<cTerrainPane>::Update(time);
}
