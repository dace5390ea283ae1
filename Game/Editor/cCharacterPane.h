// The editor pane that chooses the armies to place: the army type, the side that will own
// them, and whether the army tool adds, deletes or edits.
#pragma once

#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Input/cEditorInputHandler.h"

class cCharacterPane : public cEditorPane<cCharacterPane> {
public:
  cCharacterPane();
  // Lists the army types and the scenario's sides, chooses the first type and the add tool.
  virtual void Refresh();
  // Also closes the army's editor pane.
  int16_t Close() override;
  void RecordShortcut(EditorShortcut* out);
  void ApplyShortcut(const EditorShortcut& record);
  // The type id of each line of "list_characters", in line order.
  std::vector<int16_t> m_lineTypes;
  // The army side (0 neutral, n side n - 1) of each line of "list_side", in line order.
  std::vector<int16_t> m_sideLines;
};
