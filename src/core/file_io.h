// Whole-file reading and the program's error numbers for failed file
// operations, shared by the settings file and the frequency database.
#pragma once

#include <string>

namespace rcv {

// The error number of a failed file operation.  A missing name is "File not
// found" when reading, but "Path not found" when creating (a directory is
// missing).  EIO counts as a media error, never as 57, which would make the
// error handler repeat a serial transfer.
int FileErrorNumber(int error, bool creating);

// True when anything at all stands under the name, readable or not.
bool PathExists(const std::string& name);

// The whole file; throws ProgramError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& name);

}  // namespace rcv
