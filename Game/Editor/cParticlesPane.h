// The editor pane that chooses the particle effects to place.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cParticlesPane : public cEditorPane<cParticlesPane> {
public:
  cParticlesPane();
};
