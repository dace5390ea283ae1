// The game's cursors, in the order of the application object's cursor slots: each slot's picture
// under "Assets\Graphics", its hot spot, and the tag of its cursor in the asset library. The game
// loads its cursors from this table, the demo-data tool draws one picture per file named here and
// the tests check the asset library against it. Data only, so the tool can read it without the game.
#pragma once

#include <cstdint>

struct CursorFile {
  const char* file;
  int16_t hotX, hotY;
  const char* tag;
};

inline constexpr CursorFile kCursorFiles[] = {
    {"CursorMain.png", 0, 0, "cursor_main"},
    {"CursorMove.png", 0, 0, "cursor_move"},
    {"CursorNoMove.png", 0, 0, "cursor_nomove"},
    {"CursorAttack.png", 0, 0, "cursor_attack"},
    {"CursorSelect.png", 0, 0, "cursor_select"},
    {"CursorAmbassador.png", 0, 0, "cursor_ambassador"},
    {"CursorAttackNeutrals.png", 0, 0, "cursor_attack_neutrals"},
    {"CursorLoad.png", 0, 0, "cursor_load"},
    {"CursorNull.png", 0, 0, "cursor_null"},
    {"CursorUnload.png", 0, 0, "cursor_unload"},
    {"CursorSelectAdd.png", 0, 0, "cursor_select_add"},
    {"CursorSelectEnemy.png", 0, 0, "cursor_select_enemy"},
    {"CursorSelectAlly.png", 0, 0, "cursor_select_ally"},
    {"CursorScrollUp.png", 16, 0, "cursor_scroll_up"},
    {"CursorScrollRight.png", 31, 16, "cursor_scroll_right"},
    {"CursorScrollLeft.png", 0, 16, "cursor_scroll_left"},
    {"CursorScrollDown.png", 16, 31, "cursor_scroll_down"},
    {"CursorScroll.tga", 16, 16, "cursor_scroll"},
    {"CursorRotate.tga", 16, 16, "cursor_rotate"},
    {"CursorWaiting.tga", 0, 0, "cursor_waiting"},
    {"CursorSpellTarget.tga", 0, 0, "cursor_spell_target"},
    {"CursorRally.tga", 16, 31, "cursor_rally"},
    {"CursorProtect.tga", 0, 0, "cursor_protect"},
    {"CursorMove.png", 16, 16, "cursor_move_centred"},  // the move picture again, held at its centre
    {"CursorMiniMap.png", 13, 13, "cursor_minimap"},
};
inline constexpr int kCursorFileCount = static_cast<int>(sizeof kCursorFiles / sizeof kCursorFiles[0]);
