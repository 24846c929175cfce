#pragma once

#include <string>

namespace velmora {

// The program's registration, for the current user, as the one that opens
// .mjpg and .mjpeg files: keys in the registry hive (the file-type class
// "Quorvane", the two extension keys, the open command and a user choice per
// extension), which the desktop follows: a desktop entry, the MIME type of
// Motion-JPEG files with its globs, and the user's default for that type.
class FileAssociations {
 public:
  explicit FileAssociations(std::string program_path) : program_path_(std::move(program_path)) {}

  // The class key alone decides.
  bool IsRegistered() const;
  // Writes the keys and the desktop files; does nothing when registered.
  // Throws std::runtime_error "Failed to set data for '<name>'" when a
  // value cannot be written (keys written before stay), and the usual
  // "Cannot create file" text when a desktop file cannot be written.
  void Register();
  // Deletes the extension keys and the class key with their subkeys, and
  // our desktop files and default; does nothing when not registered.
  void Unregister();

  const std::string& program_path() const { return program_path_; }

 private:
  std::string program_path_;
};

}  // namespace velmora
