// The network log of a context of its own, made current while it lives, where what handlers
// send, refuse and drop is noted.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Multiplayer/cNetContext.h"

struct NetLog {
  cNetContext context;
  std::vector<std::string> lines;
  NetLog() {
    context.Machine().log = [](void* c, const char* line) { static_cast<NetLog*>(c)->lines.push_back(line); };
    context.Machine().logContext = this;
    cNetContext::SetCurrent(&context);
  }
  ~NetLog() { cNetContext::SetCurrent(nullptr); }
  bool Has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};
