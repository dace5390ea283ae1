// The editor pane of an army's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cCharacterEditorPane : public cObjectEditorPane<cCharacterEditorPane> {
public:
  cCharacterEditorPane();
};
