// Generated names of armies whose type names a naming set: a small text file of rules and word
// lists per set, in the current language's folder, drawn with dice of the name's own.
#pragma once

#include <cstddef>
#include <cstdint>

class cDice;

enum { NAMING_SET_COUNT = 15 };

// The name given when no name can be made.
extern const char* const kFallbackName;

// Reads every naming set of the current language, as a level's game data loads: the names of
// the level's armies come from what was read then, the same words on every machine of a network
// game, whatever becomes of the files while the game runs (a file replaced or gone, or a
// machine that cannot open it just then). A set whose file cannot be read names nothing.
void LoadNamingSets();

// The name for the naming set, or the fallback name. The text lives in one buffer that the next
// call overwrites: callers copy it at once.
// The name is drawn from the set as it was last read, with dice of its own, seeded by the game's
// seed and the key (the named army's id): every machine of a network game names an army alike,
// whenever it places it and whatever its game dice have drawn by then (each machine rolls for
// the armies it controls), and naming an army moves no machine's game dice on.
const char* GenerateName(int16_t namingSet, uint32_t key);

// The same from a naming file's bytes. A file that breaks the limits of its words, entries or
// the name is refused: the fallback name.
const char* GenerateNameFrom(const char* data, size_t size, cDice& dice);
