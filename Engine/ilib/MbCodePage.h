// The multibyte code page behind the character-set layer's code-page mode.
// Locale names and multibyte code pages come from the Windows C runtime, and
// Linux has neither in that form, so the rules live here: which locale names are
// accepted, which code pages exist, and which bytes lead a two-byte character.
// Locale-dependent comparisons and case stay those of the C locale; the process
// locale itself is never changed (number parsing elsewhere depends on it).
#pragma once

#include <cstdint>

// Accepts a locale name for all categories, as setlocale(LC_ALL, name) would:
// "" (the user's default), "C", or a Windows-style "Language[_Country][.codepage]".
// On success the multibyte code page follows the locale and true is returned.
// `code_page_hint` is the code page the caller believes in; the user's default
// locale takes it when it is a known code page (Linux has no ANSI code page).
bool mb_set_locale(const char* name, unsigned code_page_hint);

// Sets the multibyte code page, as _setmbcp would; false for an unknown one.
bool mb_set_code_page(unsigned code_page);

// Current multibyte code page (0 = single-byte).
unsigned mb_code_page();

// Non-zero when the byte begins a two-byte character in the current code page.
int mb_is_lead(unsigned char b);

// The lead-byte flags of the current code page, 256 entries.
const unsigned char* mb_lead_table();
