// Every screen of the game in one list, destroyed together: the application object at its close
// and the tests at their tear-down use this one list, so a new screen is added in one place.
#pragma once

void DestroyAllScreens();
