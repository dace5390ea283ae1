// The animation conversion tool: brings the processed copies (".AMT") of animation sets up to
// date in bulk, either for every ".AM2" a folder search finds or for every entry of an ".AM2"
// resource library taken with the same-named entry of an ".AM3" resource library.
//
// A processed copy is the set as loading leaves it: its tracks made relative to their parent
// bones when a bone tree came with it, written in the ".AM2" layout. The game reads none; it is
// for the tool's users.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AnimDef;

// Longest path the tool handles, the terminator not counted.
constexpr size_t ANIM_TOOL_PATH_MAX = 259;

// Parses the command line and runs one of the two modes: 0 on success, 1 on a usage error (a
// missing library name, a path too long) or a library that cannot be opened.
int animation_tool_main(int argc, char** argv);

// Folder mode: every file the pattern matches, and with recurse the same file name pattern in
// every sub-folder below. The number of sets processed.
int convert_animation_folder(const char* pattern, int recurse);

// Library mode; output_folder null means the folder of am2_library. -1 when a library cannot be
// opened, else the number of entries processed.
int convert_animation_libraries(const char* am2_library, const char* am3_library, const char* output_folder);

// The processed copy of a loaded set in the ".AM2" layout.
std::vector<uint8_t> write_processed_animation(const AnimDef& set);

// Loads a set from an ".AM2" image and, when am3 is not empty, the bone tree that makes its
// tracks relative. 1 when the set is loaded.
int load_animation_from_memory(AnimDef* set, const uint8_t* am2, int am2_size, const uint8_t* am3, int am3_size);
