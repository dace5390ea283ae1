/*
 * Times the compressed file class writing a whole buffer and reading it back, at 300,000 bytes and
 * at 4 MiB. Both benchmarks make the same bytes and use the same file name, and the reader writes
 * the file itself first, so either can run alone. Opening and closing the stream is part of each
 * timed pass, and the rate counts uncompressed bytes.
 */
#include "Framework/Base/cCompressedFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Scenario-sized streams: write one, then read it back whole.
std::vector<unsigned char> ScenarioLikeBytes(size_t size) {
  std::vector<unsigned char> bytes(size);
  unsigned seed = 91;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 214013u + 2531011u;
    // Of every 64 bytes the first 48 repeat the ramp 0 to 15 three times and pack well, while the
    // last 16 are noise that hardly packs: byte 70 is 6, and byte 112 comes from the generator.
    bytes[i] = static_cast<unsigned char>((i % 64 < 48) ? (i & 0x0F) : (seed >> 16));
  }
  return bytes;
}

std::string BenchFile() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/quelmarch_bench.qsc";
}

void BM_CompressedWrite(benchmark::State& state) {
  const auto bytes = ScenarioLikeBytes(static_cast<size_t>(state.range(0)));
  const std::string name = BenchFile();
  for (auto _ : state) {
    cCompressedFile file;
    file.Open(name.c_str(), 2);
    file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CompressedWrite)->Arg(300000)->Arg(4 << 20);

void BM_CompressedRead(benchmark::State& state) {
  const auto bytes = ScenarioLikeBytes(static_cast<size_t>(state.range(0)));
  const std::string name = BenchFile();
  {
    cCompressedFile file;
    file.Open(name.c_str(), 2);
    file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Close();
  }
  std::vector<unsigned char> back(bytes.size());
  for (auto _ : state) {
    cCompressedFile file;
    if (!file.Open(name.c_str(), 1)) state.SkipWithError("stream did not open");
    benchmark::DoNotOptimize(file.Read(back.data(), static_cast<int32_t>(back.size())));
    file.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CompressedRead)->Arg(300000)->Arg(4 << 20);

}  // namespace QM_FILE_LOCAL
