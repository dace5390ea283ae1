// The editor pane of a city's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cCityEditorPane : public cEditorPane<cCityEditorPane> {
public:
  cCityEditorPane();
  // The building whose settings the pane shows.
  void Edit(InstanceId building) { m_building = building; }
  InstanceId m_building = kNoInstance;
};
