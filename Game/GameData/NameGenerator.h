// Generated names of armies whose type names a naming set: a small text file of rules and word
// lists per set, in the current language's folder, drawn with the game's dice.
#pragma once

#include <cstddef>
#include <cstdint>

class cDice;

enum { NAMING_SET_COUNT = 15 };

// The name given when no name can be made.
extern const char* const kFallbackName;

// The name for the naming set, or the fallback name. The text lives in one buffer that the next
// call overwrites: callers copy it at once.
const char* GenerateName(int16_t namingSet);

// The same from a naming file's bytes. A file that breaks the limits of its words, entries or
// the name is refused: the fallback name.
const char* GenerateNameFrom(const char* data, size_t size, cDice& dice);
