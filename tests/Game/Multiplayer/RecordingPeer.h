// A peer object that only records what is sent through it and answers each send with the
// result the test chose: the message sender's view of the network, without one.
#pragma once

#include <cstdint>
#include <vector>

#include "InertPeer.h"
#include "Platform/win32/LittleEndian.h"

class RecordingPeer : public InertPeer {
public:
  struct Sent {
    DPNID target;
    DWORD flags;
    std::vector<uint8_t> bytes;
    int16_t Id() const { return bytes.size() >= 2 ? le_i16(bytes.data()) : -1; }
  };
  std::vector<Sent> sent;
  HRESULT answer = DPN_OK;  // what every SendTo answers

  HRESULT SendTo(DPNID target, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*, DPNHANDLE*,
                 DWORD flags) override {
    Sent s{target, flags, {}};
    for (DWORD i = 0; i < count; ++i)
      s.bytes.insert(s.bytes.end(), buffers[i].pBufferData, buffers[i].pBufferData + buffers[i].dwBufferSize);
    if (answer == DPN_OK || answer == DPNSUCCESS_PENDING) sent.push_back(s);
    return answer;
  }
};
