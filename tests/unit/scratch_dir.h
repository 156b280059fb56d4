// A fresh temporary directory made current for the length of a test.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rcv::test {

class ScratchDir {
 public:
  // Records the current directory before changing it, so the destructor can return there; mkdtemp
  // makes a new uniquely named directory from the XXXXXX pattern.
  ScratchDir() {
    old_ = std::filesystem::current_path();
    char pattern[] = "/tmp/rcvdesk-test-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::current_path(path_);
  }
  // Leaves the scratch directory before removing it; the error_code overload keeps a failed
  // removal from throwing out of a destructor.
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Copying is deleted because two copies would each restore the directory and remove the same
  // tree.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

// Sets the file's modification time `minutes` into the past.
inline void AgeFile(const std::string& name, int minutes) {
  std::filesystem::last_write_time(
      name, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes));
}

// Binary mode returns the bytes unchanged, so expected "\r\n" line endings compare exactly.
inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

}  // namespace rcv::test
