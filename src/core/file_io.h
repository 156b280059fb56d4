// Whole-file reading and the program's error numbers for failed file
// operations, shared by the settings file and the frequency database.
#pragma once

#include <cstddef>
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

// Why `path` cannot name a file to edit: "" when it names a regular file or
// nothing yet (the editor creates it), else the system's reason or "not a
// regular file".
std::string EditableFileProblem(const std::string& path);

// A regular file read from the start, piece by piece.  Anything else under
// the name (a directory, a device, a FIFO) is refused: it may block, never
// end, or hold no text at all.  Failures come back as the system's reason,
// in code page 437 for the screen.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // `path` as the file system spells it.  "" when open, else why not
  // ("No such file or directory", "not a regular file", ...).
  std::string Open(const std::string& path);
  // Up to `size` bytes into `into`; 0 at the end of the file.  Sets
  // `problem` and returns 0 when the read fails.
  std::size_t Read(char* into, std::size_t size, std::string& problem);

 private:
  int fd_ = -1;
};

}  // namespace rcv
