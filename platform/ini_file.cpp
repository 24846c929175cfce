/*
 * Parses ini integers and gives IniFile typed reads and writes over a cached ProfileText. The
 * first read loads the whole file into text_, and later reads look keys up there. Every write
 * drops that cache, so the next read loads the file again and sees the change.
 */
#include "platform/ini_file.h"

#include <limits>
#include <stdexcept>

namespace velmora {
namespace {

constexpr std::size_t kMaxStringLength = 2047;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool hex = false;
  // A prefix counts only with something after it, so "0x" alone stays as text and then fails as a
  // decimal.
  for (std::string_view prefix : {"$", "0x", "0X", "x", "X"}) {
    if (text.starts_with(prefix) && text.size() > prefix.size()) {
      text.remove_prefix(prefix.size());
      hex = true;
      break;
    }
  }
  if (text.empty()) return std::nullopt;

  if (hex) {
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : text) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      // Leading zeros are not counted, so "$000000FF" passes, while nine digits after the leading
      // zeros fail.
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) return std::nullopt;
      value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    // Eight hex digits are a 32-bit pattern: $FFFFFFFF is -1.
    const auto pattern = static_cast<std::int32_t>(value);
    // The negation is done in unsigned arithmetic: "-$1" gives 0u - 1, which is 0xFFFFFFFF, and
    // that converts to -1.
    return negative ? static_cast<std::int32_t>(0u - value) : pattern;
  }

  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The check runs after each digit, so the int64 never overflows. It lets 2147483648 through so
    // that "-2147483648" parses; without the sign, that value is refused just below.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  if (!text_) text_ = ProfileText::Read(path_);
  return text_->Get(section, key);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
  const auto text = Read(section, key);
  // Text that does not parse gives the fallback, just as an absent key does.
  return text ? ParseIniInteger(*text).value_or(fallback) : fallback;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // Any nonzero integer is true. The fallback goes in as 1 or 0, so a missing or unreadable value
  // keeps it.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& fallback) const {
  const auto text = Read(section, key);
  return text ? text->substr(0, kMaxStringLength) : fallback;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key,
                           std::int32_t value) const {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          const std::string& value) const {
  // The cache is dropped before the write, so even a failed write forces a reload.
  text_.reset();
  if (!WriteProfileString(path_, section, key, value)) {
    throw std::runtime_error("Unable to write to " + path_);
  }
}

}  // namespace velmora
