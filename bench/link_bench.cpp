// Throughput of the receive path and of one tuning step, measured on the
// virtual platform so that only the program's own work is counted.
#include <benchmark/benchmark.h>

#include <string>

#include "core/program_state.h"
#include "library/frequency_text.h"
#include "link/reply_parsing.h"
#include "link/serial_port.h"
#include "radio/tuning.h"
#include "receiver.h"
#include "screen/layout.h"
#include "sim_peer.h"
#include "virtual_platform.h"

namespace {

// Frequency reports arriving in pieces of 7 bytes, parsed as they come.
void BM_ProcessReceivedReports(benchmark::State& state) {
  rcv::VirtualPlatform io;
  rcv::ProgramState s(io);
  rcv::LoadFieldTable(s);
  const std::string report("\xFE\xFE\xE0\x08\x03\x00\x50\x92\x33\x12\xFD", 11);
  std::string stream;
  for (int i = 0; i < 64; ++i) stream += report;
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += 7) {
      s.RxBuffer.append(stream, at, 7);
      rcv::ProcessReceived(s);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ProcessReceivedReports);

void BM_FormatFrequency(benchmark::State& state) {
  double f = 145.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rcv::FormatFrequency(f));
    f += 0.0125;
    if (f > 1998.0) f = 25.0;
  }
}
BENCHMARK(BM_FormatFrequency);

// One Up-arrow step: set frequency, echo, read frequency, report, display.
void BM_FreqUpExchange(benchmark::State& state) {
  rcv::VirtualPlatform io;
  r7000::Receiver rx;
  rcv::test::SimPeer peer(rx);
  peer.Attach(io);
  io.OpenSerial(1, 1200);
  rcv::ProgramState s(io);
  s.PortOpen = true;
  rcv::InstallReceivePath(s);
  s.ErrorHandlerInForce = true;
  rcv::LoadFieldTable(s);
  rcv::LoadIncrementPresets(s);
  for (auto _ : state) {
    rcv::FreqUp(s);
    if (s.Frequency > "1900") s.Frequency = "0145.010000";
  }
}
BENCHMARK(BM_FreqUpExchange);

}  // namespace
