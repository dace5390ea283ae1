// The editor pane of an army's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cCharacterEditorPane : public cEditorPane<cCharacterEditorPane> {
public:
  cCharacterEditorPane();
  // The army whose settings the pane shows.
  void Edit(InstanceId army) { m_army = army; }
  InstanceId m_army = kNoInstance;
};
