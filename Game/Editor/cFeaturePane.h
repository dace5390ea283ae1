// The editor pane that chooses the features to place.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cFeaturePane : public cEditorPane<cFeaturePane> {
public:
  cFeaturePane();
};
