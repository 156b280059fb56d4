// A private working directory for a fuzz target, made current once: on
// /dev/shm where there is one, so that the saves' syncs cost nothing.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace rcv::fuzz {

inline void EnterScratchDirectory() {
  static const bool entered = [] {
    struct stat st {};
    std::string pattern =
        (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp");
    pattern += "/rcvdesk-fuzz-XXXXXX";
    const char* dir = ::mkdtemp(pattern.data());
    if (dir == nullptr || ::chdir(dir) != 0) std::abort();
    return true;
  }();
  (void)entered;
}

inline void WriteFile(const char* name, const char* data, std::size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace rcv::fuzz
