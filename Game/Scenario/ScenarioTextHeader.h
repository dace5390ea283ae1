// The language text header beside a scenario: line 1 holds the title and line 2 the
// description, each as a four-character key, "=" and the text. Two readers take the title in
// their own ways, and both stay within what was read.
#pragma once

#include <cstddef>

namespace scenario_header {

enum { kTitleSize = 100, kDescriptionSize = 100, kListTitleSize = 80, kReadLimit = 1000, kListReadLimit = 100 };

// The catalogue's reading: the title after the last "=" of line 1, up to the line end (at most
// 99 characters); the description likewise from line 2, ending at a line end, a zero byte or the
// end of the bytes. Both outputs are always terminated.
void Parse(const char* bytes, size_t size, char (&title)[kTitleSize], char (&description)[kDescriptionSize]);

// The scenario list's reading: the characters from offset 5 up to the first line feed or
// carriage return, at most 79; empty when fewer bytes were read.
void ParseListTitle(const char* bytes, size_t size, char (&title)[kListTitleSize]);

}  // namespace scenario_header
