// The editor pane of a zone flag's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cFlagEditorPane : public cObjectEditorPane<cFlagEditorPane, int32_t> {
public:
  cFlagEditorPane();
};
