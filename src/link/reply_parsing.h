// Cutting the received byte stream into CI-V frames and acting on them.
#pragma once

#include <string>
#include <string_view>

namespace rcv {

struct ProgramState;

// The most bytes FrameBuffer keeps while no end byte arrives.  Past it only
// the tail that can still begin a frame is kept; a frame longer than this is
// dropped.
inline constexpr std::size_t kFrameBufferLimit = 256;

// Moves RxBuffer into FrameBuffer and handles every complete frame.
void ProcessReceived(ProgramState& s);
// Acts on one frame (preamble and end byte removed, at least 3 bytes).
void HandleFrame(ProgramState& s, std::string_view frame);
// The FrequencyText of a frequency report whose first frequency byte is at
// position p (from 1), or the no-frequency text for FF (and for a report too
// short to hold five bytes, which the caller does not pass).
std::string DecodeFrequency(std::string_view frame, int p);

}  // namespace rcv
