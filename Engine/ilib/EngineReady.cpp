/*
 * Defines the shared engine_ready flag, which starts lowered, at 0.
 */
#include "Engine/ilib/EngineReady.h"

EngineReadyFlag engine_ready;
