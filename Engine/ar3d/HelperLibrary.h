// The start-up choice of the processor build of the vector and skinning helper library. Here
// the library is built into the program and has one build, so the choice is made without
// touching any file: that build is chosen when the processor runs it, and the program goes on;
// otherwise the player is told and the program ends.
#pragma once

// Non-zero when the processor runs the instructions the built-in helper library was compiled
// for.
int vertexf_check_cpu();

// 0: go on; 1: the program must end.
int choose_helper_library();
// The game's name for choose_helper_library.
inline int SelectCpuModule() { return choose_helper_library(); }

// The check of the built-in candidate; tests put their own in place (null restores it).
typedef int (*HelperCheckFunction)();
void helper_library_set_check(HelperCheckFunction check);
