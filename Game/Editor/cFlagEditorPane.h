// The editor pane of a zone flag's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cFlagEditorPane : public cEditorPane<cFlagEditorPane> {
public:
  cFlagEditorPane();
  // The flag whose settings the pane shows.
  void Edit(int32_t flag) { m_flag = flag; }
  int32_t m_flag = -1;
};
