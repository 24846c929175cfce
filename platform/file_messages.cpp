/*
 * Builds the one "cannot use a file" text from an action, a path made absolute and normalized, and
 * an errno value; the FileWriteError overload turns the error's stage into create or write and
 * passes it on.
 */
#include "platform/file_messages.h"

#include <cstring>
#include <filesystem>

#include "platform/whole_file.h"

namespace velmora {

std::string CannotFileMessage(FileAction action, const std::string& path, int error_number) {
  const char* verb = action == FileAction::kOpen     ? "open"
                     : action == FileAction::kCreate ? "create"
                                                     : "write";
  // A failure to make the path absolute is not reported; the message is built anyway.
  std::error_code ignored;
  const std::string full_path =
      std::filesystem::absolute(path, ignored).lexically_normal().string();
  return std::string("Cannot ") + verb + " file \"" + full_path + "\". " +
         std::strerror(error_number);
}

std::string CannotFileMessage(const FileWriteError& error) {
  return CannotFileMessage(
      error.stage() == FileWriteError::Stage::kCreate ? FileAction::kCreate : FileAction::kWrite,
      error.path(), error.error_number());
}

}  // namespace velmora
