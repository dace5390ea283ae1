#include "Game/Editor/cParticlesPane.h"

#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Rules/ParticleSystemManager.h"

namespace {

enum : int32_t { kList = 20, kAdd = 30, kDelete = 31 };
enum : int32_t { kParticleTool = 7 };

int16_t HandleParticles(cSimpleMenu<cParticlesPane>*, int32_t widget) {
  cParticlesPane* pane = cParticlesPane::HasInstance() ? cParticlesPane::GetInstance() : nullptr;
  cListBox* list = pane ? editor::FindList(pane, "list_particles") : nullptr;
  if (!list || !editor::EditorReady()) return -1;
  cEditorInputHandler::GetInstance()->m_tool = kParticleTool;
  cEditorMain* core = cEditorMain::GetInstance();
  if (widget == kList) {
    const int16_t line = list->GetSelection();
    if (line >= 0 && static_cast<size_t>(line) < pane->m_scripts.size())
      core->SetParticleType(pane->m_scripts[static_cast<size_t>(line)]);
  } else if (widget == kAdd || widget == kDelete) {
    core->SetParticleOp(widget == kAdd ? cEditorMain::OP_ADD : cEditorMain::OP_DELETE);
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
    for (int32_t id = 0; id < count && id <= INT16_MAX; ++id) {
      if (!ParticleSystemManager::IsContinuous(id)) continue;
      const char* name = ParticleSystemManager::GetParticleSystemName(id);
      list->AddLine(editor::Text(name ? name : ""));
      m_scripts.push_back(static_cast<int16_t>(id));
    }
    if (m_scripts.empty()) {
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
