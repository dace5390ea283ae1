// Game sets: a resx library "RESOURCE\DEMO.SET" whose items are dBase table images, listed by its
// "HEADER" item, opened and every item loaded as a table.
#include "FuzzSupport.h"

#include "Engine/ilib/GameSet.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  fuzz::clear_folder();
  if (!fuzz::write_file("RESOURCE/DEMO.SET", data, size)) return 0;
  GameSet sets;
  sets.init();
  if (sets.set_count < 0 || sets.set_count > 1) std::abort();
  for (int i = 1; i <= sets.set_count; ++i) {
    (void)sets.find_set(sets.sets[i - 1].name);
    if (!sets.open_set(i)) continue;
    int items = sets.library.count;
    for (int n = 1; n <= items && n <= 32; ++n) {
      const char* name = sets.library.entry_name(n);
      Db* table = name ? sets.load(name) : nullptr;
      if (!table) continue;
      for (int r = 1; r <= 16; ++r) {
        if (!table->get_record(r)) break;
      }
      (void)table->field_position("NAME");
    }
    (void)sets.load("RELEASE");
    sets.close_set();
  }
  sets.deinit();
  return 0;
}
