// The editor pane of a site's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cSiteEditorPane : public cEditorPane<cSiteEditorPane> {
public:
  cSiteEditorPane();
  // The building whose settings the pane shows.
  void Edit(InstanceId building) { m_building = building; }
  InstanceId m_building = kNoInstance;
};
