#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The current user's registry as the program relies on it: keys named by
// backslash paths under HKEY_CURRENT_USER (a leading backslash is allowed),
// matched without regard to letter case, holding string values; the unnamed
// value has the empty name. Stored as a text hive in the .reg export format.
class RegistryHive {
 public:
  // Keys nest no deeper than this, and their names are no longer than
  // this, as on the system we follow; a hive file with deeper keys or longer
  // names is damaged.
  static constexpr std::size_t kMaxDepth = 512;
  static constexpr std::size_t kMaxNameLength = 255;
  // A hive read from text takes no more memory than this many times the
  // text's size, and this much more; a text that would is damaged. Parents
  // a key line leaves out are made for it, so without a bound a few bytes
  // could ask for hundreds of keys.
  static constexpr std::size_t kMemoryPerTextByte = 32;
  static constexpr std::size_t kMemorySlack = std::size_t{1} << 20;

  struct Key {
    Key() = default;
    Key(Key&&) noexcept = default;
    Key& operator=(Key&&) noexcept = default;
    Key(const Key&) = default;
    Key& operator=(const Key&) = default;
    // Takes its subkeys apart level by level, however deep they go.
    ~Key();

    std::string name;                                                   // as first created
    std::map<std::string, std::pair<std::string, std::string>> values;  // folded name -> name, data
    std::map<std::string, Key> subkeys;                                 // folded name -> key
  };

  bool Exists(std::string_view path) const;
  // Creates the key and any missing parents; false for an empty path, one
  // deeper than kMaxDepth, or a name longer than kMaxNameLength.
  bool Create(std::string_view path);
  // False when the key does not exist.
  bool SetString(std::string_view path, std::string_view name, std::string_view data);
  std::optional<std::string> GetString(std::string_view path, std::string_view name) const;
  // Deletes the key with all its subkeys; false when it does not exist.
  bool Delete(std::string_view path);

  std::string ToRegText() const;
  // The length of ToRegText(), found without making it: every key's line
  // names its whole path, so the text can be far longer than the one read.
  std::size_t RegTextSize() const;
  // About what the keys and values take in memory, as they were added.
  std::size_t Footprint() const { return footprint_; }
  // Nothing when the text is not a hive we wrote (or could have).
  static std::optional<RegistryHive> FromRegText(std::string_view text);

 private:
  const Key* Find(std::string_view path) const;
  Key root_;
  std::size_t footprint_ = 0;
};

// One operation's access to the hive file: read once, locked against other
// running copies of the program from construction to destruction, and saved
// after every change. Never throws from reading: a missing hive is empty; a
// damaged one is moved aside first; one that cannot be read reads as empty
// and is never written over.
class RegistryAccessor {
 public:
  RegistryAccessor();
  ~RegistryAccessor();
  RegistryAccessor(const RegistryAccessor&) = delete;
  RegistryAccessor& operator=(const RegistryAccessor&) = delete;

  bool KeyExists(std::string_view path) const;
  std::optional<std::string> ReadString(std::string_view path, std::string_view name) const;
  // Opens the key for writing, creating it and its parents; false for an
  // empty path.
  bool CreateKey(std::string_view path);
  // Writes a string value into an existing key and saves the hive; throws
  // "Failed to set data for '<name>'" when that fails.
  void WriteString(std::string_view path, std::string_view name, std::string_view data);
  // Deletes the key with its subkeys and saves; false when nothing was deleted.
  bool DeleteKey(std::string_view path);

  // Where the hive lives: $XDG_DATA_HOME/Ostrevane/hkcu.reg, else under
  // $HOME/.local/share.
  static std::string HivePath();

 private:
  bool Save() const;

  // Larger than any hive this program writes by far; a larger file is damaged.
  static constexpr std::size_t kMaxHiveBytes = std::size_t{16} << 20;
  // A save never writes more: past it, it fails and the file stays as it was.
  static constexpr std::size_t kMaxSaveBytes = std::size_t{64} << 20;

  std::string path_;
  int lock_fd_ = -1;
  bool writable_ = false;
  RegistryHive hive_;
};

}  // namespace velmora
