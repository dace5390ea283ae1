// The texts of the notices objects give the player: texts come with the game data and scenarios,
// and are filled by the one text formatter (Framework/Text/TextFormat.h), never used as formats
// of their own.
#pragma once

#include "Framework/Text/TextFormat.h"

// The text library's text of a tag, or the tag itself when the library has none.
const char* NoticeTagText(const char* tag);

struct GridPos;
// A notice to the local player, tied to a cell when one is given.
void PostNotice(const char* text, const GridPos* cell);
