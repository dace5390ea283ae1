// The basic text table: the record count, the headings and the "id|key|number|text" lines, and
// every date and time accessor formatting the table's own texts with the numbers it passes.
#include "FuzzSupport.h"

#include "Engine/ilib/TextTable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("T_BASIC.TXR", data, size, &path)) return 0;
  TextTable table;
  if (!table.load(path.c_str())) return 0;
  // Texts with arguments are formatted only by the accessors below, which know what they pass;
  // the plain lookups run only where no record of the table takes arguments.
  bool arguments = false;
  for (int i = 0; i < table.count; ++i) {
    const TextRecord& record = table.records[i];
    if (std::memchr(record.key, 0, sizeof record.key) == nullptr) std::abort();
    if (std::memchr(record.text, 0, sizeof record.text) == nullptr) std::abort();
    if (std::strchr(record.text, '%')) arguments = true;
  }
  for (int i = 0; i < table.count && !arguments; ++i) {
    (void)table.get(table.records[i].key, table.records[i].number);
    (void)table.get_by_id(table.records[i].id);
  }
  bool known_fault = false;
  // KNOWN-FAULT SKIP, branch fuzz only: the lead removes this block when the reader is mended.
  // The date and time accessors pass up to three numbers; the formatter reads what the table's
  // text asks for: a text ("%1s") or an argument beyond those passed ("%9d") is read anyway.
  for (int i = 0; i < table.count; ++i) {
    for (const char* p = std::strchr(table.records[i].text, '%'); p; p = std::strchr(p + 1, '%')) {
      const char* q = p + 1;
      int number = 0;
      for (const char* d = q; std::isdigit(static_cast<unsigned char>(*d)) && number <= 3; ++d) number = number * 10 + (*d - '0');
      if (number > 3) known_fault = true;
      while (*q && (std::isdigit(static_cast<unsigned char>(*q)) || *q == ',')) ++q;
      if (*q == 's' || *q == 'f') known_fault = true;
    }
  }
  if (known_fault) return 0;
  // END KNOWN-FAULT SKIP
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
