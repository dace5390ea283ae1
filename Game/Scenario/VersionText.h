// The game's version: the network handshake compares it and the main menu shows it.
#pragma once

// The version text "version.txt" gives, or "0.90": at most 255 characters of its first line.
void ReadVersionText(char* out, int size);
