// The editor pane of a site's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cSiteEditorPane : public cObjectEditorPane<cSiteEditorPane> {
public:
  cSiteEditorPane();
};
