// The live things of a level that stand on the map's cells: the objects, features, zone flags,
// the terrain's particle emitters and the missiles in flight. They leave before the map does,
// so that none is left pointing at cells that are gone; the map itself names none of them.
#pragma once

void DestroyLevelObjects();
