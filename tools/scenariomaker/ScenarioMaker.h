// The demo scenario: a small flat map with a mortal city and village, a demon lair and a
// demonstone, two sides, written with the game's own scenario writer.
#pragma once

// Reads the game data of the working folder ("Assets/GameData.xml"), builds the level and
// writes it to path; false when the game data lacks the demo types or the file cannot be
// written. Leaves no level behind.
bool MakeDemoScenario(const char* path);
