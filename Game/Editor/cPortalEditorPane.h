// The editor pane of a portal's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cPortalEditorPane : public cObjectEditorPane<cPortalEditorPane> {
public:
  cPortalEditorPane();
};
