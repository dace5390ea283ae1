// The texts of the notices objects give the player. Texts come with the game data and scenarios,
// so a text is never used as a format of its own: only its "%s" and "%d" places are filled, in
// order, and any other '%' stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// The text library's text of a tag, or the tag itself when the library has none.
const char* NoticeTagText(const char* tag);

// A value of a notice: a text or a whole number.
struct NoticeValue {
  NoticeValue(const char* t) : text(t ? t : "") {}
  NoticeValue(const std::string& t) : text(t.c_str()) {}
  NoticeValue(int64_t n) : number(n), isNumber(true) {}
  NoticeValue(int32_t n) : number(n), isNumber(true) {}
  const char* text = "";
  int64_t number = 0;
  bool isNumber = false;
};

// The text with its "%s" and "%d" places filled by the values in order (a number as its digits,
// a text as it stands). A place left without a value stays as written, and no other '%' acts:
// the text is never a format of its own. Cut to at most maxLength bytes, on a character boundary.
std::string FillNoticeText(const char* text, std::initializer_list<NoticeValue> values, size_t maxLength = 4096);

// The text of a tag with its first "%s" or "%d" places filled by first, second and third in turn.
std::string FillNoticeTag(const char* tag, const char* first, const char* second = nullptr,
                          const char* third = nullptr);

struct GridPos;
// A notice to the local player, tied to a cell when one is given.
void PostNotice(const char* text, const GridPos* cell);
