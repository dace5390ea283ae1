// The base-name index of the texture folders: at start-up every file whose extension is
// registered is filed under its base name, so that turning a texture name into a path is a
// binary search in memory rather than a search of the disk. Folders marked on demand are not
// indexed; they are searched on disk when a lookup misses.
#pragma once

#include <cstdint>

constexpr int TEXDIR_NAME_MAX = 32;
constexpr int TEXDIR_PATH_MAX = 260;
constexpr int TEXDIR_EXTENSION_MAX = 5;
constexpr int TEXDIR_EXTENSION_BITS = 16;

struct TextureDirectory {
  struct Extension {
    char name[TEXDIR_EXTENSION_MAX + 1];
    char upper[TEXDIR_EXTENSION_MAX + 1];
    uint16_t bit;  // 0 from the 17th row on: never recognised
  };
  struct FileRow {
    char base_name[TEXDIR_NAME_MAX + 1];
    uint16_t extension_bits;
    int32_t folder;
  };
  struct Folder {
    char path[TEXDIR_PATH_MAX + 1];
    uint8_t recursive;
    uint8_t files_state;       // 0 not indexed, 1 indexing, 2 indexed
    uint8_t subfolders_state;  // likewise
    uint8_t on_demand;
  };
  struct Root {
    int32_t index;
    char name[TEXDIR_NAME_MAX + 1];
    int32_t file_count, file_capacity;
    FileRow* files;
    int32_t folder_count, folder_capacity;
    Folder* folders;
  };

  static int32_t initialised;
  static int32_t root_count, root_capacity;
  static Root* roots;
  static int32_t extension_count, extension_capacity;
  static Extension* extensions;

  static void init();
  static void clear();
  static void add_extension(const char* extension);
  static void add_root(const char* root_name);
  // The new folder's index in its root, or -1 when the root is not registered.
  static int32_t add_folder(const char* path, bool recursive, const char* root_name, bool on_demand);
  static void build();
  // The file's path in a buffer that the next lookup overwrites, or null.
  static const char* lookup(const char* texture_name);
  static int32_t find_root(const char* root_name);

private:
  static void scan_folder(int32_t root, int32_t folder);
  static bool search_folder(const char* texture_name, const char* folder, bool recursive, char* out);
};
