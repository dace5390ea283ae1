// Which backend Direct3DCreate9 starts: "gl" (the default: OpenGL when a display exists,
// else the null device) or "null" (keeps state and contents in memory, draws nothing;
// tests that want no drawing choose it).
#pragma once

// Chooses the backend by name; false (and no change) for a name that is not built in.
bool d3d9_set_backend(const char* name);
const char* d3d9_get_backend();
