/*
 * Finds the set libraries in the resource folder and gives access to the tables inside one of
 * them. init() lists the .SET files and keeps those whose HEADER table yields a record; open_set()
 * then opens one by its 1-based number, and load() attaches an item from it. Listing and loading
 * share the single library and set_table members, so list_sets() closes the open set, which has to
 * be opened again afterwards.
 */
#include "Engine/ilib/GameSet.h"

#include "Engine/ilib/DynArray.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/Util.h"

#include <cstdio>
#include <cstring>

const char GAMESET_TAG[] = "Engine\\ilib\\gameset";

GameSet game_set;

namespace {

constexpr char kFolder[] = "RESOURCE\\";
constexpr int kNameBytes = 8;
constexpr int kDescriptionBytes = 60;

}  // namespace

GameSet::~GameSet() { deinit(); }

void GameSet::init() {
  set_open = 0;
  list_sets();
  initialised = 1;
}

void GameSet::deinit() {
  if (!initialised) return;
  close_set();
  if (sets) Mem::del(sets, GAMESET_TAG, __LINE__);
  sets = nullptr;
  set_count = 0;
  initialised = 0;
}

// Name and description from record 1 of the set's header table; blanks stand in for bytes the
// record lacks.
bool GameSet::read_header(const char* library_name, SetEntry* entry) {
  if (!library.init(library_name, 0, 0)) return false;
  const unsigned char* image = library.read("HEADER");
  bool ok = image && set_table.attach(image, library.size("HEADER"), 0);
  const unsigned char* record = ok ? set_table.get_record(1) : nullptr;
  if (record) {
    char fields[kNameBytes + kDescriptionBytes];
    std::memset(fields, ' ', sizeof fields);
    // A record of 40 bytes fills the name and 32 description bytes and leaves 28 blanks; one
    // longer than 68 is cut.
    int take = set_table.data_length();
    if (take > static_cast<int>(sizeof fields)) take = sizeof fields;
    std::memcpy(fields, record, static_cast<size_t>(take));
    Util::copy_field(entry->name, fields, kNameBytes);
    Util::copy_field(entry->description, fields + kNameBytes, kDescriptionBytes);
  }
  // The table must not outlive the library's buffer it reads from.
  set_table.close();
  return record != nullptr;
}

void GameSet::list_sets() {
  close_set();
  if (sets) Mem::del(sets, GAMESET_TAG, __LINE__);
  sets = nullptr;
  set_count = 0;

  DynArray files(sizeof(FileListEntry), 20, 0);
  files.init_file_list();
  char pattern[32];
  std::snprintf(pattern, sizeof pattern, "%s*.SET", kFolder);
  int found = files.list_files(pattern, 1);
  // current_set holds a set number as int16_t, so no more than 32767 sets are listed.
  if (found > INT16_MAX) found = INT16_MAX;
  sets =
      static_cast<SetEntry*>(Mem::alloc_zeroed(sizeof(SetEntry) * static_cast<size_t>(found), GAMESET_TAG, __LINE__));
  for (int i = 1; i <= found; ++i) {
    const auto* file = static_cast<const FileListEntry*>(files.element(i));
    char library_name[FILE_NAME_MAX + 2];
    int length = std::snprintf(library_name, sizeof library_name, "%s%s", kFolder, file->name);
    // snprintf returns the length the full name would need, so this also catches a name that was
    // cut to fit.
    if (length > FILE_NAME_MAX) continue;
    SetEntry entry;
    std::memset(&entry, 0, sizeof entry);
    if (!read_header(library_name, &entry)) continue;
    std::memcpy(entry.file, library_name, static_cast<size_t>(length) + 1);
    // Skipped files leave no gap: if the second of three fails, the third is stored in sets[1] and
    // becomes set 2.
    sets[set_count++] = entry;
  }
}

int GameSet::open_set(int index) {
  if (index < 1 || index > set_count) return 0;
  close_set();
  current_set = static_cast<int16_t>(index);
  // A set removed since the listing is refused here: opening a missing file would end the program.
  const char* library_name = sets[index - 1].file;
  if (!Util::file_exists(library_name) || !library.init(library_name, 0, 0)) return 0;
  set_open = 1;
  return 1;
}

void GameSet::close_set() {
  set_table.close();
  library.deinit();
  set_open = 0;
}

Db* GameSet::load(const char* item) {
  if (!set_open || !item) return nullptr;
  const unsigned char* image = library.read(item);
  if (!image || !set_table.attach(image, library.size(item), 0)) {
    set_table.close();
    // A library without RELEASE is accepted quietly; a RELEASE item that is present but cannot be
    // attached is still reported.
    if (image || std::strcmp(item, "RELEASE") != 0) ErrorHandler::fatal("Error Loading %s", item);
    return nullptr;
  }
  // The caller gets the shared table, not one of its own, so the next load() or close_set()
  // changes what it points to.
  return &set_table;
}

// The result can go straight to open_set(), which refuses 0. Among equal names the first listed
// wins.
int GameSet::find_set(const char* set_name) const {
  if (!set_name) return 0;
  for (int i = 0; i < set_count; ++i)
    if (std::strcmp(sets[i].name, set_name) == 0) return i + 1;
  return 0;
}
