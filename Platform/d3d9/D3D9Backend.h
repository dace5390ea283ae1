// Which backend Direct3DCreate9 starts. "null" (keeps state and contents in memory, draws
// nothing) is the one there is until the OpenGL backend joins it, and the default.
#pragma once

// Chooses the backend by name; false (and no change) for a name that is not built in.
bool d3d9_set_backend(const char* name);
const char* d3d9_get_backend();
