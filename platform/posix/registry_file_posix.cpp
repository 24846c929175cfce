#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

// A damaged hive is kept for the user to look at, never overwritten.
bool MoveAside(const std::string& path) {
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    struct stat existing {};
    if (::lstat(aside.c_str(), &existing) == 0) continue;
    return ::rename(path.c_str(), aside.c_str()) == 0;
  }
  return false;
}

}  // namespace

std::string RegistryAccessor::HivePath() {
  return DataFolder() + "/Ostrevane/hkcu.reg";
}

// Reading needs no lock: every save replaces the file whole. Writing does,
// and a hive that could not be read, or not be kept aside, is never
// written over.
RegistryAccessor::RegistryAccessor() : path_(HivePath()) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
  lock_fd_ = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ >= 0) {
    while (::flock(lock_fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  writable_ = lock_fd_ >= 0;
  const FileContent text = ReadWholeFile(path_, kMaxHiveBytes);
  if (text.error == ENOENT) return;
  if (text.error != 0 && text.error != EFBIG) {
    writable_ = false;
    return;
  }
  std::optional<RegistryHive> hive;
  if (text.ok()) hive = RegistryHive::FromRegText(text.bytes);
  if (hive) {
    hive_ = std::move(*hive);
  } else if (!writable_ || !MoveAside(path_)) {
    writable_ = false;
  }
}

RegistryAccessor::~RegistryAccessor() {
  if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

bool RegistryAccessor::KeyExists(std::string_view path) const {
  return hive_.Exists(path);
}

std::optional<std::string> RegistryAccessor::ReadString(std::string_view path,
                                                        std::string_view name) const {
  return hive_.GetString(path, name);
}

bool RegistryAccessor::CreateKey(std::string_view path) {
  // Created in memory; it reaches the file with the next value written, or
  // that write fails.
  return hive_.Create(path);
}

void RegistryAccessor::WriteString(std::string_view path, std::string_view name,
                                   std::string_view data) {
  if (!writable_ || !hive_.SetString(path, name, data) || !Save()) {
    throw std::runtime_error("Failed to set data for '" + std::string(name) + "'");
  }
}

bool RegistryAccessor::DeleteKey(std::string_view path) {
  if (!writable_ || !hive_.Delete(path)) return false;
  return Save();
}

// A hive whose text would pass the bound is not written at all, so that the
// file on disk stays as it was.
bool RegistryAccessor::Save() const {
  if (hive_.RegTextSize() > kMaxSaveBytes) return false;
  const std::string text = hive_.ToRegText();
  try {
    WriteWholeFile(path_, text);
    return true;
  } catch (const FileWriteError&) {
    return false;
  }
}

}  // namespace velmora
