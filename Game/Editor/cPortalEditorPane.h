// The editor pane of a portal's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cPortalEditorPane : public cEditorPane<cPortalEditorPane> {
public:
  cPortalEditorPane();
  // The building whose settings the pane shows.
  void Edit(InstanceId building) { m_building = building; }
  InstanceId m_building = kNoInstance;
};
