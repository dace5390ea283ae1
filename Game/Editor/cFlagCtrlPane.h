// The editor pane of the zone flags: the flag operation and the list of the map's flags.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cFlagCtrlPane : public cEditorPane<cFlagCtrlPane> {
public:
  cFlagCtrlPane();
  // Fills the flag list again from the map's flags.
  void RefreshFlagList();
  // 0 add, 1 delete, 2 edit.
  int32_t m_operation = 0;
};
