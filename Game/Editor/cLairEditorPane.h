// The editor pane of a lair's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cLairEditorPane : public cEditorPane<cLairEditorPane> {
public:
  cLairEditorPane();
  // The building whose settings the pane shows.
  void Edit(InstanceId building) { m_building = building; }
  InstanceId m_building = kNoInstance;
};
