// A link or socket this run made in the file system.
#pragma once

#include <sys/types.h>

#include <string>

namespace r7000sim {

struct OwnedPath {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;

  // Notes which file `path` is, just after making it.
  void Remember();
  // Removes `path` when it is still the file this run made, so one made
  // since by someone else is left alone.
  void RemoveIfOurs() const;
};

}  // namespace r7000sim
