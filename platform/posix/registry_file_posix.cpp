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
void MoveAside(const std::string& path) {
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    if (!std::filesystem::exists(aside)) {
      std::rename(path.c_str(), aside.c_str());
      return;
    }
  }
}

}  // namespace

std::string RegistryAccessor::HivePath() {
  return XdgDataHome() + "/Ostrevane/hkcu.reg";
}

RegistryAccessor::RegistryAccessor() : path_(HivePath()) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
  lock_fd_ = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) return;  // the hive cannot be used: every key is missing
  while (::flock(lock_fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  const auto text = ReadWholeFile(path_);
  if (!text) return;  // absent, or unreadable as a folder in its place is: empty
  if (auto hive = RegistryHive::FromRegText(*text)) {
    hive_ = std::move(*hive);
  } else {
    MoveAside(path_);
  }
}

RegistryAccessor::~RegistryAccessor() {
  if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

bool RegistryAccessor::KeyExists(std::string_view path) const {
  return lock_fd_ >= 0 && hive_.Exists(path);
}

std::optional<std::string> RegistryAccessor::ReadString(std::string_view path,
                                                        std::string_view name) const {
  if (lock_fd_ < 0) return std::nullopt;
  return hive_.GetString(path, name);
}

bool RegistryAccessor::CreateKey(std::string_view path) {
  if (lock_fd_ < 0) return false;
  // Created in memory; it reaches the file with the next value written.
  return hive_.Create(path);
}

void RegistryAccessor::WriteString(std::string_view path, std::string_view name,
                                   std::string_view data) {
  if (lock_fd_ < 0 || !hive_.SetString(path, name, data) || !Save()) {
    throw std::runtime_error("Failed to set data for '" + std::string(name) + "'");
  }
}

bool RegistryAccessor::DeleteKey(std::string_view path) {
  if (lock_fd_ < 0 || !hive_.Delete(path)) return false;
  return Save();
}

bool RegistryAccessor::Save() const {
  const std::string text = hive_.ToRegText();
  try {
    WriteWholeFile(path_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return true;
  } catch (const FileWriteError&) {
    return false;
  }
}

}  // namespace velmora
