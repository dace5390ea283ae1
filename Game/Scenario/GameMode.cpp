/*
 * Keeps the process's one mode value in a file-local object, which callers read through a const
 * reference and change only through the static setters.
 */
#include "Game/Scenario/GameMode.h"

namespace {
cGameMode g_mode;
}  // namespace

const cGameMode& cGameMode::Get() { return g_mode; }

void cGameMode::SetRunMode(int32_t mode) { g_mode.m_runMode = mode; }

void cGameMode::SetRole(Role role) { g_mode.m_role = role; }

void cGameMode::SetSessionRunning(bool running) { g_mode.m_sessionRunning = running; }

void cGameMode::SetLocalSide(int16_t side) { g_mode.m_localSide = side; }

void cGameMode::Reset() { g_mode = cGameMode(); }
