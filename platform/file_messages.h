#pragma once

#include <string>

namespace velmora {

enum class FileAction { kOpen, kCreate, kWrite };

// The one text for a file the program could not use: Cannot open file (or
// create, or write), the full path in double quotes, a full stop, a blank
// and the system's reason, as "Cannot open file "/a/b.mjpg". No such file
// or directory".
std::string CannotFileMessage(FileAction action, const std::string& path, int error_number);

class FileWriteError;
// "Cannot create file" or "Cannot write file", as far as the write came.
std::string CannotFileMessage(const FileWriteError& error);

}  // namespace velmora
