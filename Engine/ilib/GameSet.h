// The game sets: resx libraries "RESOURCE\*.SET" whose items are dBase table images. The list
// holds each set's short name and description from its "HEADER" item; one set is open at a
// time and hands its items out as tables.
#pragma once

#include "Engine/ilib/Db.h"
#include "Engine/ilib/ResX.h"

#include <cstdint>

struct SetEntry {
  char name[9];
  char description[61];
  // The library the entry was listed from, folder included: the header's name is only a
  // label and never names a file.
  char file[FILE_NAME_MAX + 1];
};

class GameSet {
public:
  unsigned char initialised = 0;
  int16_t current_set = 0;  // 1-based, of the set last opened
  int16_t set_count = 0;
  SetEntry* sets = nullptr;
  ResX library;
  Db set_table;
  unsigned char set_open = 0;

  GameSet() = default;
  ~GameSet();
  GameSet(const GameSet&) = delete;
  GameSet& operator=(const GameSet&) = delete;

  void init();
  void deinit();
  // Lists the sets in file name order, ignoring case. A file that is not a readable set (damaged
  // library, no "HEADER" item, no header record) is left out.
  void list_sets();
  // Opens set `index` (1-based), the file it was listed from, for on-demand reading; 0 when out
  // of range, gone since it was listed or not readable.
  int open_set(int index);
  void close_set();
  // The table attached to the item of the open set. A missing item is fatal ("Error Loading
  // %s"), except "RELEASE", whose absence gives null; null too when no set is open.
  Db* load(const char* item);
  Db* table() { return &set_table; }
  // 1-based index of the first set of exactly that name, 0 when none.
  int find_set(const char* set_name) const;

private:
  bool read_header(const char* library_name, SetEntry* entry);
};

// The program's one list of game sets.
extern GameSet game_set;

extern const char GAMESET_TAG[];
