// The editor pane that chooses the buildings to place.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cBuildingPane : public cEditorPane<cBuildingPane> {
public:
  cBuildingPane();
};
