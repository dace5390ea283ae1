/*
 * Maps texture names to files on disk through named roots, each with its own folders and a table
 * of files sorted by base name. After init, callers register extensions, roots and folders, and
 * build scans the folders into the tables. A lookup picks the root from the name's folder part,
 * tries the sorted table, then searches on-demand folders on disk. Extensions are kept as bits in
 * a file row, so one row covers several files that differ only in extension, and registration
 * order decides which is used. The tables are static and shared by every call.
 */
#include "Engine/ar3d/TextureDirectory.h"

#include "Engine/ilib/Mem.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32File.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kTexDirSource = "Engine\\ar3d\\TEXDIR";
constexpr int kGrowth = 4;

// Holds the path that lookup returns; the next successful lookup overwrites it, so a caller that
// keeps the path must copy it.
char g_lookup_path[TEXDIR_PATH_MAX + 1];

template <class T>
void grow(T** table, int32_t* capacity, int32_t needed) {
  // Capacity only rises. Growing may move the table, so pointers to its rows must not be kept
  // across a call.
  if (needed <= *capacity) return;
  *table = static_cast<T*>(Mem::resize(*table, sizeof(T) * static_cast<size_t>(needed), kTexDirSource, __LINE__));
  *capacity = needed;
}

template <class T>
void release(T** table, int32_t* count, int32_t* capacity) {
  if (*table) Mem::del(*table, kTexDirSource, __LINE__);
  *table = nullptr;
  *count = *capacity = 0;
}

void bounded_copy(char* out, const char* text, size_t capacity) {
  std::snprintf(out, capacity, "%s", text ? text : "");
}

// The key is a bare name, not a row. Case is ignored, and insertion uses the same order as
// searching, which keeps the table searchable.
int compare_file_row(const void* key, const void* row) {
  return _stricmp(static_cast<const char*>(key), static_cast<const TextureDirectory::FileRow*>(row)->base_name);
}

// "folder\name"; false when it does not fit in a folder row, so that a deeper folder is left
// out rather than indexed under a cut path.
bool join_path(char* out, const char* folder, const char* name) {
  const size_t a = std::strlen(folder), b = std::strlen(name);
  // The 1 is for the backslash; the terminator is extra, so out needs TEXDIR_PATH_MAX + 1 bytes.
  if (a + 1 + b > static_cast<size_t>(TEXDIR_PATH_MAX)) return false;
  std::memcpy(out, folder, a);
  out[a] = '\\';
  std::memcpy(out + a + 1, name, b + 1);
  return true;
}

bool is_dot_entry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// The bit of a listed file whose extension is registered and whose base name fits, else 0.
uint16_t indexable_bit(const char* file_name, char* base_out) {
  char base[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(file_name, nullptr, nullptr, base, ext);
  // A name too long for a row is left out, since cutting it could make it match another file.
  if (std::strlen(base) > static_cast<size_t>(TEXDIR_NAME_MAX) || !ext[0]) return 0;
  // _splitpath keeps the leading dot, so an extension must be registered with its dot to match
  // here.
  _strupr(ext);
  for (int32_t i = 0; i < TextureDirectory::extension_count; ++i) {
    if (std::strcmp(ext, TextureDirectory::extensions[i].upper) != 0) continue;
    if (base_out) bounded_copy(base_out, base, TEXDIR_NAME_MAX + 1);
    return TextureDirectory::extensions[i].bit;
  }
  return 0;
}

// The first registered extension, in registration order, among the bits.
const TextureDirectory::Extension* first_extension(uint16_t bits) {
  // With .tga registered first and .dds second their bits are 1 and 2, so a row holding 3 resolves
  // to .tga.
  for (int32_t i = 0; i < TextureDirectory::extension_count; ++i)
    if (TextureDirectory::extensions[i].bit & bits) return &TextureDirectory::extensions[i];
  return nullptr;
}

void strip_trailing_backslash(char* path) {
  const size_t n = std::strlen(path);
  // A path of one character is kept, so a lone backslash still means the root of the drive.
  if (n > 1 && (path[n - 1] == '\\' || path[n - 1] == '/')) path[n - 1] = 0;
}

}  // namespace

