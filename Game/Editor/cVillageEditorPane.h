// The editor pane of a village's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cVillageEditorPane : public cObjectEditorPane<cVillageEditorPane> {
public:
  cVillageEditorPane();
};
