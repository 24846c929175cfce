#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile_file.h"

namespace velmora {

// A read integer: decimal, or hexadecimal after "$", "0x", "0X", "x" or
// "X"; leading blanks and one sign allowed. Nothing for any other text, a
// decimal outside the 32-bit range, or more than eight significant hex digits.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// Typed access to one ini file. The file is read once, at the first read;
// reads give the default for an absent key or an unreadable value. A write
// that fails throws "Unable to write to <path>".
class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t fallback) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  // At most 2047 characters; only a missing key gives the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& fallback) const;

  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const;
  void WriteBool(std::string_view section, std::string_view key, bool value) const;

 private:
  void WriteString(std::string_view section, std::string_view key, const std::string& value) const;
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;

  std::string path_;
  mutable std::optional<ProfileText> text_;
};

}  // namespace velmora
