// Writing answers the way rigctld writes them.  A set answers "RPRT n"; a
// get answers its values, one a line, or "RPRT n" alone when it fails.  An
// extended answer first repeats the command ("set_freq: 145000000"), then
// gives "Key: value" lines and ends with "RPRT n"; its lines are separated
// by the character that asked for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rigctld/command_reader.h"

namespace rcv {

// Hamlib's error codes, as they go on the wire.
inline constexpr int kRigOk = 0;
inline constexpr int kRigInvalid = -1;   // a bad argument
inline constexpr int kRigTimeout = -5;   // the receiver did not answer
inline constexpr int kRigRejected = -9;  // refused: by the receiver, or by the desk now
inline constexpr int kRigNotAvailable = -11;

struct AnswerValue {
  std::string key;    // "Frequency"; empty for a block of text given as it is
  std::string value;  // "145010000"
};

// The answer to `command` that ended with `code` and, for a get that
// succeeded, gave `values`.
std::string Answer(const Command& command, int code, const std::vector<AnswerValue>& values = {});

}  // namespace rcv
