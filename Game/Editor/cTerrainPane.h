// The editor pane of the terrain tools: the brush, its size and magnitude, the terrain painted
// and the automatic terrain scheme of the height brushes.
#pragma once

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cTerrainPane : public cEditorPane<cTerrainPane> {
public:
  cTerrainPane();
  // True while a terrain scheme is chosen: the height brushes then paint by height and slope.
  bool m_autoTexturing = false;
};
