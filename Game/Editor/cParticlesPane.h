// The editor pane that chooses the particle effects to place: the particle scripts that run
// until stopped, and the particle tool's operation.
#pragma once

#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Input/cEditorInputHandler.h"

class cParticlesPane : public cRefreshedPane<cParticlesPane> {
public:
  cParticlesPane();
  // Fills the list again, chooses its first line and the particle tool.
  virtual void Refresh();
  void RecordShortcut(EditorShortcut* out);
  void ApplyShortcut(const EditorShortcut& record);
  // The script id of each line, in line order.
  std::vector<int16_t> m_scripts;
};
