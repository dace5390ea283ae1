// Hears the notices the objects post to the local player, while it lives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Objects/cObjectListener.h"

class NoticeLog : public cObjectListener {
public:
  NoticeLog() { cObjectListeners::Add(this); }
  ~NoticeLog() override { cObjectListeners::Remove(this); }
  void NoticePosted(const char* text, const GridPos*) override { texts.push_back(text); }
  int Count(const std::string& text) const { return static_cast<int>(std::count(texts.begin(), texts.end(), text)); }
  std::vector<std::string> texts;
};
