#include "Engine/ar3d/FrameworkHooks.h"

// Constant-initialised, so the framework's static application object may fill it before the
// program's entry whatever the order of static construction.
FrameworkHooks framework_hooks;

int framework_resolution() { return framework_hooks.resolution ? framework_hooks.resolution() : -1; }
