// The note of calls that the stand-ins of unbuilt subsystems keep, so that a test can see that
// a stand-in was reached where no screen or value shows it. Tracing is off in the game: a
// note then costs the test of one flag, and nothing is formatted or stored.
#pragma once

#include <string>
#include <vector>

// Notes one call, its text formatted as printf does, while tracing is on.
void needs_call(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Switches tracing on or off; either way the notes so far are dropped.
void needs_trace(bool on);
bool needs_tracing();
const std::vector<std::string>& needs_calls();
void needs_calls_clear();
// Called after each note when set (a test acts on a call, for example posts a message).
extern void (*needs_call_observer)(const std::string& name);
