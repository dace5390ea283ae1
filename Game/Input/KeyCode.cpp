/*
 * Builds the table that turns the key names of the bindings file into key codes. Fixed lists
 * supply the irregular names, and loops compose the function keys, digits and letters with their
 * prefixes. A modified key is its plain code plus an offset, so the ranges must stay apart: CTRL_Z
 * is 490, just below the keypad digits at 500, and ALT_Z is 690, below ALT_F1 at 700.
 */
#include "Game/Input/KeyCode.h"

#include <cstdio>

void BuildKeyNameTable(KeyNameTable& table) {
  // Names left from an earlier fill are dropped, so the result holds this set alone.
  table.clear();
  struct Plain {
    const char* name;
    KeyCode code;
  };
  // The plain keys whose CTRL_ and ALT_ forms are 400 and 600 above them.
  static const Plain kModifiable[] = {{"BACKSPACE", 8}, {"TAB", 9}, {"ENTER", 13}, {"ESCAPE", 27}, {"SPACE", 32}};
  // These codes are listed one by one, with no CTRL_ or ALT_ forms made from them.
  static const Plain kNamed[] = {
      {"BACKTAB", 11},
      {"UP", 300},
      {"DOWN", 301},
      {"LEFT", 302},
      {"RIGHT", 303},
      {"PAGEUP", 304},
      {"PAGEDOWN", 305},
      {"INSERT", 306},
      // The Delete key is known only under this name in the bindings file.
      {"(0x00010000L)", 307},
      {"HOME", 308},
      {"END", 309},
      {"PRINTSCREEN", 322},
      {"PAUSE", 323},
      {"KEYPAD_DIVIDE", 510},
      {"KEYPAD_MULTIPLY", 511},
      {"KEYPAD_SUBTRACT", 512},
      {"KEYPAD_ADD", 513},
      {"KEYPAD_ENTER", 514},
      {"KEYPAD_DECIMAL", 515},
      {"SHIFT_ENTER", 800},
      {"SHIFTCTRL_TAB", 801},
      {"LEFTSHIFT", 802},
      {"RIGHTSHIFT", 803},
      {"LEFTALT", 804},
      {"RIGHTALT", 805},
      {"LEFTCTRL", 806},
      {"RIGHTCTRL", 807},
      {"CAPSLOCK", 808},
      {"LEFTWINDOWS", 809},
      {"RIGHTWINDOWS", 810},
      {"APPLICATION", 811},
      {"SEPARATOR", 812},
      {"NUMLOCK", 813},
      {"SCROLLLOCK", 814},
  };
  // Reused for each composed name; the longest, CTRL_BACKSPACE, takes 15 bytes with its
  // terminator.
  char name[32];
  for (const Plain& p : kModifiable) {
    table[p.name] = p.code;
    std::snprintf(name, sizeof(name), "CTRL_%s", p.name);
    // CTRL_ENTER becomes 400 + 13 = 413, and ALT_ENTER 613.
    table[name] = static_cast<KeyCode>(KEY_CTRL + p.code);
    std::snprintf(name, sizeof(name), "ALT_%s", p.name);
    table[name] = static_cast<KeyCode>(KEY_ALT + p.code);
  }
  for (const Plain& p : kNamed) table[p.name] = p.code;
  // Each modifier has its own run of twelve codes, so CTRL_F12 is 720 + 11 = 731, clear of
  // SHIFT_F1 at 740.
  for (int i = 0; i < 12; ++i) {
    std::snprintf(name, sizeof(name), "F%d", i + 1);
    table[name] = static_cast<KeyCode>(KEY_F1 + i);
    std::snprintf(name, sizeof(name), "ALT_F%d", i + 1);
    table[name] = static_cast<KeyCode>(KEY_ALT_F1 + i);
    std::snprintf(name, sizeof(name), "CTRL_F%d", i + 1);
    table[name] = static_cast<KeyCode>(KEY_CTRL_F1 + i);
    std::snprintf(name, sizeof(name), "SHIFT_F%d", i + 1);
    table[name] = static_cast<KeyCode>(KEY_SHIFT_F1 + i);
  }
  for (char c = '0'; c <= '9'; ++c) {
    std::snprintf(name, sizeof(name), "CTRL_%c", c);
    table[name] = static_cast<KeyCode>(KEY_CTRL + c);
    std::snprintf(name, sizeof(name), "ALT_%c", c);
    table[name] = static_cast<KeyCode>(KEY_ALT + c);
    std::snprintf(name, sizeof(name), "KEYPAD_%c", c);
    // KEYPAD_7 gives 507; the plain digits need no name here, as they arrive as their own
    // characters.
    table[name] = static_cast<KeyCode>(500 + (c - '0'));
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::snprintf(name, sizeof(name), "CTRL_%c", c);
    table[name] = static_cast<KeyCode>(KEY_CTRL + c);
    std::snprintf(name, sizeof(name), "ALT_%c", c);
    table[name] = static_cast<KeyCode>(KEY_ALT + c);
  }
}
