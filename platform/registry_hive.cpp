/*
 * Holds the per-user hive as a tree of keys in memory and converts it to and from .reg export
 * text. Names are looked up in ASCII-folded lowercase, while each key and value keeps the spelling
 * it was first given. Output walks the tree in folded-name order, parents first, with a stack of
 * its own, and ~Key takes subtrees apart the same way, so a deep hive cannot exhaust the call
 * stack. Parsing charges a running footprint for every key and value it makes, and gives up once
 * that passes a budget scaled from the text's length.
 */
#include <algorithm>
#include <vector>

#include "platform/registry.h"

namespace velmora {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// Only A to Z fold; every other byte, UTF-8 included, has to match exactly.
std::string Fold(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('\\');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// Reads a quoted string at the front of `s`, moving past it.
std::optional<std::string> Unquote(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    // A backslash takes the next character literally, whatever it is; a string with no closing
    // quote yields nothing and leaves s as it was.
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return out;
    } else {
      out += s[i];
    }
  }
  return std::nullopt;
}

// Visits every key below `root` with its full path, parents before their
// subkeys, walking with a stack of its own rather than recursing.
template <typename Visit>
void Walk(const RegistryHive::Key& root, Visit visit) {
  using Subkeys = std::map<std::string, RegistryHive::Key>;
  struct Level {
    Subkeys::const_iterator next;
    Subkeys::const_iterator end;
    std::size_t path_length;  // of the parent's path
  };
  std::string path;
  std::vector<Level> stack{{root.subkeys.begin(), root.subkeys.end(), 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.end) {
      stack.pop_back();
      continue;
    }
    const RegistryHive::Key& key = (level.next++)->second;
    // Cutting the path back to the parent's length drops the previous sibling's name before this
    // key's name is appended.
    path.resize(level.path_length);
    path += '\\';
    path += key.name;
    visit(key, path);
    // Pushing a key's subkeys right after visiting it makes the walk depth-first: a key's whole
    // subtree comes before its next sibling.
    stack.push_back({key.subkeys.begin(), key.subkeys.end(), path.size()});
  }
}

std::size_t QuotedSize(std::string_view s) {
  // Two quotes plus one escaping backslash for each backslash or quote, as Quote writes them.
  return 2 + s.size() + static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
           return c == '\\' || c == '"';
         }));
}

// What a key and a value take in memory: the nodes of their maps, the
// folded name kept beside the name as given, and the strings themselves.
constexpr std::size_t kKeyBytes = sizeof(RegistryHive::Key) + 64;
constexpr std::size_t kValueBytes = 128;

}  // namespace

RegistryHive::Key::~Key() {
  std::vector<std::map<std::string, Key>> pending;
  pending.push_back(std::move(subkeys));
  while (!pending.empty()) {
    // Each level is moved out and its keys' subkeys taken from them before it dies, so the nested
    // ~Key calls find empty maps and never recurse.
    std::map<std::string, Key> level = std::move(pending.back());
    pending.pop_back();
    for (auto& [folded, key] : level) pending.push_back(std::move(key.subkeys));
  }  // each level goes with its keys' subkeys already taken out
}

const RegistryHive::Key* RegistryHive::Find(std::string_view path) const {
  const Key* key = &root_;
  for (std::string_view part : Split(path)) {
    const auto it = key->subkeys.find(Fold(part));
    if (it == key->subkeys.end()) return nullptr;
    key = &it->second;
  }
  // A path that splits into nothing resolves to the root, which counts as no key: Exists on it is
  // false, and SetString cannot write into the root.
  return key == &root_ ? nullptr : key;
}

bool RegistryHive::Exists(std::string_view path) const {
  return Find(path) != nullptr;
}

bool RegistryHive::Create(std::string_view path) {
  const auto parts = Split(path);
  if (parts.empty() || parts.size() > kMaxDepth) return false;
  for (std::string_view part : parts) {
    if (part.size() > kMaxNameLength) return false;
  }
  Key* key = &root_;
  for (std::string_view part : parts) {
    // operator[] makes a missing child. An empty name marks it as new, since Split never yields an
    // empty part; it is charged once, for its name kept both folded and as given.
    Key& child = key->subkeys[Fold(part)];
    if (child.name.empty()) {
      child.name = std::string(part);
      footprint_ += kKeyBytes + 2 * part.size();
    }
    key = &child;
  }
  return true;
}

