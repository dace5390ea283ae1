// The basic text table: records of "RESOURCE\T_BASIC.TXR", each a format text
// found by a key and a number or by an id, formatted with the caller's arguments.
#pragma once

#include <cstdarg>
#include <cstdint>

enum {
  TEXT_KEY_BYTES = 9,     // 8 characters and the terminator
  TEXT_LINE_BYTES = 200,  // raw line and text, terminator included
};

struct TextRecord {
  int32_t id;
  int32_t number;
  char key[TEXT_KEY_BYTES];
  char raw_line[TEXT_LINE_BYTES];
  char text[TEXT_LINE_BYTES];
  uint8_t refused;  // its format did not fit a caller's arguments (reported once)
};

class TextTable {
public:
  int count = 0;
  TextRecord* records = nullptr;
  char* parse_pos = nullptr;  // only while a record line is being split

  TextTable() = default;
  ~TextTable();
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  // Reads the table file. Line 1 is not used, line 2 holds the record count, lines
  // up to the first that begins with "#" are headings, then one record line
  // "id|key|number|text" per record. Returns false, keeping the table as it was,
  // when the file has no heading line; at most `count` record lines are taken,
  // and fewer when the file ends (or an empty line ends the list) before.
  bool load(const char* file_name);

  // The text of the first record with exactly this key and number, formatted with
  // the arguments; the key itself when the table has no such record. `kinds` names
  // the arguments as text_vformat_checked takes them ("ddd": three integers): a
  // record whose format wants other arguments is reported and gives the key too.
  const char* get(const char* key, int number, const char* kinds, ...);
  const char* vget(const char* key, int number, const char* kinds, va_list args);
  // The text of the record with this id (binary search over ascending ids),
  // formatted; an empty text when there is none or its format does not fit.
  const char* get_by_id(int id, const char* kinds, ...);

  // Frees the records; the table is empty afterwards.
  void clear();

  // Accessors of the date and time records. Each formats one record with its arguments
  // (%1 first) and gives the key itself when the table lacks the record.
  const char* date_format(int variant, int day, int month, int year);  // "DATE" 2 when variant, else 1
  const char* date_word(bool flag, int value);                         // "DATE" 3 when flag, else 4
  const char* weekday_name(int weekday, bool long_name);               // "DATE" 5 long, else 6
  const char* am_text();                                               // "AMPM" 1
  const char* pm_text();                                               // "AMPM" 2
  const char* year_text();                                             // "YEAR" 1
  const char* name_text(int number);                                   // "NAME" 1 to 3
  const char* popup_text(int number);                                  // "POPUP" 1 to 6
  // Hours, minutes and seconds; by units the record says which units are present
  // ("TSA"/"TS" 1 seconds only, 2 from minutes, 3 from hours), else one record for all
  // ("T-A"/"T"). Short texts take the keys "TS" and "T".
  const char* time_span_text(int hours, int minutes, int seconds, bool by_units, bool short_text);
  // As time_span_text for years, months and days, with the keys "DSA", "D-A", "DS", "D".
  const char* date_span_text(int days, int months, int years, bool by_units, bool short_text);
  // The span between two minutes of a day.
  const char* minute_span_text(double a, double b, bool by_units, bool short_text);
  // The span between two day numbers, counted as if it began on 1 January 2000.
  const char* day_span_text(int a, int b, bool by_units, bool short_text);
  // Loads "RESOURCE\T_BASIC.TXR".
  bool load_basic();

private:
  void parse_record(TextRecord& r);
  const char* format_record(TextRecord& r, const char* refused, const char* kinds, va_list args);
};

// The program's one basic text table; empty until someone loads it.
extern TextTable text_table;

// The system's name of the basic text table.
extern const char* const TEXT_TABLE_FILE;
