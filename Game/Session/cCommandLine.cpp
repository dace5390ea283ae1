/*
 * Scans the process command line for known options and stores their values in the fields of
 * cCommandLine. Parse jumps from dash to dash, looks each one up in a table of prefixes, and lets
 * the table row say which field to write and how to read the value. Several calls of Parse add up,
 * because it does not call Reset: an option that is absent leaves its field as it was.
 */
#include "Game/Session/cCommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/VQRMain/Globals.h"

namespace {

enum class Kind { Ignored, Flag, Number, Word, Quoted };

// The kind decides which of the three member pointers Parse follows, so a row must fill the one
// that fits its kind. An Ignored row has none.
struct Option {
  const char* prefix;
  Kind kind;
  uint8_t cCommandLine::*flag;
  int32_t cCommandLine::*number;
  cString cCommandLine::*text;
};

// Tested in this order; the first whose prefix matches is taken.
const Option kOptions[] = {
    {"-NOSOUND", Kind::Ignored, nullptr, nullptr, nullptr},
    {"-LOBBY", Kind::Flag, &cCommandLine::m_lobby, nullptr, nullptr},
    {"-HOST", Kind::Flag, &cCommandLine::m_host, nullptr, nullptr},
    {"-NUMPLAYERS:", Kind::Number, nullptr, &cCommandLine::m_numPlayers, nullptr},
    {"-IP:", Kind::Word, nullptr, nullptr, &cCommandLine::m_ip},
    {"-VICTORY:", Kind::Number, nullptr, &cCommandLine::m_victory, nullptr},
    {"-HIDDENMAP:", Kind::Number, nullptr, &cCommandLine::m_hiddenMap, nullptr},
    {"-NEUTRALS:", Kind::Number, nullptr, &cCommandLine::m_neutrals, nullptr},
    {"-RESOURCE:", Kind::Number, nullptr, &cCommandLine::m_resource, nullptr},
    {"-AIRESIGNS:", Kind::Number, nullptr, &cCommandLine::m_aiResigns, nullptr},
    {"-LEVEL:\"", Kind::Quoted, nullptr, nullptr, &cCommandLine::m_level},
    {"-PNAME:\"", Kind::Quoted, nullptr, nullptr, &cCommandLine::m_playerName},
    {"-HNAME:\"", Kind::Quoted, nullptr, nullptr, &cCommandLine::m_hostName},
    {"-PLOBBYID:", Kind::Number, nullptr, &cCommandLine::m_lobbyId, nullptr},
};

// A decimal integer as "%d" reads it (blanks, a sign, digits); false when there is none.
// Values beyond 32 bits are held at the nearest limit.
bool ReadNumber(const char* at, int32_t* out) {
  char* end = nullptr;
  errno = 0;
  // Read in 64 bits so that a value outside 32 bits can still be recognised and held: 3000000000
  // is stored as 2147483647.
  const long long value = std::strtoll(at, &end, 10);
  // Nothing was converted, so the output is left untouched and the option keeps its earlier value.
  if (end == at) return false;
  if (value > INT32_MAX)
    *out = INT32_MAX;
  else if (value < INT32_MIN)
    *out = INT32_MIN;
  else
    *out = static_cast<int32_t>(value);
  return true;
}

// Copies up to a stop character (or the end), at most `room` characters.
void CopyUntil(const char* at, const char* stops, size_t room, cString* out) {
  // Without a stop character strcspn gives the length of the whole rest, so a missing closing
  // quote takes everything up to the end, cut to the room.
  size_t length = std::strcspn(at, stops);
  if (length > room) length = room;
  out->Assign(std::string(at, length).c_str());
}

}  // namespace

// The two names are emptied here because Reset leaves them alone.
cCommandLine::cCommandLine() {
  m_playerName.Assign("");
  m_hostName.Assign("");
  Reset();
}

cCommandLine::~cCommandLine() {}

void cCommandLine::Reset() {
  m_lobby = 0;
  m_host = 0;
  m_numPlayers = 0;
  m_ip.Assign("");
  m_level.Assign("");
  m_victory = 0;
  m_aiResigns = 1;
  m_hiddenMap = 0;
  m_neutrals = 2;
  m_resource = 1;
  m_lobbyId = 0;
}

void cCommandLine::Parse(const char* text) {
  if (text == nullptr) return;
  StartupLogLine("Quelmarch: Command Line <%s>", text);
  const char* at = text;
  for (;;) {
    at = std::strchr(at, '-');
    if (at == nullptr) return;
    const Option* found = nullptr;
    for (const Option& option : kOptions) {
      if (std::strncmp(at, option.prefix, std::strlen(option.prefix)) == 0) {
        found = &option;
        break;
      }
    }
    if (found == nullptr) {
      // Steps over the dash that began no option; otherwise strchr would find the same one again
      // and the loop would not end.
      ++at;
      continue;
    }
    at += std::strlen(found->prefix);
    switch (found->kind) {
      case Kind::Ignored: break;
      case Kind::Flag: this->*found->flag = 1; break;
      case Kind::Number:
        // The digits stay: the scan passes over them.
        ReadNumber(at, &(this->*found->number));
        break;
      case Kind::Word: CopyUntil(at, " ", IP_ROOM, &(this->*found->text)); break;
      // The prefix already contains the opening quote, so the value starts right here and may hold
      // spaces.
      case Kind::Quoted: CopyUntil(at, "\"", QUOTED_ROOM, &(this->*found->text)); break;
    }
  }
}
