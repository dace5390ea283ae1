#include "Game/Editor/cEditorPanel.h"

// Not built yet: the editor's tool panel.
void cEditorPanel::Open() {}
// Not built yet: the editor's tool panel.
void cEditorPanel::Close() {}
// Not built yet: the editor's tool panel.
void cEditorPanel::SetRadioButton(const char*, int32_t) {}
// Not built yet: the editor's tool panel.
void cEditorPanel::SelectPane(int) {}
