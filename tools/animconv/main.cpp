/*
 * Hands the command line over and returns the tool's exit code.
 */
#include "tools/animconv/AnimConv.h"

int main(int argc, char** argv) { return animation_tool_main(argc, argv); }
