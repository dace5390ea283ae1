// The HUD's conversation banner: a speaker's portrait and lines while a script talks to the
// player.
#pragma once

struct cConversationPanel {
  // True while a conversation banner is shown.
  static bool IsShown();
};