int32_t TextureDirectory::initialised = 0;
int32_t TextureDirectory::root_count = 0;
int32_t TextureDirectory::root_capacity = 0;
TextureDirectory::Root* TextureDirectory::roots = nullptr;
int32_t TextureDirectory::extension_count = 0;
int32_t TextureDirectory::extension_capacity = 0;
TextureDirectory::Extension* TextureDirectory::extensions = nullptr;

void TextureDirectory::init() {
  // Drops the tables of an earlier init; on the first call it returns at once.
  clear();
  initialised = 1;
  // The root with the empty name serves textures whose name has no folder part.
  add_root("");
}

void TextureDirectory::clear() {
  if (!initialised) return;
  release(&extensions, &extension_count, &extension_capacity);
  // The file and folder tables hang off the root rows, so they are freed before the roots
  // themselves.
  for (int32_t i = 0; i < root_count; ++i) {
    release(&roots[i].files, &roots[i].file_count, &roots[i].file_capacity);
    release(&roots[i].folders, &roots[i].folder_count, &roots[i].folder_capacity);
  }
  release(&roots, &root_count, &root_capacity);
  initialised = 0;
}

// Registration and indexing need init first: tables made before it would outlive clear.
void TextureDirectory::add_extension(const char* extension) {
  if (!initialised || !extension) return;
  char upper[TEXDIR_EXTENSION_MAX + 1];
  bounded_copy(upper, extension, sizeof upper);
  _strupr(upper);
  // Comparing the upper-case forms makes .tga and .TGA one extension; the spelling registered
  // first is the one put into paths.
  for (int32_t i = 0; i < extension_count; ++i)
    if (std::strcmp(extensions[i].upper, upper) == 0) return;
  if (extension_count >= extension_capacity) grow(&extensions, &extension_capacity, extension_capacity + kGrowth);
  Extension& row = extensions[extension_count];
  bounded_copy(row.name, extension, sizeof row.name);
  std::memcpy(row.upper, upper, sizeof row.upper);
  // The bits run 1, 2, 4 and so on. An extension past TEXDIR_EXTENSION_BITS gets 0, which
  // indexable_bit's callers read as not indexable.
  row.bit = extension_count < TEXDIR_EXTENSION_BITS ? static_cast<uint16_t>(1u << extension_count) : 0;
  ++extension_count;
}

void TextureDirectory::add_root(const char* root_name) {
  if (!initialised || find_root(root_name) >= 0) return;
  if (root_count >= root_capacity) grow(&roots, &root_capacity, root_capacity + kGrowth);
  Root& row = roots[root_count];
  std::memset(&row, 0, sizeof row);
  row.index = root_count;
  bounded_copy(row.name, root_name, sizeof row.name);
  ++root_count;
}

// Ignores case and treats null as the empty name. The result is an index, which stays good when
// the root table moves.
int32_t TextureDirectory::find_root(const char* root_name) {
  if (!root_name) root_name = "";
  for (int32_t i = 0; i < root_count; ++i)
    if (_stricmp(roots[i].name, root_name) == 0) return i;
  return -1;
}

// Only records the folder and returns its index, or -1 when the root has not been added; its files
// are not read until build. An on-demand folder is never indexed and is left to lookup.
int32_t TextureDirectory::add_folder(const char* path, bool recursive, const char* root_name, bool on_demand) {
  const int32_t r = find_root(root_name);
  if (r < 0) return -1;
  Root& root = roots[r];
  if (root.folder_count >= root.folder_capacity)
    grow(&root.folders, &root.folder_capacity, root.folder_capacity + kGrowth);
  Folder& row = root.folders[root.folder_count];
  std::memset(&row, 0, sizeof row);
  bounded_copy(row.path, path, sizeof row.path);
  strip_trailing_backslash(row.path);
  row.recursive = recursive ? 1 : 0;
  row.on_demand = on_demand ? 1 : 0;
  return root.folder_count++;
}

