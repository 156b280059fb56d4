// Byte strings written as lists of numbers, for frames in tests.
#pragma once

#include <string>
#include <vector>

namespace rcv {

inline std::string Bytes(const std::vector<int>& values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

}  // namespace rcv
