#include "Game/FrontEnd/callback_credits_menu.h"

// The credits screen draws its lines in its own frame step, which the framework's menu pass
// runs once a frame while the screen is open; drawing them here as well would scroll them
// twice as fast, so the widget's callback adds nothing.
void callback_credits_menu(int32_t, UserDrawRecord*) {}
