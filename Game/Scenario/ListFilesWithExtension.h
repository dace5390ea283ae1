// The files of one folder that end in one extension, as the game's loaders walk them: each as
// the folder, "\" and the file name, with its size. They are sorted by name (case-insensitive,
// then byte by byte), so every machine loads them, and numbers what it loads, alike whatever
// order its file system keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ListedFile {
  std::string path;
  uint32_t size;
};

// Appends every file (not folder) matching folder + "\*" + extension; a missing folder adds
// nothing.
void ListFilesWithExtension(std::vector<ListedFile>* out, const char* folder, const char* extension);
// The same, the paths alone.
void ListFilesWithExtension(std::vector<std::string>* out, const char* folder, const char* extension);
