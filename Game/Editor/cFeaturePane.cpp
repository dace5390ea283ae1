/*
 * Lets the user pick which feature the editor places and at what scale. Refresh lists the displays
 * of the current category and keeps their ids line by line in m_lineDisplays, from which the
 * selected type is passed to cEditorMain. SetScale turns the bar's step into a scale and hands it
 * to the input handler for the next placement. A shortcut holds a category and a line, and
 * applying one goes through the same Refresh and handler as a click.
 */
#include "Game/Editor/cFeaturePane.h"

#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Displays/cFeatureDisplay.h"

namespace {

enum : int32_t { kFeatureList = 20, kCategories = 22, kFeatureAdd = 30, kFeatureDelete = 31, kScaleBar = 40 };
enum : int32_t { kFeatureShortcutKind = 3 };

// Also called directly by SetScale and ApplyShortcut, not just by the menu, so it checks every
// widget it relies on and returns -1 if one is missing.
int16_t HandleFeatures(cSimpleMenu<cFeaturePane>*, int32_t widget) {
  cFeaturePane* pane = cFeaturePane::HasInstance() ? cFeaturePane::GetInstance() : nullptr;
  cListBox* list = pane ? editor::FindList(pane, "list_features") : nullptr;
  cDropList* categories = pane ? editor::FindDrop(pane, "drop_feature") : nullptr;
  const cScrollbar* bar = pane ? FindScrollbar(pane, "sbar_scale") : nullptr;
  if (!list || !categories || !bar || !pane->FindWidget("str_scale") || !editor::EditorReady()) return -1;
  cEditorMain* core = cEditorMain::GetInstance();
  switch (widget) {
    case kFeatureList: core->SetFeatureType(editor::IdAt(pane->m_lineDisplays, list->GetSelection())); break;
    case kCategories:
      pane->m_category = categories->GetSelection();
      // Rebuilds the list for the new category, selects its first line and passes that type to the
      // editor.
      pane->Refresh();
      break;
    case kFeatureAdd: core->SetFeatureOp(cEditorMain::OP_ADD); break;
    case kFeatureDelete: core->SetFeatureOp(cEditorMain::OP_DELETE); break;
    case kScaleBar: pane->SetScale(static_cast<int16_t>(bar->m_Position), true); break;
    default: break;
  }
  return 0;
}

}  // namespace

cFeaturePane::cFeaturePane() {
  Build("Assets\\Screens\\FeaturesPane.xml", &HandleFeatures);
  Refresh();
}

void cFeaturePane::Refresh() {
  if (!editor::EditorReady()) return;
  const cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  cListBox* list = editor::FindList(this, "list_features");
  if (list) {
    // Cleared together with the list box below; line n of the list and id n here must always
    // belong to the same display.
    m_lineDisplays.clear();
    if (m_category < 0) {
      m_category = 0;
      if (cDropList* drop = editor::FindDrop(this, "drop_feature")) drop->SetSelection(0);
    }
    list->Clear();
    for (int16_t i = 0; i < displays->m_displayCount; ++i) {
      // The manager's displays are not all features; the cast gives null for the others, which are
      // skipped.
      const cFeatureDisplay* feature = dynamic_cast<const cFeatureDisplay*>(displays->GetDisplayAt(i));
      if (!feature || feature->m_category != m_category) continue;
      const char* text = feature->m_text.GetText();
      editor::AddIdLine(list, m_lineDisplays, editor::Text(text ? text : ""), feature->m_id, kFeatureShortcutKind,
                        m_category, true);
    }
    list->SetSelection(0, true, false);
  }
  if (cDropList* drop = editor::FindDrop(this, "drop_feature")) {
    drop->Clear();
    for (const cFeatureCategory& category : displays->m_categories) {
      const char* text = category.text.GetText();
      drop->AddItem(editor::Text(text ? text : ""));
    }
    // Refilling the drop list loses its selection, so the current category is chosen again.
    drop->SetSelection(m_category);
  }
  if (list) cEditorMain::GetInstance()->SetFeatureType(editor::IdAt(m_lineDisplays, list->GetSelection()));
  if (FindWidget("radio_add")) {
    editor::SetValue(this, "radio_add", 1);
    cEditorInputHandler::GetInstance()->m_tool = cEditorMain::MODE_FEATURES;
  }
  SetScale(m_scaleStep);
}

void cFeaturePane::SetScale(int16_t value, bool apply) {
  const int16_t top = kScaleSteps;
  // The step is held between 0 and kScaleSteps, and each one adds 0.05 to a base of 0.5: step 0
  // gives 0.5 and step 10 gives 1.0.
  m_scaleStep = value < 0 ? static_cast<int16_t>(0) : value > top ? top : value;
  m_scale = static_cast<float>(m_scaleStep) * 0.05f + 0.5f;
  editor::SetValue(this, "sbar_scale", m_scaleStep);
  const FormatValue scale = FormatValue::Real(m_scale);
  editor::ShowFormatted(this, "str_scale", "[SCALE_]", &scale, 1);
  if (cEditorInputHandler* input = cEditorInputHandler::GetInstance()) input->m_placementScale = m_scale;
  if (apply) {
    editor::ClearGhost();
    // Sends the selected type to the editor again once the old ghost is cleared. Passing the
    // list's id and not the scale bar's keeps this from calling itself without end.
    HandleFeatures(this, kFeatureList);
  }
}

void cFeaturePane::RecordShortcut(EditorShortcut* out) {
  // The category goes into the record as its value, which ApplyShortcut reads back as the
  // category.
  editor::RecordListShortcut(this, "list_features", out, kFeatureShortcutKind, m_category);
}

void cFeaturePane::ApplyShortcut(const EditorShortcut& record) {
  cListBox* list = editor::FindList(this, "list_features");
  cDropList* drop = editor::FindDrop(this, "drop_feature");
  if (!list || !drop || record.kind != kFeatureShortcutKind || !editor::EditorReady()) return;
  // A record of a category the data no longer has would list nothing.
  if (record.value < 0 || record.value >= cMapObjectDisplayManager::GetInstance()->m_categoryCount) return;
  drop->SetSelection(static_cast<int16_t>(record.value));
  // Set before Refresh, which lists whatever category is stored here.
  m_category = static_cast<int16_t>(record.value);
  editor::ClearGhost();
  Refresh();
  list->SetSelection(static_cast<int16_t>(record.line), true, false);
  HandleFeatures(this, kFeatureList);
  editor::ChooseAdd(this, &cEditorMain::SetFeatureOp);
}
