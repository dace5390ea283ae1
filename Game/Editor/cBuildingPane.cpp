/*
 * Lists the placeable building types of one kind and passes the chosen type, category and
 * operation to the editor core. Refresh finds the kind whose radio is set, walks that kind's range
 * in the type table and stores a type id for each line taken. HandleBuildings reacts to the list,
 * the operation buttons and the kind radios, using those ids to turn a line into a type. Shortcuts
 * store a category and a line, and ApplyShortcut replays them through Refresh and the same
 * handler.
 */
#include "Game/Editor/cBuildingPane.h"

#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cCityEditorPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cLairEditorPane.h"
#include "Game/Editor/cPortalEditorPane.h"
#include "Game/Editor/cSiteEditorPane.h"
#include "Game/Editor/cVillageEditorPane.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObject.h"
#include "Game/GameData/cVillage.h"

namespace {

// Both ranges are tested by their ends in HandleBuildings, so the ids within each must stay
// contiguous.
enum : int32_t { kList = 20, kAdd = 30, kDelete = 32, kFirstKind = 33, kLastKind = 38 };
enum : int32_t { kShortcutKind = 2 };
enum CampFilter { kAny, kNoCamps, kCampsOnly };

// The kinds in the order their radios are tested: the first one set is listed. Camp and
// strategic point lines never show a shortcut, as the village and demonstone lines' records
// would match them.
struct KindRow {
  const char* radio;
  int32_t category;
  // Member pointers to the start and count of the kind's range in the type table, read at each
  // refresh, so the row itself holds no figures that could go stale.
  int16_t cActiveObjectManager::*start;
  int16_t cActiveObjectManager::*count;
  CampFilter camps;
  bool marks;
};
const KindRow kKinds[] = {
    {"radio_city", cEditorMain::CATEGORY_CITY, &cActiveObjectManager::m_cityStart, &cActiveObjectManager::m_cityCount,
     kAny, true},
    {"radio_lair", cEditorMain::CATEGORY_LAIR, &cActiveObjectManager::m_lairStart, &cActiveObjectManager::m_lairCount,
     kAny, true},
    {"radio_village", cEditorMain::CATEGORY_VILLAGE, &cActiveObjectManager::m_villageStart,
     &cActiveObjectManager::m_villageCount, kNoCamps, true},
    {"radio_demonstone", cEditorMain::CATEGORY_DEMONSTONE, &cActiveObjectManager::m_demonstoneStart,
     &cActiveObjectManager::m_demonstoneCount, kAny, true},
    {"radio_camp", cEditorMain::CATEGORY_VILLAGE, &cActiveObjectManager::m_villageStart,
     &cActiveObjectManager::m_villageCount, kCampsOnly, false},
    {"radio_strat", cEditorMain::CATEGORY_STRATEGIC_POINT, &cActiveObjectManager::m_strategicPointStart,
     &cActiveObjectManager::m_strategicPointCount, kAny, false},
};

// A type that is no cVillage counts as no camp: it passes kNoCamps and fails kCampsOnly.
bool Passes(const cMapObject* type, CampFilter camps) {
  if (camps == kAny) return true;
  const cVillage* village = dynamic_cast<const cVillage*>(type);
  const bool camp = village && village->m_own.isCamp;
  return camps == kCampsOnly ? camp : !camp;
}

const KindRow* ShownKind(cVorlMenu* pane) {
  for (const KindRow& row : kKinds)
    if (editor::ValueOf(pane, row.radio, 0) != 0) return &row;
  // With no radio set there is no kind, and Refresh then leaves the list empty.
  return nullptr;
}

int16_t HandleBuildings(cSimpleMenu<cBuildingPane>*, int32_t widget) {
  // The pane is taken from its singleton and the argument is ignored, which lets ApplyShortcut
  // call this directly as if the list had been clicked.
  cBuildingPane* pane = cBuildingPane::HasInstance() ? cBuildingPane::GetInstance() : nullptr;
  cListBox* list = pane ? editor::FindList(pane, "list_buildings") : nullptr;
  if (!list || !editor::EditorReady()) return -1;
  if (widget == kList) {
    // The panel reopens the pane with the building tool, which a shortcut or an edit left.
    cEditorPanel::SelectPane(1);
    // The line must go through m_lineTypes, because skipped types make a line's number differ from
    // its offset in the type range.
    editor::ChooseLineId(pane->m_lineTypes, list->GetSelection(), &cEditorMain::SetBuildingType);
  } else if (widget >= kAdd && widget <= kDelete) {
    // Ids 30, 31 and 32 become operations 0, 1 and 2, so the buttons' ids must keep the order of
    // the core's operation values.
    cEditorMain::GetInstance()->SetBuildingOp(widget - kAdd);
  } else if (widget >= kFirstKind && widget <= kLastKind) {
    pane->Refresh();
  }
  return 0;
}

}  // namespace

