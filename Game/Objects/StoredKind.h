// Whether the block being read or written belongs to a saved game: a saved game carries the
// live state (construction, heading, parent, stock, queue) that a scenario leaves out. The level
// loader and the saved-game writer set the load kind around each file they handle.
#pragma once

bool SavedGameStream();
