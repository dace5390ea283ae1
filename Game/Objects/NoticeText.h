// The texts of the notices objects give the player. Texts come with the game data and scenarios,
// so a text is never used as a format of its own: only its "%s" and "%d" places are filled, in
// order, and any other '%' stays as it is.
#pragma once

#include <string>

// The text library's text of a tag, or the tag itself when the library has none.
const char* NoticeTagText(const char* tag);

// The text of a tag with its first "%s" or "%d" places filled by first, second and third in turn.
std::string FillNoticeTag(const char* tag, const char* first, const char* second = nullptr,
                          const char* third = nullptr);

struct GridPos;
// A notice to the local player, tied to a cell when one is given.
void PostNotice(const char* text, const GridPos* cell);
