// The editor pane of a lair's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cLairEditorPane : public cObjectEditorPane<cLairEditorPane> {
public:
  cLairEditorPane();
};