cBuildingPane::cBuildingPane() {
  Build("Assets\\Screens\\BuildingPane.xml", &HandleBuildings);
  // Set before Refresh, which would otherwise find no kind to list on the first opening.
  editor::SetValue(this, "radio_lair", 1);
  Refresh();
}

void cBuildingPane::Refresh() {
  // Cleared ahead of the early return, so the ids of an earlier listing cannot be used when the
  // editor is not ready.
  m_lineTypes.clear();
  if (!editor::EditorReady()) return;
  cEditorMain* core = cEditorMain::GetInstance();
  // Enabled again on each refresh, since listing demonstones below greys this radio and another
  // kind needs it back.
  frontend::SetWidgetState(this, "radio_select", true, true, 0);
  if (cListBox* list = editor::FindList(this, "list_buildings")) {
    list->Clear();
    if (const KindRow* kind = ShownKind(this)) {
      // The core learns the category before ChooseLineId sets a type that belongs to it.
      core->m_buildingCategory = kind->category;
      const cActiveObjectManager* types = cActiveObjectManager::GetInstance();
      const int16_t start = types->*kind->start;
      // A start of 40 and a count of 3 visit types 40, 41 and 42; empty entries and types the camp
      // filter rejects take neither a line nor an id.
      for (int16_t i = 0; i < types->*kind->count; ++i) {
        const cMapObject* type = types->GetTypeAt(start + i);
        if (!type || !Passes(type, kind->camps)) continue;
        const char* text = type->m_text.GetText();
        editor::AddIdLine(list, m_lineTypes, editor::Text(text ? text : ""), type->m_id, kShortcutKind, kind->category,
                          kind->marks);
      }
      // A demonstone is placed or deleted; it has no settings to edit.
      if (kind->category == cEditorMain::CATEGORY_DEMONSTONE) editor::SetEnabled(this, "radio_select", false);
    }
    list->SetSelection(0, true, false);
    // The selection above raises no event, so the first type is passed to the core by hand. An
    // empty list leaves the core's type as it was.
    editor::ChooseLineId(m_lineTypes, 0, &cEditorMain::SetBuildingType);
  }
  editor::ChooseAdd(this, &cEditorMain::SetBuildingOp, cEditorMain::MODE_BUILDINGS);
}

int16_t cBuildingPane::Close() {
  // The settings panes opened for a placed building go first, so none stays on screen without this
  // one.
  cCityEditorPane::CloseIfOpen();
  cSiteEditorPane::CloseIfOpen();
  cLairEditorPane::CloseIfOpen();
  cPortalEditorPane::CloseIfOpen();
  cVillageEditorPane::CloseIfOpen();
  return cEditorPane<cBuildingPane>::Close();
}

void cBuildingPane::RecordShortcut(EditorShortcut* out) {
  if (cEditorMain::HasInstance())
    editor::RecordListShortcut(this, "list_buildings", out, kShortcutKind,
                               cEditorMain::GetInstance()->m_buildingCategory);
}

void cBuildingPane::ApplyShortcut(const EditorShortcut& record) {
  cListBox* list = editor::FindList(this, "list_buildings");
  if (!list || record.kind != kShortcutKind || !editor::EditorReady()) return;
  // The first kind of the recorded category: a camp's record lists the villages, as the two
  // share their category.
  for (const KindRow& row : kKinds)
    if (row.category == record.value) {
      editor::SetValue(this, row.radio, 1);
      break;
    }
  // The old ghost is dropped before the new type is set, so the preview is built for the recorded
  // building.
  editor::ClearGhost();
  Refresh();
  // This must follow Refresh, which rebuilds the lines and selects the first one.
  list->SetSelection(static_cast<int16_t>(record.line), true, false);
  // Selecting a line raises no event, so the handler is called directly to switch the pane and set
  // the type.
  HandleBuildings(this, kList);
  editor::ChooseAdd(this, &cEditorMain::SetBuildingOp);
}
