// Lines to the game's start-up log ("Startup.log"), which every tier writes while it loads and
// closes. The log belongs to the game's static objects; while they do not exist a line is dropped.
#pragma once

#include <cstdint>

void StartupLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void StartupLogIndent(int16_t op);
