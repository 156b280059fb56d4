// Whatever a rigctld client sends, in whatever pieces: the reader keeps its
// bounds, every command read moves on through its line, and every answer
// is whole lines; a frequency that passes is within the receiver's range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rigctld/answers.h"
#include "rigctld/command_reader.h"
#include "rigctld/rig_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says where the input is cut in two packets.
  const std::size_t cut = 1 + data[0] % size;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  rcv::LineReader reader;
  for (std::string_view packet : {input.substr(0, cut - 1), input.substr(cut - 1)}) {
    if (!reader.Feed(packet)) return 0;  // the client would be closed
    while (auto line = reader.NextLine()) {
      if (line->size() > rcv::kLongestCommandLine) std::abort();
      if (line->find('\n') != std::string::npos) std::abort();
      std::size_t at = 0;
      for (;;) {
        const std::size_t before = at;
        const auto command = rcv::NextCommand(*line, at);
        if (at > line->size()) std::abort();
        if (!command) break;
        if (at == before) std::abort();  // would read the same command for ever
        for (const int code : {0, -1, -11}) {
          const std::string answer =
              rcv::Answer(*command, code, {{"Frequency", "145010000"}, {"", "0\n"}});
          if (answer.empty() || answer.back() != '\n') std::abort();
        }
        for (const std::string& argument : command->arguments) {
          if (const auto hz = rcv::HertzArgument(argument)) {
            if (*hz < rcv::kLowestHertz || *hz > rcv::kHighestHertz) std::abort();
            if (rcv::HertzOf(rcv::FrequencyTextOf(*hz)) != *hz) std::abort();
          }
          if (const auto mode = rcv::DeskModeOf(argument)) {
            if (!rcv::HamlibModeOf(*mode)) std::abort();
          }
        }
      }
    }
  }
  return 0;
}
