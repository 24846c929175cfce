#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Profile (ini) files as the program relies on them. Sections and keys
// match without regard to letter case, and the first match wins. Lines end
// in LF, CR LF or a lone CR. A leading UTF-8 byte-order mark is skipped, and
// kept when the file is written again.

// Settings files are small; one larger than this is not read, and never
// written over.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{1} << 20;

// A profile file as read once, answering any number of reads.
class ProfileText {
 public:
  // A missing file reads as empty; one that exists but cannot be read (or
  // is too large) reads as empty too, and says so.
  static ProfileText Read(const std::string& path);
  static ProfileText Parse(std::string content);

  // The whole text with key=value stored, as WriteProfileString stores it.
  std::string With(std::string_view section, std::string_view key, std::string_view value) const;
  // The whole text without the key's lines; nothing when it held none.
  std::optional<std::string> Without(std::string_view section, std::string_view key) const;

  // The stored value with the blanks around it and one pair of enclosing
  // quotes dropped; nothing when the section or key is absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // False for a file that exists but could not be read.
  bool readable() const { return readable_; }

 private:
  // Where a line stands in the content: its text without its line end, then
  // the end ("\n", "\r\n", "\r", or nothing for a last line without one).
  struct Line {
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t ending = 0;
  };
  std::string_view Text(const Line& line) const {
    return std::string_view(content_).substr(line.start, line.length);
  }
  std::string_view Ending(const Line& line) const {
    return std::string_view(content_).substr(line.start + line.length, line.ending);
  }
  // The lines [first, end) of the first section of that name.
  std::optional<std::pair<std::size_t, std::size_t>> FindSection(std::string_view section) const;
  std::string_view NewLineEnding() const;

  std::string content_;
  bool byte_order_mark_ = false;
  std::vector<Line> lines_;
  bool readable_ = true;
};

// ProfileText::Read(path).Get(section, key). Never creates the file.
std::optional<std::string> ReadProfileString(const std::string& path, std::string_view section,
                                             std::string_view key);

// Stores key=value: a key that exists has its line replaced in place, a new
// key goes at the end of its section, a new section at the end of the file,
// and every other line stays byte for byte. The file is created when absent.
// The write lands whole or not at all; false when it did not, or when the
// file exists but could not be read, which is then left as it is.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// Removes the key's lines from the first section of that name, so that the
// key reads as absent; every other line stays. True when the key is gone.
bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key);

}  // namespace velmora
