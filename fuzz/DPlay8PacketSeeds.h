// The seeds of fuzz_dplay8_packet, written with the session layer's own writer: one of each
// packet kind a host or a client receives, and the two search datagrams.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/dplay8/DPlay8Wire.h"

// Builds a list of named byte strings, each one packet laid out field by field. The local `add`
// gives every filler an empty buffer, a Writer over it and the same GUID, then stores the bytes
// under the seed's name. The fillers capture nothing, which is what lets them pass as plain
// function pointers. Session packets open with a one-byte kind, the two search datagrams with a
// four-byte magic instead.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> dplay8_packet_seeds() {
  using namespace dp8wire;
  const GUID app = {0x7C1D2B90u, 0x4E1F, 0x4A5C, {0xB3, 0x0E, 0x61, 0x9D, 0x2A, 0x75, 0xC4, 0x18}};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  auto add = [&](const char* name, void (*fill)(Writer&, const GUID&)) {
    std::vector<uint8_t> bytes;
    Writer w(&bytes);
    fill(w, app);
    seeds.emplace_back(name, bytes);
  };
  add("hello", [](Writer& w, const GUID& g) {
    w.U8(kHello);
    w.U32(kMagic);
    w.U16(kVersion);
    w.Guid(g);
    // "Ann" as little-endian UTF-16 with its terminator: four units of two bytes, 8 in all.
    uint8_t block[8] = {'A', 0, 'n', 0, 'n', 0, 0, 0};
    WriteInfo(w, u"Ann", block, sizeof(block));
  });
  add("welcome", [](Writer& w, const GUID& g) {
    w.U8(kWelcome);
    w.U32(3);
    w.U32(2);
    w.U32(4);
    w.Guid(g);
    // Counts units without a terminator: "Test Game" is 9.
    w.U16(9);
    w.Units(u"Test Game", 9);
    // Must equal the number of entries that follow, each an id, flags and an info.
    w.U8(2);
    w.U32(2);
    w.U32(DPNPLAYER_HOST);
    WriteInfo(w, u"Hal", nullptr, 0);
    w.U32(3);
    w.U32(0);
    WriteInfo(w, u"Ann", nullptr, 0);
  });
  add("refuse", [](Writer& w, const GUID&) {
    w.U8(kRefuse);
    w.U32(0x80158560u);
  });
  add("player_add", [](Writer& w, const GUID&) {
    w.U8(kPlayerAdd);
    w.U32(4);
    WriteInfo(w, u"Bob", "x", 1);
  });
  add("player_remove", [](Writer& w, const GUID&) {
    w.U8(kPlayerRemove);
    w.U32(4);
  });
  add("send", [](Writer& w, const GUID&) {
    w.U8(kSend);
    w.U32(0);
    w.U8(kFlagGuaranteed);
    // The escape \x01 ends at 'h', no hex digit, so this is 2 + 5 = 7 bytes.
    w.Bytes("\x2c\x01hello", 7);
  });
  add("relay", [](Writer& w, const GUID&) {
    w.U8(kRelay);
    w.U32(3);
    w.U8(0);
    w.Bytes("\x2c\x01hi", 4);
  });
  add("info", [](Writer& w, const GUID&) {
    w.U8(kInfo);
    WriteInfo(w, u"Ann", "abcd", 4);
  });
  add("info_update", [](Writer& w, const GUID&) {
    w.U8(kInfoUpdate);
    w.U32(3);
    WriteInfo(w, u"Ann", "abcd", 4);
  });
  add("terminate", [](Writer& w, const GUID&) {
    w.U8(kTerminate);
    w.U32(0x80158270u);
  });
  add("keep_alive", [](Writer& w, const GUID&) { w.U8(kKeepAlive); });
  add("enum_query", [](Writer& w, const GUID& g) {
    w.U32(kEnumQueryMagic);
    w.U16(kVersion);
    w.Guid(g);
    w.U32(77);
  });
  add("enum_response", [](Writer& w, const GUID& g) {
    w.U32(kEnumResponseMagic);
    w.U16(kVersion);
    // The same 77 as in the query seed, so the two make a pair.
    w.U32(77);
    w.Guid(g);
    w.U32(4);
    w.U32(1);
    w.U16(9);
    w.Units(u"Test Game", 9);
  });
  return seeds;
}
