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
  // the arguments; the key itself when the table has no such record.
  const char* get(const char* key, int number, ...);
  const char* vget(const char* key, int number, va_list args);
  // The text of the record with this id (binary search over ascending ids),
  // formatted; an empty text when there is none.
  const char* get_by_id(int id, ...);

  // Frees the records; the table is empty afterwards.
  void clear();

 private:
  void parse_record(TextRecord& r);
};

// The program's one basic text table; empty until someone loads it.
extern TextTable text_table;

// The system's name of the basic text table.
extern const char* const TEXT_TABLE_FILE;
