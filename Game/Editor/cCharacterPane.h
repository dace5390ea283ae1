// The editor pane that chooses the armies to place.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cCharacterPane : public cEditorPane<cCharacterPane> {
public:
  cCharacterPane();
};
