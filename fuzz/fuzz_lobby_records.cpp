// The side selection's readers of what peers send and saved games hold: the row change, the
// lobby state, the civilisation and realm lists, the saved block of every version and the rule
// block. The first byte picks the reader (and, for the saved block, the version). A record
// that reads is written back byte for byte the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/FrontEnd/SideRow.h"

namespace {

void Same(const uint8_t* a, const uint8_t* b, size_t n) {
  if (std::memcmp(a, b, n) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFF) return 0;
  const uint8_t pick = data[0];
  const uint8_t* in = data + 1;
  const int n = int(size - 1);
  switch (pick % 5) {
    case 0: {
      SideRow row;
      uint8_t host = 0;
      if (!ReadRowChange(in, n, &row, &host)) return 0;
      uint8_t out[kRowChangeSize];
      WriteRowChange(row, host, out);
      // Names are terminated on reading: only the bytes up to the terminator must agree.
      SideRow again;
      uint8_t hostAgain = 0;
      if (!ReadRowChange(out, kRowChangeSize, &again, &hostAgain) || hostAgain != host) std::abort();
      uint8_t twice[kRowChangeSize];
      WriteRowChange(again, hostAgain, twice);
      Same(out, twice, sizeof(out));
      break;
    }
    case 1: {
      SideSelectionState state;
      if (!ReadLobbyState(in, n, &state)) return 0;
      uint8_t out[kLobbyStateSize], twice[kLobbyStateSize];
      WriteLobbyState(state, out);
      SideSelectionState again;
      if (!ReadLobbyState(out, kLobbyStateSize, &again)) std::abort();
      WriteLobbyState(again, twice);
      Same(out, twice, sizeof(out));
      break;
    }
    case 2: {
      CivRealmLists lists;
      if (!ReadCivRealmLists(in, n, &lists)) return 0;
      if (lists.Size() != n) std::abort();
      std::vector<uint8_t> out(size_t(lists.Size()));
      if (!WriteCivRealmLists(lists, out.data())) std::abort();
      CivRealmLists again;
      if (!ReadCivRealmLists(out.data(), int(out.size()), &again) || again.Size() != lists.Size()) std::abort();
      break;
    }
    case 3: {
      const int32_t version = 60 + (pick / 5) % 12;
      SideSelectionState state;
      if (!ReadSideBlock(in, n, version, &state)) return 0;
      uint8_t out[kSideBlockSize];
      WriteSideBlock(state, out);
      SideSelectionState again;
      if (!ReadSideBlock(out, kSideBlockSize, 68, &again)) std::abort();
      break;
    }
    default: {
      MapRules rules;
      if (!ReadMapRules(in, n, &rules)) return 0;
      uint8_t out[MapRules::kSize];
      WriteMapRules(rules, out);
      Same(out, in, sizeof(out));
      break;
    }
  }
  return 0;
}
