#include "platform/profile_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/whole_file.h"

namespace velmora {
namespace {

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

std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

bool IsKey(std::string_view line, std::string_view key) {
  const std::size_t eq = line.find('=');
  return eq != std::string_view::npos && SameName(Trim(line.substr(0, eq)), key);
}

bool Missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

// Lines to write: each either one of the file's own, or a new one.
struct OutLine {
  std::string text;
  std::string ending;
};

bool Store(const std::string& path, bool byte_order_mark, const std::vector<OutLine>& lines) {
  std::string content(byte_order_mark ? kByteOrderMark : std::string_view());
  for (const OutLine& line : lines) {
    content += line.text;
    content += line.ending;
  }
  try {
    WriteWholeFile(path, content);
    return true;
  } catch (const FileWriteError&) {
    return false;
  }
}

}  // namespace

ProfileText ProfileText::Read(const std::string& path) {
  ProfileText text;
  FileContent file = ReadWholeFile(path, kMaxProfileBytes);
  if (!file.ok()) {
    text.readable_ = Missing(file.error);
    return text;
  }
  text.content_ = std::move(file.bytes);
  const std::string_view content = text.content_;
  std::size_t at = 0;
  if (content.starts_with(kByteOrderMark)) {
    text.byte_order_mark_ = true;
    at = kByteOrderMark.size();
  }
  // One pass over the content, the lines kept as places in it.
  while (at < content.size()) {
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
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(Text(lines_[i]));
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !SectionName(Text(lines_[end]))) ++end;
    return std::make_pair(i + 1, end);
  }
  return std::nullopt;
}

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

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  const ProfileText text = ProfileText::Read(path);
  if (!text.readable()) return false;
  const std::string ending(text.NewLineEnding());
  std::vector<OutLine> lines;
  lines.reserve(text.lines_.size() + 2);
  for (const ProfileText::Line& line : text.lines_) {
    lines.push_back({std::string(text.Text(line)), std::string(text.Ending(line))});
  }
  const std::string entry = std::string(key) + "=" + std::string(value);

  if (const auto range = text.FindSection(section)) {
    std::size_t insert_at = range->first;
    for (std::size_t i = range->first; i < range->second; ++i) {
      if (IsKey(lines[i].text, key)) {
        lines[i].text = entry;
        return Store(path, text.byte_order_mark_, lines);
      }
      if (!Trim(lines[i].text).empty()) insert_at = i + 1;
    }
    if (lines[insert_at - 1].ending.empty()) lines[insert_at - 1].ending = ending;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), OutLine{entry, ending});
  } else {
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;
    lines.push_back({"[" + std::string(section) + "]", ending});
    lines.push_back({entry, ending});
  }
  return Store(path, text.byte_order_mark_, lines);
}

bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key) {
  const ProfileText text = ProfileText::Read(path);
  if (!text.readable()) return false;
  const auto range = text.FindSection(section);
  if (!range) return true;
  std::vector<OutLine> lines;
  bool deleted = false;
  for (std::size_t i = 0; i < text.lines_.size(); ++i) {
    const ProfileText::Line& line = text.lines_[i];
    if (i >= range->first && i < range->second && IsKey(text.Text(line), key)) {
      deleted = true;
      continue;
    }
    lines.push_back({std::string(text.Text(line)), std::string(text.Ending(line))});
  }
  return !deleted || Store(path, text.byte_order_mark_, lines);
}

}  // namespace velmora
