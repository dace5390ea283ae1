#include "Game/Input/cEditorInputHandler.h"

#include "Framework/Base/Singleton.h"

cEditorInputHandler* cEditorInputHandler::GetInstance() { return Singleton<cEditorInputHandler>::Get(); }
bool cEditorInputHandler::HasInstance() { return Singleton<cEditorInputHandler>::Has(); }
void cEditorInputHandler::DestroyInstance() { Singleton<cEditorInputHandler>::Destroy(); }

int32_t cEditorInputHandler::FindShortcut(int32_t kind, int32_t value, int32_t line) const {
  for (int32_t slot = 0; slot < kShortcutSlots; ++slot) {
    const EditorShortcut& at = m_shortcuts[slot];
    if (at.kind == kind && at.value == value && at.line == line) return slot;
  }
  return -1;
}

// Not built yet: the editor handler's own step after a camera move.
void cEditorInputHandler::OnAfterMove() {}
// Not built yet: the editor's tools; only the base's frame step runs.
void cEditorInputHandler::Update() { UpdateFrame(); }
