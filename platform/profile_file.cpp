/*
 * Reads and edits INI-style profile files, keeping every untouched byte as it was. The text is
 * split once into lines stored as offset, length and ending width. Section and key names match
 * case-insensitively in ASCII. Get returns the first match in the first matching section; With
 * replaces or inserts one entry; Without drops every match in that section. Each edit yields a
 * whole new text that replaces the file. A missing file reads as empty but writable, while other
 * read errors make writes fail.
 */
#include "platform/profile_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/whole_file.h"

namespace velmora {
namespace {

// The UTF-8 byte order mark; when present, it is written back at the start of every edited text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// Takes the text between '[' and the first ']', trimmed; anything after ']' is ignored. "[ Default
// Applications ] x" gives "Default Applications".
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// The name is what lies before the first '=', trimmed. A line without '=' never matches any key.
bool IsKey(std::string_view line, std::string_view key) {
  const std::size_t eq = line.find('=');
  return eq != std::string_view::npos && SameName(Trim(line.substr(0, eq)), key);
}

// A missing file, or a path through something that is not a folder, makes the profile start empty.
bool Missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

bool Store(const std::string& path, const std::string& content) {
  try {
    WriteWholeFile(path, content);
    return true;
  } catch (const FileWriteError&) {
    return false;
  }
}

}  // namespace

ProfileText ProfileText::Read(const std::string& path) {
  FileContent file = ReadWholeFile(path, kMaxProfileBytes);
  if (!file.ok()) {
    ProfileText text;
    // Only a missing file leaves the profile writable. Any other error, including EFBIG past
    // kMaxProfileBytes, keeps an unread file from being overwritten.
    text.readable_ = Missing(file.error);
    return text;
  }
  return Parse(std::move(file.bytes));
}

ProfileText ProfileText::Parse(std::string content_bytes) {
  ProfileText text;
  text.content_ = std::move(content_bytes);
  const std::string_view content = text.content_;
  std::size_t at = 0;
  if (content.starts_with(kByteOrderMark)) {
    text.byte_order_mark_ = true;
    at = kByteOrderMark.size();
  }
  // One pass over the content, the lines kept as places in it.
  while (at < content.size()) {
    // "\r\n" counts as one ending of width 2, and a lone '\r' or '\n' as width 1. Example:
    // "a\r\nb" gives lines {0,1,2} and {3,1,0}.
    const std::size_t end = content.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      text.lines_.push_back({at, content.size() - at, 0});
      break;
    }
    const std::size_t ending = content.substr(end, 2) == "\r\n" ? 2 : 1;
    text.lines_.push_back({at, end - at, ending});
    at = end + ending;
  }
  return text;
}

std::optional<std::pair<std::size_t, std::size_t>> ProfileText::FindSection(
    std::string_view section) const {
  // The range is half-open, from the line after the header to the next header. Example: lines [S],
  // a=1, [T] give (1, 2).
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(Text(lines_[i]));
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !SectionName(Text(lines_[end]))) ++end;
    return std::make_pair(i + 1, end);
  }
  return std::nullopt;
}

// New lines copy the first line's ending, so a CRLF file stays CRLF.
std::string_view ProfileText::NewLineEnding() const {
  if (!lines_.empty() && lines_.front().ending > 0) return Ending(lines_.front());
  return "\n";
}

std::optional<std::string> ProfileText::Get(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  for (std::size_t i = range->first; i < range->second; ++i) {
    const std::string_view line = Text(lines_[i]);
    if (!IsKey(line, key)) continue;
    // The value is taken after the first '=' and trimmed, and one pair of matching quotes is
    // stripped: k = "a b" gives a b.
    std::string_view value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> ReadProfileString(const std::string& path, std::string_view section,
                                             std::string_view key) {
  return ProfileText::Read(path).Get(section, key);
}

std::string ProfileText::With(std::string_view section, std::string_view key,
                              std::string_view value) const {
  const std::string_view ending = NewLineEnding();
  const std::string entry = std::string(key) + "=" + std::string(value);
  const auto range = FindSection(section);
  // Where the entry goes: over the key's own line, after the section's last
  // line that is not blank, or at the end in a new section.
  std::optional<std::size_t> replace;
  // Blank lines before the next section stay below the new entry. Example: [S], a=1, blank, [T]
  // gives insert_at 2, just after a=1.
  std::size_t insert_at = lines_.size();
  if (range) {
    insert_at = range->first;
    // Stops at the first matching key, so later duplicates are left as they are.
    for (std::size_t i = range->first; i < range->second && !replace; ++i) {
      if (IsKey(Text(lines_[i]), key)) {
        replace = i;
      } else if (!Trim(Text(lines_[i])).empty()) {
        insert_at = i + 1;
      }
    }
  }
  std::string out(byte_order_mark_ ? kByteOrderMark : std::string_view());
  out.reserve(content_.size() + entry.size() + section.size() + 8);
  const auto line_end = [&](std::size_t i) {
    return lines_[i].ending > 0 ? Ending(lines_[i]) : ending;
  };
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (replace == i) {
      out += entry;
      out += Ending(lines_[i]);
      continue;
    }
    out += Text(lines_[i]);
    // A last line without its end gets one when something follows it.
    const bool followed = !replace && (i + 1 == insert_at || i + 1 < lines_.size());
    out += followed ? line_end(i) : Ending(lines_[i]);
    if (!replace && range && i + 1 == insert_at) {
      out += entry;
      out += ending;
    }
  }
  // Example: an empty file becomes the header line followed by the entry, each ended with "\n".
  if (!range) {
    out += "[";
    out += section;
    out += "]";
    out += ending;
    out += entry;
    out += ending;
  }
  return out;
}

std::optional<std::string> ProfileText::Without(std::string_view section,
                                                std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  std::string out(byte_order_mark_ ? kByteOrderMark : std::string_view());
  bool deleted = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i >= range->first && i < range->second && IsKey(Text(lines_[i]), key)) {
      deleted = true;
      continue;
    }
    out += Text(lines_[i]);
    out += Ending(lines_[i]);
  }
  // Nothing deleted gives nullopt, which DeleteProfileKey treats as success without writing.
  if (!deleted) return std::nullopt;
  return out;
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  const ProfileText text = ProfileText::Read(path);
  // An unreadable file fails before anything is stored, so it is never replaced.
  return text.readable() && Store(path, text.With(section, key, value));
}

bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key) {
  const ProfileText text = ProfileText::Read(path);
  if (!text.readable()) return false;
  const std::optional<std::string> without = text.Without(section, key);
  // A missing section or key counts as already deleted.
  return !without || Store(path, *without);
}

}  // namespace velmora
