// The numbers under which key presses reach the input handlers, and the names the key bindings
// file gives them. Printable characters 32 to 255 arrive as themselves; the others are named
// here. The base handler's debug keys, the game's keys and the editor shortcuts share them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The framework's names of the special keys (KEY_UP, KEY_F1, ...).
#include "Framework/Core/RootWindow.h"

typedef int16_t KeyCode;

enum : KeyCode {
  KEY_SPACE = 32,
  KEY_ENTER = 13,
  KEY_BACKSPACE = 8,
  KEY_TAB = 9,
  KEY_ESCAPE = 27,
  KEY_CTRL = 400,  // added to a letter's, digit's or plain key's code
  KEY_ALT = 600,
  KEY_ALT_F1 = 700,
  KEY_CTRL_F1 = 720,
  KEY_SHIFT_F1 = 740,
  KEY_CTRL_F = KEY_CTRL + 'F',
  KEY_CTRL_J = KEY_CTRL + 'J',
  KEY_CTRL_O = KEY_CTRL + 'O',
  KEY_CTRL_P = KEY_CTRL + 'P',
  KEY_CTRL_Q = KEY_CTRL + 'Q',
  KEY_CTRL_T = KEY_CTRL + 'T',
  KEY_CTRL_U = KEY_CTRL + 'U',
  KEY_CTRL_V = KEY_CTRL + 'V',
  KEY_CTRL_W = KEY_CTRL + 'W',
  KEY_CTRL_X = KEY_CTRL + 'X',
  KEY_CTRL_Y = KEY_CTRL + 'Y',
};

// Names compared byte by byte, case included.
typedef std::map<std::string, KeyCode> KeyNameTable;

// Fills the table with the 179 names of the key bindings file.
void BuildKeyNameTable(KeyNameTable& table);
