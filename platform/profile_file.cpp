#include <algorithm>
#include <vector>

#include "platform/profile_file.h"
#include "platform/whole_file.h"

namespace velmora {
namespace {

struct Line {
  std::string text;    // without its line ending
  std::string ending;  // "\n", "\r\n" or "" for a last line without one
};

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t lf = content.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    const bool crlf = lf > start && content[lf - 1] == '\r';
    lines.push_back({content.substr(start, lf - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
    start = lf + 1;
  }
  return lines;
}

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

// The lines [first, end) of the first section of that name; nothing when absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const std::vector<Line>& lines,
                                                               std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text)) ++end;
    return std::make_pair(i + 1, end);
  }
  return std::nullopt;
}

// The write lands whole or not at all.
bool Store(const std::string& path, const std::vector<Line>& lines) {
  std::string content;
  for (const Line& line : lines) content += line.text + line.ending;
  try {
    WriteWholeFile(path, content);
    return true;
  } catch (const FileWriteError&) {
    return false;
  }
}

}  // namespace

std::optional<std::string> ReadProfileString(const std::string& path, std::string_view section,
                                             std::string_view key) {
  const FileContent content = ReadWholeFile(path);
  if (!content.ok()) return std::nullopt;
  const std::vector<Line> lines = SplitLines(content.bytes);
  const auto range = FindSection(lines, section);
  if (!range) return std::nullopt;
  for (std::size_t i = range->first; i < range->second; ++i) {
    const std::string_view line = lines[i].text;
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

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::vector<Line> lines = SplitLines(ReadWholeFile(path).bytes);
  const std::string ending = !lines.empty() && lines.front().ending == "\r\n" ? "\r\n" : "\n";
  const Line entry{std::string(key) + "=" + std::string(value), ending};

  if (const auto range = FindSection(lines, section)) {
    std::size_t insert_at = range->first;
    bool replaced = false;
    for (std::size_t i = range->first; i < range->second && !replaced; ++i) {
      if (IsKey(lines[i].text, key)) {
        lines[i].text = entry.text;
        replaced = true;
      } else if (!Trim(lines[i].text).empty()) {
        insert_at = i + 1;
      }
    }
    if (!replaced) {
      if (lines[insert_at - 1].ending.empty()) lines[insert_at - 1].ending = ending;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
    }
  } else {
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;
    lines.push_back({"[" + std::string(section) + "]", ending});
    lines.push_back(entry);
  }
  return Store(path, lines);
}

bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key) {
  const FileContent content = ReadWholeFile(path);
  if (!content.ok()) return true;
  std::vector<Line> lines = SplitLines(content.bytes);
  const auto range = FindSection(lines, section);
  if (!range) return true;
  for (std::size_t i = range->first; i < range->second; ++i) {
    if (!IsKey(lines[i].text, key)) continue;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    return Store(path, lines);
  }
  return true;
}

}  // namespace velmora
