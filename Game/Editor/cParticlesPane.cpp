/*
 * Lists the continuous particle scripts and passes the chosen script and the add or delete
 * operation to the editor core. Refresh builds the list and m_scripts side by side, so a line's
 * position finds its script id. Clicks and restored shortcuts both go through HandleParticles,
 * which keeps the tool and the list in step.
 */
#include "Game/Editor/cParticlesPane.h"

#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Rules/ParticleSystemManager.h"

namespace {

enum : int32_t { kParticleList = 20, kParticleAdd = 30, kParticleDelete = 31 };
enum : int32_t { kParticleTool = 7, kParticleShortcutKind = 5 };

// Returns -1 and changes nothing without a pane, its list or a ready editor. Otherwise any widget
// of the pane first makes the particle tool the active one.
int16_t HandleParticles(cSimpleMenu<cParticlesPane>*, int32_t widget) {
  cParticlesPane* pane = cParticlesPane::HasInstance() ? cParticlesPane::GetInstance() : nullptr;
  cListBox* list = pane ? editor::FindList(pane, "list_particles") : nullptr;
  if (!list || !editor::EditorReady()) return -1;
  cEditorInputHandler::GetInstance()->m_tool = kParticleTool;
  cEditorMain* core = cEditorMain::GetInstance();
  if (widget == kParticleList) {
    // A negative id leaves the current particle type as it was.
    const int16_t script = editor::IdAt(pane->m_scripts, list->GetSelection());
    if (script >= 0) core->SetParticleType(script);
  } else if (widget == kParticleAdd || widget == kParticleDelete) {
    core->SetParticleOp(widget == kParticleAdd ? cEditorMain::OP_ADD : cEditorMain::OP_DELETE);
  }
  return 0;
}

}  // namespace

cParticlesPane::cParticlesPane() { BuildAndRefresh("Assets\\Screens\\ParticlesPane.xml", &HandleParticles); }

void cParticlesPane::Refresh() {
  if (!editor::EditorReady()) return;
  cListBox* list = editor::FindList(this, "list_particles");
  if (list) {
    list->Clear();
    m_scripts.clear();
    const int32_t count = ParticleSystemManager::GetParticleSystemCount();
    // The INT16_MAX bound keeps the narrowing of id below exact.
    for (int32_t id = 0; id < count && id <= INT16_MAX; ++id) {
      if (!ParticleSystemManager::IsContinuous(id)) continue;
      const char* name = ParticleSystemManager::GetParticleSystemName(id);
      editor::AddIdLine(list, m_scripts, editor::Text(name ? name : ""), static_cast<int16_t>(id),
                        kParticleShortcutKind, 0, true);
    }
    if (m_scripts.empty()) {
      // With no script to place, -1 replaces whatever type was set before.
      cEditorMain::GetInstance()->SetParticleType(-1);
    } else {
      list->SetSelection(0, true, false);
      cEditorMain::GetInstance()->SetParticleType(m_scripts.front());
    }
  }
  if (FindWidget("radio_add")) {
    editor::SetValue(this, "radio_add", 1);
    cEditorInputHandler::GetInstance()->m_tool = kParticleTool;
  }
}

void cParticlesPane::RecordShortcut(EditorShortcut* out) {
  editor::RecordListShortcut(this, "list_particles", out, kParticleShortcutKind, 0);
}

// The restored line also becomes the tool's script, as in the other placement panes: a
// shortcut that showed one effect and placed another would mislead.
void cParticlesPane::ApplyShortcut(const EditorShortcut& record) {
  cListBox* list = editor::FindList(this, "list_particles");
  if (!list || record.kind != kParticleShortcutKind || !editor::EditorReady()) return;
  list->SetSelection(static_cast<int16_t>(record.line), true, false);
  HandleParticles(this, kParticleList);
  editor::ChooseAdd(this, &cEditorMain::SetParticleOp);
}
