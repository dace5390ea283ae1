// Joining a found game: the connection, the wait for the host's admission, and the join
// request the host answers with its lobby. The game search and a lobby's launch join alike.
#pragma once

#include <cstdint>

#include "Platform/dplay8/DPlay8.h"

enum class JoinResult { kAdmitted, kConnectFailed, kRefused, kVersionMismatch, kTimedOut };

// How long the host has to admit this machine once connected.
enum : uint32_t { kJoinAdmitTimeoutMs = 5000 };

// Connects to the session and waits, pumping the session, until this machine is in the host's
// table with every player known; then sends the join request. The wait ends early on a refusal
// or a version mismatch, and after kJoinAdmitTimeoutMs.
JoinResult JoinFoundGame(const GUID& instance);
