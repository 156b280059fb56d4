// The file services: reading whole files and streams, replacing a file
// crash-safely, and the program's error numbers for failed file operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace rcv {

// The error number of a failed file operation.  A missing name is "File not
// found" when reading, but "Path not found" when creating (a directory is
// missing).  EIO counts as a media error, never as 57, which would make the
// error handler repeat a serial transfer.
int FileErrorNumber(int error, bool creating);

// The failure of a file operation on `name` with the system's `error`.
ProgramError FileError(const std::string& name, int error, bool creating);

// The system's words for an error number (translated under some locales),
// in UTF-8.
std::string SystemReason(int error);

// True when the file can be opened for reading.  Never creates it.
bool FileExists(const std::string& name);

// True when anything at all stands under the name, readable or not.
bool PathExists(const std::string& name);

// The whole file; throws ProgramError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& name);

// The file a name stands for once symbolic links are followed (the name
// itself when it is no link).  A link to a missing file gives that file.
std::string LinkTarget(const std::string& name);

// Replaces the file `name` (through a symbolic link: the file it names) with
// `bytes` so that a crash leaves either the old or the new file whole: a
// temporary file "<file>.<pid>-<n>.tmp" beside it is written, synced and
// renamed over it.  When the directory refuses the temporary file, the file
// is rewritten in place instead.  A file its owner made read-only is not
// written (error 70).  The new file keeps the old one's permissions, always
// readable and writable by its owner.  Throws ProgramError naming the file.
void ReplaceFile(const std::string& name, std::string_view bytes);

// Removes the temporary files that saves of `name` interrupted by a crash
// left beside it: exactly "<file>.<pid>-<n>.tmp", where no process <pid>
// runs any more and that nobody has written for 10 minutes.
void RemoveStaleTemporaries(const std::string& name);
// Why `path` cannot name a file to edit: "" when it names a regular file or
// nothing yet (the editor creates it), else the system's reason or "not a
// regular file".
std::string EditableFileProblem(const std::string& path);

// A regular file read from the start, piece by piece.  Anything else under
// the name (a directory, a device, a FIFO) is refused: it may block, never
// end, or hold no text at all.  Failures come back as the system's reason.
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
