#include "Game/Armies/PathFinder.h"

// Not built yet: the path finder; there is no debug display.
void PathFinder::DrawDebug() {}
// Not built yet: the path finder; no request is ever made.
void PathFinder::ProcessRequests(int) {}
// Not built yet: the path finder; it has no tables to drop.
void PathFinder::DestroyInstance() {}
// Not built yet: the path finder; no tables are read or built for the map.
void PathFinder::LoadOrBuild(const char*) {}
