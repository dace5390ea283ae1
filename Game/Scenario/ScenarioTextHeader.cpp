/*
 * Takes a scenario's title and description from the first two lines of raw bytes that need no
 * terminator, since each scan also stops at the given size or a read limit.
 */
#include "Game/Scenario/ScenarioTextHeader.h"

namespace scenario_header {

namespace {

bool LineEnd(char c) { return c == '\n' || c == '\r'; }

// The text after the last "=" of the line [from, to), cut to the field.
template <size_t N>
void TakeValue(const char* bytes, size_t from, size_t to, char (&out)[N]) {
  // Without a "=" the whole line is the value; "a=b=c" gives "c".
  size_t start = from;
  for (size_t i = from; i < to; ++i)
    if (bytes[i] == '=') start = i + 1;
  size_t n = 0;
  // The last byte of the field is kept for the terminator, so longer text is cut.
  for (size_t i = start; i < to && n + 1 < N; ++i) out[n++] = bytes[i];
  out[n] = '\0';
}

}  // namespace

void Parse(const char* bytes, size_t size, char (&title)[kTitleSize], char (&description)[kDescriptionSize]) {
  title[0] = '\0';
  description[0] = '\0';
  if (!bytes) return;
  if (size > kReadLimit) size = kReadLimit;
  size_t end1 = 0;
  while (end1 < size && bytes[end1] != '\0' && !LineEnd(bytes[end1])) ++end1;
  TakeValue(bytes, 0, end1, title);
  // With no second line the description stays empty, as set above.
  if (end1 >= size || bytes[end1] == '\0') return;
  // One line end: "\r\n" counts once.
  size_t start2 = end1 + 1;
  if (bytes[end1] == '\r' && start2 < size && bytes[start2] == '\n') ++start2;
  size_t end2 = start2;
  while (end2 < size && bytes[end2] != '\0' && !LineEnd(bytes[end2])) ++end2;
  TakeValue(bytes, start2, end2, description);
}

void ParseListTitle(const char* bytes, size_t size, char (&title)[kListTitleSize]) {
  title[0] = '\0';
  if (!bytes) return;
  if (size > kListReadLimit) size = kListReadLimit;
  size_t n = 0;
  // Copying starts at the sixth byte whatever the first five hold, so five bytes or fewer give an
  // empty title.
  for (size_t i = 5; i < size && !LineEnd(bytes[i]) && bytes[i] != '\0' && n + 1 < kListTitleSize; ++i)
    title[n++] = bytes[i];
  title[n] = '\0';
}

}  // namespace scenario_header
