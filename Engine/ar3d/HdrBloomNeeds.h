// What the HDR render draws of the game into its scene target: in the game and editor run
// modes the missiles, the game's particles and the map's overlays belong to the scene that is
// tone-mapped, so they are drawn there before the bloom and luminance passes. The engine sits
// below the game and cannot name it; the game fills this table when it starts and clears it
// when it ends. Unset, the run mode reads as the front end's and nothing is drawn.
#pragma once

#include <cstdint>

struct HdrGameHooks {
  // The application's run mode: 0 front end, 1 editor, 2 game, 3 loading a saved game,
  // 4 closing, 5 loading the editor.
  int32_t (*run_mode)() = nullptr;
  void (*render_missiles)() = nullptr;
  void (*render_particles)(uint32_t now_ms) = nullptr;  // now from timeGetTime
  void (*render_overlays)() = nullptr;
};
extern HdrGameHooks hdr_game_hooks;

enum : int32_t { HDR_RUN_MODE_EDITOR = 1, HDR_RUN_MODE_GAME = 2 };

int32_t hdr_game_run_mode();
// The three draws, in this order, each only when its hook is set.
void hdr_draw_game_scene(uint32_t now_ms);
