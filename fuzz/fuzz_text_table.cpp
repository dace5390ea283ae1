// The basic text table: the record count, the headings and the "id|key|number|text" lines, and
// every date and time accessor formatting the table's own texts with the numbers it passes.
#include "FuzzSupport.h"

#include "Engine/ilib/TextTable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("T_BASIC.TXR", data, size, &path)) return 0;
  TextTable table;
  if (!table.load(path.c_str())) return 0;
  for (int i = 0; i < table.count; ++i) {
    const TextRecord& record = table.records[i];
    if (std::memchr(record.key, 0, sizeof record.key) == nullptr) std::abort();
    if (std::memchr(record.text, 0, sizeof record.text) == nullptr) std::abort();
  }
  // Lookups with the arguments a caller might pass: a record wanting others is refused.
  for (int i = 0; i < table.count; ++i) {
    (void)table.get(table.records[i].key, table.records[i].number, "");
    (void)table.get(table.records[i].key, table.records[i].number, "dsf", 7, "text", 2.5);
    (void)table.get_by_id(table.records[i].id, "d", 3);
  }
  for (int variant = 0; variant < 2; ++variant) {
    (void)table.date_format(variant, 12, 7, 1999);
    (void)table.date_word(variant != 0, 3);
    (void)table.weekday_name(variant + 2, variant != 0);
    for (int units = 0; units < 2; ++units) {
      (void)table.time_span_text(1, 2, 3, units != 0, variant != 0);
      (void)table.date_span_text(4, 5, 6, units != 0, variant != 0);
      (void)table.minute_span_text(30.0, 600.5, units != 0, variant != 0);
      (void)table.day_span_text(10, 400, units != 0, variant != 0);
    }
  }
  (void)table.am_text();
  (void)table.pm_text();
  (void)table.year_text();
  for (int n = 1; n <= 6; ++n) {
    (void)table.name_text(n);
    (void)table.popup_text(n);
  }
  return 0;
}
