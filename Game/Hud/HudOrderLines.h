// The HUD draws the armies' order lines as animated lines. The game's static objects register
// it with the orders.
#pragma once

class cOrderLineMaker;

cOrderLineMaker* HudOrderLineMaker();
