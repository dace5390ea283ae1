// The scripts that register a level's spells and effects.
#pragma once

// Runs every "*.lua" file of the folder in the order the listing gives; after each file, its
// registering function, when the file defined one, once, and then clears it, so that no file
// registers what another file defined.
void RunRegistrationScripts(const char* folder, const char* function);
