// The session layer's per-message costs: reading a relayed message, the host's relay of a
// client's message, and a host's send to itself through its work step (the path every local
// delivery takes).
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/dplay8/DPlay8.h"
#include "Platform/dplay8/DPlay8Machine.h"
#include "Platform/dplay8/DPlay8Wire.h"

namespace QM_FILE_LOCAL {

// Reading a relayed message reads its header only: the payload is handed on where it lies in
// the received packet, so one size tells it all.
void BM_DecodeRelay(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  dp8wire::Writer w(&bytes);
  w.U8(dp8wire::kRelay);
  w.U32(3);
  w.U8(dp8wire::kFlagGuaranteed);
  std::vector<uint8_t> payload(250, 7);
  w.Bytes(payload.data(), payload.size());
  dp8wire::Packet p;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dp8wire::DecodePacket(bytes.data(), bytes.size(), &p));
    benchmark::DoNotOptimize(p.payloadSize);
  }
}
BENCHMARK(BM_DecodeRelay);

// The host's relay of a client's message: the sent packet read, and the relay written with
// the payload copied into the host's reused out buffer, as the host does for each message it
// passes on. This is the cost that grows with the message.
void BM_RelayClientMessage(benchmark::State& state) {
  std::vector<uint8_t> sent;
  dp8wire::Writer in(&sent);
  in.U8(dp8wire::kSend);
  in.U32(0);
  in.U8(dp8wire::kFlagGuaranteed);
  std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 7);
  in.Bytes(payload.data(), payload.size());
  std::vector<uint8_t> out;
  dp8wire::Packet p;
  for (auto _ : state) {
    if (!dp8wire::DecodePacket(sent.data(), sent.size(), &p)) {
      state.SkipWithError("the sent packet did not decode");
      break;
    }
    dp8wire::Writer w(&out);
    w.U8(dp8wire::kRelay);
    w.U32(3);
    w.U8(p.flags & dp8wire::kFlagGuaranteed);
    w.Bytes(p.payload, p.payloadSize);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RelayClientMessage)->Arg(16)->Arg(250)->Arg(4000);

HRESULT CountReceives(void* context, DWORD id, void*) {
  if (id == DPN_MSGID_RECEIVE) ++*static_cast<int*>(context);
  return DPN_OK;
}

void BM_HostSendsToItself(benchmark::State& state) {
  DP8Machine machine;
  machine.loopbackOnly = true;
  int received = 0;
  IDirectPlay8ThreadPool* pool = nullptr;
  IDirectPlay8Peer* peer = nullptr;
  DirectPlay8Create(&machine, CLSID_DirectPlay8ThreadPool, reinterpret_cast<void**>(&pool));
  DirectPlay8Create(&machine, CLSID_DirectPlay8Peer, reinterpret_cast<void**>(&peer));
  pool->Initialize(&received, &CountReceives, 0);
  peer->Initialize(&received, &CountReceives, 0);
  IDirectPlay8Address* device = nullptr;
  DirectPlay8Create(&machine, CLSID_DirectPlay8Address, reinterpret_cast<void**>(&device));
  device->SetSP(&CLSID_DP8SP_TCPIP);
  DWORD port = 0;
  device->AddComponent(DPNA_KEY_PORT, &port, sizeof(port), DPNA_DATATYPE_DWORD);
  DPN_APPLICATION_DESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwMaxPlayers = 4;
  if (FAILED(peer->Host(&desc, &device, 1, nullptr, nullptr, nullptr, 0))) {
    state.SkipWithError("cannot host on the loopback interface");
  }
  device->Release();
  pool->DoWork(0, 0);
  DWORD self = 2;  // a host's own player is the first it gives out
  uint8_t message[64] = {1};
  DPN_BUFFER_DESC buffer{sizeof(message), message};
  for (auto _ : state) {
    peer->SendTo(self, &buffer, 1, 0, nullptr, nullptr, DPNSEND_NOLOOPBACK);
    pool->DoWork(0, 0);
  }
  state.counters["received"] = received;
  peer->Close(0);
  peer->Release();
  pool->Close(0);
  pool->Release();
}
BENCHMARK(BM_HostSendsToItself);

}  // namespace QM_FILE_LOCAL
