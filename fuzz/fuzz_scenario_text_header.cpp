// The language text header beside a scenario: the catalogue's reader and the scenario list's
// reader over any bytes, each held to its fields and to what was read.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Game/Scenario/ScenarioTextHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  char title[scenario_header::kTitleSize];
  char description[scenario_header::kDescriptionSize];
  scenario_header::Parse(bytes, size, title, description);
  if (std::strlen(title) >= sizeof(title) || std::strlen(description) >= sizeof(description)) std::abort();
  char listTitle[scenario_header::kListTitleSize];
  scenario_header::ParseListTitle(bytes, size, listTitle);
  if (std::strlen(listTitle) >= sizeof(listTitle)) std::abort();
  return 0;
}
