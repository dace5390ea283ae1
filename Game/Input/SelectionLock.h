// The selection manager's lock, which scripts set while the player may not change the selection.
#pragma once

// True while the player may change the selection.
bool SelectionChangesAllowed();
