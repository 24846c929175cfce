/*
 * Tests the in-memory registry hive and the file-backed accessor built on it. RegistryHive matches
 * key and value names regardless of case and treats a leading backslash as optional. It writes its
 * keys as .reg export text with ToRegText and parses them back with FromRegText, refusing text
 * that is damaged, nested too deep or holding names that are too long. RegistryAccessor loads the
 * hive file found under XDG_DATA_HOME and moves a file that does not parse aside under a .damaged
 * suffix. It saves after each change, and needs a lock file beside the hive to write but not to
 * read.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "jpeg_fixtures.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace velmora {
namespace {

std::string Text(const std::string& path) {
  const auto bytes = testing::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Create makes every missing parent in one call, so the deep command key also creates Software,
// Classes and the keys between them.
TEST(RegistryHive, KeysMatchWithoutCaseAndDeleteWithTheirSubkeys) {
  RegistryHive hive;
  EXPECT_FALSE(hive.Exists("\\Software\\Classes"));
  EXPECT_TRUE(hive.Create("\\Software\\Classes\\Quorvane\\shell\\open\\command"));
  EXPECT_TRUE(hive.Exists("software\\CLASSES"));
  // Both spellings reach the same key, and the second SetString overwrites the default value the
  // first one set.
  EXPECT_TRUE(hive.SetString("SOFTWARE\\classes\\quorvane", "", "MJPG Video"));
  EXPECT_TRUE(hive.SetString("Software\\Classes\\Quorvane", "", "MJPEG Video"));
  EXPECT_EQ(hive.GetString("\\Software\\Classes\\Quorvane", ""), "MJPEG Video");
  // SetString never creates a key: on a missing key it changes nothing and returns false.
  EXPECT_FALSE(hive.SetString("Software\\Missing", "", "x"));
  EXPECT_FALSE(hive.Create(""));

  // Delete removes the whole subtree under the key but leaves its parent. A second Delete of the
  // same key finds nothing and returns false.
  EXPECT_TRUE(hive.Delete("\\software\\classes\\QUORVANE"));
  EXPECT_FALSE(hive.Exists("Software\\Classes\\Quorvane\\shell"));
  EXPECT_TRUE(hive.Exists("Software\\Classes"));
  EXPECT_FALSE(hive.Delete("Software\\Classes\\Quorvane"));
}

// ToRegText gives every key, including parents that hold no values, its own bracketed line,
// followed by its values and a blank line. The default value "" is written as @, and quotes and
// backslashes inside values get a backslash in front.
TEST(RegistryHive, ReadsBackWhatItWritesInTheRegExportFormat) {
  RegistryHive hive;
  hive.Create("Software\\Classes\\Quorvane\\shell\\open\\command");
  hive.SetString("Software\\Classes\\Quorvane\\shell\\open\\command", "", "/opt/My Apps/v \"%1\"");
  hive.Create("Software\\X\\UserChoice");
  hive.SetString("Software\\X\\UserChoice", "a", "back\\slash");
  const std::string text = hive.ToRegText();
  EXPECT_EQ(text,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Classes]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane\\shell]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane\\shell\\open]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Classes\\Quorvane\\shell\\open\\command]\n"
            "@=\"/opt/My Apps/v \\\"%1\\\"\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\X]\n\n"
            "[HKEY_CURRENT_USER\\Software\\X\\UserChoice]\n"
            "\"a\"=\"back\\\\slash\"\n\n");
  // Parsing the text and writing it again gives the same bytes. Value names also match without
  // case, so "A" finds the value stored as "a".
  const auto back = RegistryHive::FromRegText(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToRegText(), text);
  EXPECT_EQ(back->GetString("software\\x\\userchoice", "A"), "back\\slash");

  // Each of these is refused: text without the header, a root other than HKEY_CURRENT_USER, a
  // value before any key, an unterminated string, and a value that is not a quoted string.
  for (const char* damaged :
       {"garbage", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n",
        "Windows Registry Editor Version 5.00\n@=\"no key\"\n",
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n@=\"open\n",
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"v\"=dword:1\n"}) {
    EXPECT_FALSE(RegistryHive::FromRegText(damaged)) << damaged;
  }
  // Empty text parses as an empty hive, while "garbage" is refused for lacking the header.
  EXPECT_TRUE(RegistryHive::FromRegText(""));
}

// Returns `levels` keys all named k joined by backslashes: 3 gives k\k\k, and 0 gives an empty
// path.
std::string DeepPath(std::size_t levels) {
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) path += i == 0 ? "k" : "\\k";
  return path;
}

// kMaxDepth levels is the deepest path Create accepts, and such a path survives a round trip
// through text. One level more is refused.
TEST(RegistryHive, KeysAsDeepAsAllowedRoundTripAndDeeperOnesAreRefused) {
  RegistryHive hive;
  ASSERT_TRUE(hive.Create(DeepPath(RegistryHive::kMaxDepth)));
  hive.SetString(DeepPath(RegistryHive::kMaxDepth), "v", "deep");
  const auto back = RegistryHive::FromRegText(hive.ToRegText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetString(DeepPath(RegistryHive::kMaxDepth), "v"), "deep");
  EXPECT_FALSE(hive.Create(DeepPath(RegistryHive::kMaxDepth + 1)));
}

// The hive lives under XDG_DATA_HOME, which each test points into its own temporary folder, so no
// test sees another's hive.
class RegistryFileTest : public ::testing::Test {
 protected:
  RegistryFileTest() { env_.Set("XDG_DATA_HOME", dir_.File("data")); }
  std::string Hive() const { return dir_.File("data/Ostrevane/hkcu.reg"); }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
};

TEST_F(RegistryFileTest, ValuesReachTheHiveFile) {
  // HivePath is worked out from XDG_DATA_HOME, giving data/Ostrevane/hkcu.reg here.
  EXPECT_EQ(RegistryAccessor::HivePath(), Hive());
  {
    RegistryAccessor registry;
    EXPECT_FALSE(registry.KeyExists("\\Software\\Classes\\.mjpg"));
    ASSERT_TRUE(registry.CreateKey("\\Software\\Classes\\.mjpg"));
    registry.WriteString("\\Software\\Classes\\.mjpg", "", "Quorvane");
  }
  // Once the accessor is gone, the key line and its default value are in the file, one directly
  // after the other.
  EXPECT_NE(Text(Hive()).find("[HKEY_CURRENT_USER\\Software\\Classes\\.mjpg]\n@=\"Quorvane\"\n"),
            std::string::npos);
  RegistryAccessor again;
  EXPECT_EQ(again.ReadString("software\\classes\\.MJPG", ""), "Quorvane");
  // Deleting Classes takes every key below it. The file saved afterwards has no line that mentions
  // Classes, and a second delete returns false.
  EXPECT_TRUE(again.DeleteKey("\\Software\\Classes"));
  EXPECT_FALSE(again.DeleteKey("\\Software\\Classes"));
  EXPECT_EQ(Text(Hive()).find("Classes"), std::string::npos);
}

TEST_F(RegistryFileTest, ADamagedHiveReadsAsEmptyAndIsKeptAside) {
  std::filesystem::create_directories(dir_.File("data/Ostrevane"));
  // These bytes are not .reg text: the accessor reads an empty hive, keeps the original bytes as
  // hkcu.reg.damaged, and writes its changes to a new hive file.
  testing::WriteFile(Hive(), {0x00, 0xFF, 'j', 'u', 'n', 'k'});
  {
    RegistryAccessor registry;
    EXPECT_FALSE(registry.KeyExists("Software"));
    registry.CreateKey("Software\\A");
    registry.WriteString("Software\\A", "v", "1");
  }
  EXPECT_EQ(testing::ReadFile(Hive() + ".damaged"),
            (testing::ByteVector{0x00, 0xFF, 'j', 'u', 'n', 'k'}));
  EXPECT_TRUE(RegistryAccessor().KeyExists("Software\\A"));
}

TEST_F(RegistryFileTest, AHiveNestedBeyondTheBoundIsDamagedNotACrash) {
  // One key path 175,000 levels deep: 350 KB that once took the program down
  // at every start.
  std::filesystem::create_directories(dir_.File("data/Ostrevane"));
  // A depth of 175000 is far past kMaxDepth, so reading must refuse the text as damaged rather
  // than build the keys.
  const std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" +
                           DeepPath(175000) + "]\n@=\"x\"\n";
  testing::WriteFile(Hive(), testing::ByteVector(text.begin(), text.end()));
  {
    RegistryAccessor registry;
    EXPECT_FALSE(registry.KeyExists("k"));
    ASSERT_TRUE(registry.CreateKey("Software\\A"));
    registry.WriteString("Software\\A", "", "fresh");
  }
  EXPECT_EQ(testing::ReadFile(Hive() + ".damaged").size(), text.size()) << "kept aside";
  EXPECT_EQ(RegistryAccessor().ReadString("Software\\A", ""), "fresh");
}

// A hive file of `branches` keys, each `depth` levels deep with names of
// `name_length` letters, as one key line each: their parents left out.
std::string DeepHive(std::size_t branches, std::size_t depth, std::size_t name_length) {
  // Each branch is written only at its deepest key. ToRegText gives every parent its own line, so
  // its output grows with about depth squared times name length, while this input grows only with
  // depth times name length.
  const std::string name(name_length, 'n');
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  for (std::size_t b = 0; b < branches; ++b) {
    text += "[HKEY_CURRENT_USER\\" + std::to_string(b);
    for (std::size_t level = 1; level < depth; ++level) text += "\\" + name;
    text += "]\n@=\"x\"\n\n";
  }
  return text;
}

// Bytes the allocator holds for the program; nothing under a sanitizer,
// whose allocator does not say.
std::optional<std::size_t> HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  // With AddressSanitizer there is no heap figure to read, so callers skip the memory check.
  return std::nullopt;
#else
  // In glibc, uordblks counts the bytes in blocks that are currently allocated.
  return mallinfo2().uordblks;
#endif
}

// One input text, whether it should parse (read), and whether saving it should fit the 64 MB
// output bound (saved).
struct HostileHive {
  const char* what;
  std::string text;
  bool read;   // else damaged
  bool saved;  // else the save is refused
};

TEST_F(RegistryFileTest, AHostileHiveIsDamagedOrRefusedAndNeverGrowsOnDisk) {
  // Worked figure for the fourth case: one branch 512 deep with 256-byte segments writes about 512
  // × 512 × 256 / 2, roughly 33.5 million bytes of key lines. Fifteen branches come to about 500
  // MB from 2 MB of input.
  const std::vector<HostileHive> cases = {
      {"one key 512 deep, names of 4000 letters (2 MB)", DeepHive(1, 512, 4000), false, false},
      {"a name one letter too long", DeepHive(1, 2, RegistryHive::kMaxNameLength + 1), false,
       false},
      {"names as long as allowed", DeepHive(3, 2, RegistryHive::kMaxNameLength), true, true},
      {"15 keys 512 deep, names of 255 letters (2 MB, 500 MB written out)",
       DeepHive(15, 512, RegistryHive::kMaxNameLength), true, false},
      {"300 keys 512 deep, one-letter names: 150,000 keys from 300 KB", DeepHive(300, 512, 1),
       false, false},
  };
  for (const HostileHive& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::size_t> before = HeapInUse();
    const std::optional<RegistryHive> hive = RegistryHive::FromRegText(c.text);
    const std::optional<std::size_t> after = HeapInUse();
    // As an ASSERT inside the loop, a wrong verdict stops the test at the first case that fails.
    ASSERT_EQ(hive.has_value(), c.read);
    if (before && after) {
      // Heap growth while parsing is floored at zero, since memory freed meanwhile can leave
      // `after` below `before`. It must stay under 48 bytes per input byte plus 2 MB.
      const std::size_t held = *after > *before ? *after - *before : 0;
      EXPECT_LT(held, 48 * c.text.size() + (std::size_t{2} << 20)) << "memory while reading";
    }
    if (hive) {
      // The parsed hive's own account of its memory must stay within a bound linear in input size:
      // kMemoryPerTextByte per byte plus kMemorySlack.
      EXPECT_LE(hive->Footprint(),
                RegistryHive::kMemoryPerTextByte * c.text.size() + RegistryHive::kMemorySlack);
      // RegTextSize predicts the length of ToRegText without building the text. A save is expected
      // only when that length is at most 64 << 20, which is 67108864 bytes.
      EXPECT_EQ(hive->RegTextSize() <= (std::size_t{64} << 20), c.saved) << "what is written";
      if (c.saved) {
        // The text is built only in cases that fit, because the fifteen-branch case would need
        // about 500 MB.
        EXPECT_EQ(hive->ToRegText().size(), hive->RegTextSize());
      }
    }

    // Through the program's own access: a damaged hive is kept aside and a
    // fresh one written; a refused save leaves the file exactly as it was.
    std::filesystem::remove_all(dir_.File("data"));
    // The data folder is rebuilt for each case, so leftover .damaged files and locks from earlier
    // cases cannot affect this one.
    std::filesystem::create_directories(dir_.File("data/Ostrevane"));
    testing::WriteFile(Hive(), testing::ByteVector(c.text.begin(), c.text.end()));
    {
      RegistryAccessor registry;
      ASSERT_TRUE(registry.CreateKey("Software\\Classes\\.mjpg"));
      // A damaged hive is replaced by a fresh one, so the write succeeds. A hive that parsed but
      // would exceed the output bound makes the write throw.
      if (c.saved || !c.read) {
        registry.WriteString("Software\\Classes\\.mjpg", "", "Quorvane");
      } else {
        EXPECT_THROW(registry.WriteString("Software\\Classes\\.mjpg", "", "Quorvane"),
                     std::runtime_error);
      }
    }
    if (!c.read) {
      EXPECT_EQ(testing::ReadFile(Hive() + ".damaged").size(), c.text.size()) << "kept aside";
      // The fresh hive holds only the .mjpg key and its parents, which is well under 200 bytes.
      EXPECT_LT(testing::ReadFile(Hive()).size(), 200u) << "a fresh hive";
    } else if (!c.saved) {
      // A refused save leaves the file byte for byte as the case wrote it.
      EXPECT_EQ(Text(Hive()), c.text) << "the file is left as it was";
    }
  }
}

TEST_F(RegistryFileTest, ReadingNeedsNoLock) {
  {
    RegistryAccessor registry;
    registry.CreateKey("Software\\Classes\\Quorvane");
    registry.WriteString("Software\\Classes\\Quorvane", "", "MJPEG Video");
  }
  // The lock cannot be made (as in a folder the user may only read).
  std::filesystem::remove(Hive() + ".lock");
  // A folder at the lock path makes creating the lock file fail, while the hive itself still
  // reads.
  std::filesystem::create_directory(Hive() + ".lock");
  RegistryAccessor registry;
  EXPECT_TRUE(registry.KeyExists("Software\\Classes\\Quorvane"));
  EXPECT_EQ(registry.ReadString("Software\\Classes\\Quorvane", ""), "MJPEG Video");
  // Without the lock, DeleteKey returns false and WriteString throws. A fresh accessor afterwards
  // still finds the key.
  EXPECT_FALSE(registry.DeleteKey("Software\\Classes\\Quorvane")) << "writing needs it";
  EXPECT_THROW(registry.WriteString("Software\\Classes\\Quorvane", "", "x"), std::runtime_error);
  EXPECT_TRUE(RegistryAccessor().KeyExists("Software\\Classes\\Quorvane"));
}

TEST_F(RegistryFileTest, AFailedSaveRaisesTheValuesName) {
  // CreateKey still reports success here. WriteString throws runtime_error, and its message quotes
  // the value name, which is empty for the default value.
  std::filesystem::create_directories(Hive());  // a folder where the hive file should be
  RegistryAccessor registry;
  ASSERT_TRUE(registry.CreateKey("Software\\Classes\\.mjpg"));
  try {
    registry.WriteString("Software\\Classes\\.mjpg", "", "Quorvane");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to set data for ''");
  }
  try {
    registry.WriteString("Software\\Classes\\.mjpg", "a", "x");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to set data for 'a'");
  }
}

// Two forked processes write 40 keys each, each key through a fresh accessor, so their loads and
// saves interleave. All 80 keys must be present at the end, so no save may drop keys the other
// process saved in between.
TEST_F(RegistryFileTest, TwoRunningCopiesNeverLoseEachOthersWrites) {
  constexpr int kWrites = 40;
  std::vector<pid_t> children;
  for (int copy = 0; copy < 2; ++copy) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves with _exit, so it runs none of the gtest teardown or atexit handlers it
    // inherited from the parent.
    if (pid == 0) {
      for (int i = 0; i < kWrites; ++i) {
        RegistryAccessor registry;
        const std::string key = "Software\\Copy" + std::to_string(copy) + "\\K" + std::to_string(i);
        registry.CreateKey(key);
        registry.WriteString(key, "", "x");
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A status of 0 means the child exited normally with code 0.
    EXPECT_EQ(status, 0);
  }
  RegistryAccessor registry;
  for (int copy = 0; copy < 2; ++copy) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_TRUE(
          registry.KeyExists("Software\\Copy" + std::to_string(copy) + "\\K" + std::to_string(i)));
    }
  }
}

}  // namespace
}  // namespace velmora
