// Any file handed to --import: reading it never fails, and whatever it
// gives is database lines: one CR LF each, UTF-8, a frequency first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/cp437_text.h"
#include "lists/list_entry.h"
#include "lists/list_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto list = rcv::ReadFrequencyList(text, problem);
  if (!list) {
    if (problem.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  for (const rcv::ListEntry& entry : list->entries) {
    const std::string line = rcv::DatabaseLine(entry);
    if (line.find_first_of("\r\n") != line.size() - 2) std::abort();
    if (!rcv::IsUtf8(line)) std::abort();
    if (entry.hz <= 0 || line[0] < '0' || line[0] > '9') std::abort();
    if (entry.mode.size() > 1) std::abort();
  }
  return 0;
}
