// The editor pane of a city's settings.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cCityEditorPane : public cObjectEditorPane<cCityEditorPane> {
public:
  cCityEditorPane();
};
