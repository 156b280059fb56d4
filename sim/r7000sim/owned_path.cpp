/*
 * Records a path's device and inode once it is made, and later unlinks the path only while lstat
 * still finds that same file.
 */
#include "owned_path.h"

#include <sys/stat.h>
#include <unistd.h>

namespace r7000sim {

void OwnedPath::Remember() {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    dev = st.st_dev;
    ino = st.st_ino;
  }
}

void OwnedPath::RemoveIfOurs() const {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) unlink(path.c_str());
}

}  // namespace r7000sim