void TextureDirectory::build() {
  if (!initialised) return;
  for (int32_t r = 0; r < root_count; ++r) {
    // Both states go back to 0, not scanned, so that scan_folder does its work again.
    for (int32_t f = 0; f < roots[r].folder_count; ++f)
      roots[r].folders[f].files_state = roots[r].folders[f].subfolders_state = 0;
    roots[r].file_count = 0;
    // Folders that a scan appends are reached too, and are found already indexed.
    for (int32_t f = 0; f < roots[r].folder_count; ++f) scan_folder(r, f);
  }
}

// Lists the folder once to count, again to index its files, and a third time to enter sub-folders.
// Each state goes from 0 to 2 when its part is done, with 1 in between if there was something to
// process. A folder's own files are indexed before its sub-folders, so they win when names clash.
void TextureDirectory::scan_folder(int32_t r, int32_t f) {
  // Rows are reached by index throughout: appending a sub-folder may move the folder table.
  {
    const Folder& folder = roots[r].folders[f];
    if (folder.files_state != 0 && (!folder.recursive || folder.subfolders_state != 0)) return;
    if (folder.on_demand) return;
  }
  char pattern[_MAX_PATH];
  _makepath(pattern, nullptr, roots[r].folders[f].path, "*", nullptr);
  _finddata_t entry;
  // The counts let the file table grow once for the whole folder, and let a pass with nothing to
  // do be skipped.
  int32_t files = 0, subfolders = 0;
  intptr_t search = _findfirst(pattern, &entry);
  if (search != -1) {
    do {
      if (entry.attrib & _A_SUBDIR) {
        if (roots[r].folders[f].recursive && !is_dot_entry(entry.name)) ++subfolders;
      } else if (indexable_bit(entry.name, nullptr)) {
        ++files;
      }
    } while (_findnext(search, &entry) == 0);
    _findclose(search);
  }

  if (roots[r].folders[f].files_state == 0) {
    if (files > 0) {
      roots[r].folders[f].files_state = 1;
      Root& root = roots[r];
      if (root.file_capacity - root.file_count < files)
        grow(&root.files, &root.file_capacity, root.file_count + files + kGrowth);
      search = _findfirst(pattern, &entry);
      if (search != -1) {
        do {
          char base[TEXDIR_NAME_MAX + 1];
          // base is filled only when the bit is nonzero, so it must not be read before the check
          // below.
          const uint16_t bit = (entry.attrib & _A_SUBDIR) ? 0 : indexable_bit(entry.name, base);
          if (!bit) continue;
          int position = 0;
          // The result is the row's index plus one, with 0 for no match; position then tells where
          // the new row belongs.
          const int found =
              Util::binary_search(base, root.files, root.file_count, sizeof(FileRow), &compare_file_row, &position);
          // A brick.tga and a brick.dds in one folder share a row with both bits set. A brick file
          // from another folder is ignored, because a row can name only one folder.
          if (found) {
            // The folder indexed first keeps the name.
            if (root.files[found - 1].folder == f) root.files[found - 1].extension_bits |= bit;
            continue;
          }
          // The listing may have grown since it was counted.
          if (root.file_count >= root.file_capacity)
            grow(&root.files, &root.file_capacity, root.file_capacity + kGrowth);
          FileRow row;
          std::memset(&row, 0, sizeof row);
          bounded_copy(row.base_name, base, sizeof row.base_name);
          row.extension_bits = bit;
          row.folder = f;
          // Inserting at the position found keeps the table sorted, which the next binary search
          // in this loop depends on.
          Util::insert_row(root.files, root.file_count, sizeof(FileRow), position, &row);
          ++root.file_count;
        } while (_findnext(search, &entry) == 0);
        _findclose(search);
      }
    }
    roots[r].folders[f].files_state = 2;
  }

  if (roots[r].folders[f].recursive && roots[r].folders[f].subfolders_state == 0) {
    if (subfolders > 0) {
      roots[r].folders[f].subfolders_state = 1;
      search = _findfirst(pattern, &entry);
      if (search != -1) {
        do {
          if (!(entry.attrib & _A_SUBDIR) || is_dot_entry(entry.name)) continue;
          char path[TEXDIR_PATH_MAX + 1];
          if (!join_path(path, roots[r].folders[f].path, entry.name)) continue;
          // The sub-folder joins the same root and inherits the flags. It is scanned at once, so
          // the walk goes depth first.
          const int32_t sub =
              add_folder(path, roots[r].folders[f].recursive != 0, roots[r].name, roots[r].folders[f].on_demand != 0);
          if (sub >= 0) scan_folder(r, sub);
        } while (_findnext(search, &entry) == 0);
        _findclose(search);
      }
    }
    roots[r].folders[f].subfolders_state = 2;
  }
}

