/*
 * Names each folder after the process id and a process-wide counter, so folders differ within one
 * run and between test processes running at once. Leftovers from an earlier process with the same
 * id are removed first. The destructor ignores errors so that it never throws.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace velmora::testing {

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace velmora::testing
