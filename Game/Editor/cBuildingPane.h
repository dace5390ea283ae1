// The editor pane that chooses the buildings to place: the kind (lairs, cities, villages,
// demonstones, mercenary camps, strategic points), the type of that kind, and whether the
// building tool adds, edits or deletes.
#pragma once

#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Input/cEditorInputHandler.h"

class cBuildingPane : public cEditorPane<cBuildingPane> {
public:
  cBuildingPane();
  // Lists the types of the kind whose radio is set, chooses the first, and the add tool.
  virtual void Refresh();
  // Also closes the panes of the building being edited.
  int16_t Close() override;
  // The kind's category and the chosen line into the record.
  void RecordShortcut(EditorShortcut* out);
  // Lists the recorded category again and chooses the recorded line.
  void ApplyShortcut(const EditorShortcut& record);
  // The type id of each line of "list_buildings", in line order.
  std::vector<int16_t> m_lineTypes;
};
