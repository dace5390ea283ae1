// The editor pane of a village's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cVillageEditorPane : public cEditorPane<cVillageEditorPane> {
public:
  cVillageEditorPane();
  // The building whose settings the pane shows.
  void Edit(InstanceId building) { m_building = building; }
  InstanceId m_building = kNoInstance;
};