bool RegistryHive::SetString(std::string_view path, std::string_view name, std::string_view data) {
  auto* key = const_cast<Key*>(Find(path));
  if (key == nullptr) return false;
  const auto [place, added] = key->values.try_emplace(Fold(name));
  auto& value = place->second;
  if (added) footprint_ += kValueBytes + 2 * name.size();
  // The spelling is set only on the first write, so a later write in other letter case keeps it;
  // the unnamed value's name stays empty.
  if (value.first.empty()) value.first = std::string(name);
  value.second = std::string(data);
  // Each write adds the data's size, even when it replaces old data, so the footprint only grows.
  footprint_ += data.size();
  return true;
}

std::optional<std::string> RegistryHive::GetString(std::string_view path,
                                                   std::string_view name) const {
  const Key* key = Find(path);
  if (key == nullptr) return std::nullopt;
  const auto it = key->values.find(Fold(name));
  if (it == key->values.end()) return std::nullopt;
  return it->second.second;
}

bool RegistryHive::Delete(std::string_view path) {
  const auto parts = Split(path);
  if (parts.empty()) return false;
  Key* parent = &root_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto it = parent->subkeys.find(Fold(parts[i]));
    if (it == parent->subkeys.end()) return false;
    parent = &it->second;
  }
  // The erased key's whole subtree goes with it; the footprint is not reduced.
  return parent->subkeys.erase(Fold(parts.back())) > 0;
}

std::string RegistryHive::ToRegText() const {
  std::string out;
  out.reserve(RegTextSize());
  out += kHeader;
  out += "\n\n";
  Walk(root_, [&out](const Key& key, const std::string& path) {
    out += '[';
    out += kRoot;
    out += path;
    out += "]\n";
    for (const auto& [folded, value] : key.values) {
      // The unnamed value is written as @; other names, and all data, go in quotes with backslash
      // and quote escaped.
      out += value.first.empty() ? std::string("@") : Quote(value.first);
      out += '=';
      out += Quote(value.second);
      out += '\n';
    }
    out += '\n';
  });
  return out;
}

std::size_t RegistryHive::RegTextSize() const {
  // Header plus its blank line. A key \A holding "x"="y" then adds 1+17+2+2 = 22 for its line,
  // 3+1+3+1 = 8 for the value and 1 for the blank line after it.
  std::size_t size = kHeader.size() + 2;
  Walk(root_, [&size](const Key& key, const std::string& path) {
    size += 1 + kRoot.size() + path.size() + 2;
    for (const auto& [folded, value] : key.values) {
      size +=
          (value.first.empty() ? 1 : QuotedSize(value.first)) + 1 + QuotedSize(value.second) + 1;
    }
    size += 1;
  });
  return size;
}

std::optional<RegistryHive> RegistryHive::FromRegText(std::string_view text) {
  RegistryHive hive;
  // For example, a 1000-byte text may reach 32000 bytes plus 1 MiB of footprint before the parse
  // gives up.
  const std::size_t budget = kMemoryPerTextByte * text.size() + kMemorySlack;
  std::string current;
  bool header_seen = false;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    // CR LF line ends are read as well as LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!header_seen) {
      if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      // The first line must be the header, so a text that begins with a blank line is refused.
      if (line != kHeader) return std::nullopt;
      header_seen = true;
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      const std::string prefix = "[" + std::string(kRoot) + "\\";
      if (!line.starts_with(prefix) || line.back() != ']') return std::nullopt;
      // Key lines name the whole path below HKEY_CURRENT_USER; the bare [HKEY_CURRENT_USER],
      // having no backslash, is refused.
      current = std::string(line.substr(prefix.size(), line.size() - prefix.size() - 1));
      // Create refuses an empty path, too deep a path or too long a name; parents the line leaves
      // out are made and charged as well.
      if (!hive.Create(current) || hive.footprint_ > budget) return std::nullopt;
      continue;
    }
    // A value line before any key line is refused.
    if (current.empty()) return std::nullopt;
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      auto quoted = Unquote(line);
      if (!quoted) return std::nullopt;
      name = *quoted;
    }
    if (line.empty() || line.front() != '=') return std::nullopt;
    line.remove_prefix(1);
    const auto data = Unquote(line);
    // Anything after the data's closing quote makes the text damaged.
    if (!data || !line.empty()) return std::nullopt;
    hive.SetString(current, name, *data);
    if (hive.footprint_ > budget) return std::nullopt;
  }
  // Reached only when the text has no lines at all; any text with a line must open with the
  // header.
  if (!header_seen) return RegistryHive();  // an empty file is an empty hive
  return hive;
}

}  // namespace velmora
