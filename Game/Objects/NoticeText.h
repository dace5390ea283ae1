// The texts of the notices objects give the player: texts come with the game data and scenarios,
// and are filled by the one text formatter (Framework/Text/TextFormat.h), never used as formats
// of their own.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Text/TextFormat.h"

// The text library's text of a tag, or the tag itself when the library has none.
const char* NoticeTagText(const char* tag);

// How a notice names a side, as the score screens do: in a network game a human side by the name
// its player plays under; a computer, the neutral side, a player without a name and the player of
// a game without a network by the side's number (its index + 1), which the notices' "Side %s"
// texts show. `named` tells which of the two `text`
// holds, so that the caller picks the text made for it.
struct NoticeSide {
  bool named;
  std::string text;
};
NoticeSide NoticeSideName(int16_t side);

struct GridPos;
// A notice to the local player, tied to a cell when one is given.
void PostNotice(const char* text, const GridPos* cell);
