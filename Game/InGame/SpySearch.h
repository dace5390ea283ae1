// The spy search of a side at a site.
#pragma once

#include <cstdint>

// Run on every machine that message 361 reaches: every machine charges the side and starts the
// site's search cooldown, the host alone looks for foreign agents and tells everyone what it
// found (362). A side that cannot pay is told so, when it is this machine's.
void SearchAgents(int32_t side, int32_t siteId);
