// The files of one folder that end in one extension, as the game's loaders walk them: each as
// the folder, "\" and the file name. The platform's search lists names in one fixed order
// (case-insensitive by name), so every machine loads them, and numbers what it loads, alike.
#pragma once

#include <string>
#include <vector>

// Appends every file (not folder) matching folder + "\*" + extension; a missing folder adds
// nothing.
void ListFilesWithExtension(std::vector<std::string>* out, const char* folder, const char* extension);