const char* TextureDirectory::lookup(const char* texture_name) {
  if (!initialised || !texture_name) return nullptr;
  char folder_part[_MAX_DIR], base[_MAX_FNAME];
  // The drive and extension are dropped: walls\brick.bmp looks for brick in the root walls and may
  // return a .tga.
  _splitpath(texture_name, nullptr, folder_part, base, nullptr);
  strip_trailing_backslash(folder_part);
  const int32_t r = find_root(folder_part);
  if (r < 0) return nullptr;
  const Root& root = roots[r];
  // Longer names were never indexed, so they go straight to the on-demand folders.
  if (std::strlen(base) <= static_cast<size_t>(TEXDIR_NAME_MAX)) {
    const int found =
        Util::binary_search(base, root.files, root.file_count, sizeof(FileRow), &compare_file_row, nullptr);
    if (found) {
      const FileRow& row = root.files[found - 1];
      const Extension* ext = first_extension(row.extension_bits);
      if (ext && row.folder >= 0 && row.folder < root.folder_count) {
        _makepath(g_lookup_path, nullptr, root.folders[row.folder].path, row.base_name, ext->name);
        return g_lookup_path;
      }
    }
  }
  // Reached only when the index has no usable row. The on-demand folders are read from disk on
  // each such call, in the order they were added, and the first match wins.
  for (int32_t f = 0; f < roots[r].folder_count; ++f) {
    if (!roots[r].folders[f].on_demand) continue;
    char folder[TEXDIR_PATH_MAX + 1];
    bounded_copy(folder, roots[r].folders[f].path, sizeof folder);
    if (search_folder(base, folder, roots[r].folders[f].recursive != 0, g_lookup_path)) return g_lookup_path;
  }
  return nullptr;
}

// Looks in the folder itself before its sub-folders and writes out only on success. texture_name
// is a base name without extension.
bool TextureDirectory::search_folder(const char* texture_name, const char* folder, bool recursive, char* out) {
  char pattern[_MAX_PATH];
  _makepath(pattern, nullptr, folder, texture_name, ".*");
  _finddata_t entry;
  uint16_t bits = 0;
  intptr_t search = _findfirst(pattern, &entry);
  if (search != -1) {
    do {
      // Collects the bits of all matching files first, so the choice follows registration order
      // and not the order of the listing.
      if (!(entry.attrib & _A_SUBDIR)) bits |= indexable_bit(entry.name, nullptr);
    } while (_findnext(search, &entry) == 0);
    _findclose(search);
  }
  if (const Extension* ext = first_extension(bits)) {
    _makepath(out, nullptr, folder, texture_name, ext->name);
    return true;
  }
  if (!recursive) return false;
  _makepath(pattern, nullptr, folder, "*", nullptr);
  search = _findfirst(pattern, &entry);
  if (search == -1) return false;
  bool found = false;
  do {
    // In a do loop, continue jumps to the condition, so the next entry is still fetched.
    if (!(entry.attrib & _A_SUBDIR) || is_dot_entry(entry.name)) continue;
    char path[TEXDIR_PATH_MAX + 1];
    if (!join_path(path, folder, entry.name)) continue;
    found = search_folder(texture_name, path, true, out);
  } while (!found && _findnext(search, &entry) == 0);
  // Reached both after a match and at the end of the listing, so the search handle is closed
  // either way.
  _findclose(search);
  return found;
}
