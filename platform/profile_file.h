#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Profile (ini) files as the program relies on them. Sections and keys
// match without regard to letter case, and the first match wins.

// The stored value with the blanks around it and one pair of enclosing
// quotes dropped; nothing when the file, section or key is absent. Never
// creates the file.
std::optional<std::string> ReadProfileString(const std::string& path, std::string_view section,
                                             std::string_view key);

// Stores key=value: a key that exists has its line replaced in place, a new
// key goes at the end of its section, a new section at the end of the file,
// and every other line stays byte for byte. The file is created when absent.
// The write lands whole or not at all; false when it did not.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// Removes the key's line, the first match in the first section of that
// name; every other line stays. True when the key is gone afterwards.
bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key);

}  // namespace velmora
