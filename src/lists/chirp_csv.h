// CHIRP's generic CSV, the usual exchange format of radio programmers:
// reading its rows into list entries, and the rows of the channel export.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lists/list_entry.h"

namespace rcv {

// The header CHIRP writes, every column in its order.
inline constexpr char kChirpHeader[] =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";

// Whether `text` (without a byte-order mark) begins, after comment lines,
// with a CHIRP header: columns named Location, Name and Frequency.
bool LooksLikeChirpCsv(std::string_view text);

// The entries of a CHIRP file, or nothing with `problem` set when the file
// cannot be read as CSV.
std::optional<ListEntries> ReadChirpCsv(std::string_view text, std::string& problem);

// The database's mode letter of a CHIRP mode ("" for a mode it lacks), and
// CHIRP's mode for a channel's mode code.
std::string LetterOfChirpMode(std::string_view mode);
std::string ChirpModeOfCode(std::string_view code);

// One row of the export (with its CR LF): channel number, frequency in Hz,
// mode code, description in UTF-8 and whether the channel is locked out.
std::string ChirpRow(int location, std::int64_t hz, std::string_view code,
                     std::string_view description, bool skip);

}  // namespace rcv
