/*
 * Tests the INI profile layer: the number forms ParseIniInteger accepts, ReadProfileString's
 * case-insensitive, trimming lookup, and WriteProfileString's edits, which keep every untouched
 * line byte for byte and leave the file whole when a write fails. IniFile's typed reads fall back
 * to their default on absent or unparsable values, and its integer write throws runtime_error
 * naming the path. The folder lookups are checked against HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
 * user-dirs.dirs, set through ScopedEnv. Each test works in its own TempDir.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_size_limit.h"
#include "jpeg_fixtures.h"
#include "platform/ini_file.h"
#include "platform/shell_folders.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace velmora {
namespace {

std::string Text(const std::string& path) {
  const auto bytes = testing::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}
void Put(const std::string& path, const std::string& text) {
  testing::WriteFile(path, testing::ByteVector(text.begin(), text.end()));
}

TEST(ParseIniInteger, ValueForms) {
  // Hex is accepted after 0x, $ or a bare x, and a sign may come before the prefix ("-$10" is
  // -16). $FFFFFFFF wraps to -1 as 32 bits, while decimal 2147483648 is refused. "$000000001" is
  // accepted but "$123456789" is not, so the limit is on the value, not the digit count. Leading
  // blanks pass; a trailing blank or a blank after the sign does not.
  const std::vector<std::pair<const char*, std::optional<std::int32_t>>> table = {
      {"10", 10},
      {"1000000", 1000000},
      {"0x64", 100},
      {"0X64", 100},
      {"$64", 100},
      {"x64", 100},
      {"X64", 100},
      {" -5", -5},
      {"\t+7", 7},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$000000001", 1},
      {"-2147483648", -2147483648},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"$123456789", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"- 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1e3", std::nullopt},
      {"yes", std::nullopt},
  };
  for (const auto& [text, expected] : table) {
    EXPECT_EQ(ParseIniInteger(text), expected) << '"' << text << '"';
  }
}

TEST(ProfileFile, ReadsMatchWithoutCaseAndTrimBlanksAndQuotes) {
  testing::TempDir dir;
  const std::string path = dir.File("a.ini");
  // A missing file reads as absent.
  EXPECT_FALSE(ReadProfileString(path, "Player", "Frames"));
  EXPECT_FALSE(std::filesystem::exists(path)) << "reading never creates the file";

  Put(path,
      "; comment\n[Other]\nFrames=1\n[ player ]\nframes =  250  \nFrames=999\nName = \"quoted "
      "value\"\n"
      "Single='x'\nEmpty=\n[Player]\nBeep=1\n");
  EXPECT_EQ(ReadProfileString(path, "PLAYER", "FRAMES"), "250");
  EXPECT_EQ(ReadProfileString(path, "Player", "name"), "quoted value");
  EXPECT_EQ(ReadProfileString(path, "Player", "single"), "x");
  // An empty value is present as "", not absent.
  EXPECT_EQ(ReadProfileString(path, "Player", "Empty"), "");
  EXPECT_FALSE(ReadProfileString(path, "Player", "Beep")) << "the first section of that name wins";
  EXPECT_FALSE(ReadProfileString(path, "Missing", "Frames"));
}

TEST(ProfileFile, WritesKeepEveryOtherLineByteForByte) {
  testing::TempDir dir;
  const std::string path = dir.File("a.ini");
  ASSERT_TRUE(WriteProfileString(path, "Player", "Frames", "100"));
  ASSERT_TRUE(WriteProfileString(path, "Player", "VidOpts", "1"));
  // Keys written to a new file go in order under a newly made section, with \n endings.
  EXPECT_EQ(Text(path), "[Player]\nFrames=100\nVidOpts=1\n");

  Put(path,
      "; my settings\r\n[player]\r\n  FRAMES = 5 ; old\r\nYouTube = "
      "\"http://example.invalid/x\"\r\n\r\n"
      "[Other]\r\nFrames=7\r\n");
  ASSERT_TRUE(WriteProfileString(path, "Player", "Frames", "250"));
  ASSERT_TRUE(WriteProfileString(path, "Player", "Beep", "0"));
  ASSERT_TRUE(WriteProfileString(path, "Window", "Left", "3"));
  // The matched line is rewritten whole as Frames=250, dropping its spacing and comment, while the
  // header keeps its lower case. Beep goes after the section's last key, before the blank line;
  // [Window] goes at the end; all new lines use the file's \r\n.
  EXPECT_EQ(Text(path),
            "; my settings\r\n[player]\r\nFrames=250\r\nYouTube = \"http://example.invalid/x\"\r\n"
            "Beep=0\r\n\r\n[Other]\r\nFrames=7\r\n[Window]\r\nLeft=3\r\n");

  // Without a final line break, one is added before Beep is appended.
  Put(path, "[Player]\nFrames=1");  // no final line break
  ASSERT_TRUE(WriteProfileString(path, "Player", "Beep", "1"));
  EXPECT_EQ(Text(path), "[Player]\nFrames=1\nBeep=1\n");
}

TEST(ProfileFile, AFailedWriteLeavesTheFileWholeAndSaysSo) {
  testing::TempDir dir;
  // The parent folder is missing, so the write fails.
  EXPECT_FALSE(WriteProfileString(dir.File("missing/a.ini"), "Player", "Frames", "1"));

  Put(dir.File("file"), "not a folder");
  // One component of the path is a regular file, not a folder.
  EXPECT_FALSE(WriteProfileString(dir.File("file/a.ini"), "Player", "Frames", "1"));

  // A write cut short (here by a file-size limit) never leaves a truncated file.
  const std::string path = dir.File("big.ini");
  std::string original = "[Player]\n";
  // Keys 0-9 take 26 bytes, 10-99 take 27 and 100-499 take 28, for 13,899 bytes with the header,
  // so any full rewrite runs past the 4096-byte limit.
  for (int i = 0; i < 500; ++i) {
    original += "Key" + std::to_string(i) + "=" + std::string(20, 'v') + "\n";
  }
  Put(path, original);
  bool written = true;
  testing::WithFileSizeLimit(4096,
                             [&] { written = WriteProfileString(path, "Player", "Frames", "1"); });
  EXPECT_FALSE(written);
  EXPECT_EQ(Text(path), original);
  // The two entries are big.ini and the file named "file" made above.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
      << "no stray temporary file";

  try {
    // Where WriteProfileString returns false, IniFile's write throws instead, naming the path in
    // the message.
    IniFile(dir.File("file/a.ini")).WriteInteger("Player", "Frames", 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.File("file/a.ini"));
  }
}

TEST(IniFile, TypedReadsFallBackOnAbsentOrUnreadableValues) {
  testing::TempDir dir;
  const std::string path = dir.File("a.ini");
  Put(path, "[Player]\nVidOpts=2\nBeep=yes\nFPS=0\nYouTube=\n");
  const IniFile ini(path);
  // VidOpts=2 reads true, so any nonzero integer counts as true; "yes" is no integer, so the
  // default is used.
  EXPECT_TRUE(ini.ReadBool("Player", "VidOpts", false));
  EXPECT_FALSE(ini.ReadBool("Player", "Beep", false));
  EXPECT_EQ(ini.ReadInteger("Player", "FPS", 1), 0);
  EXPECT_EQ(ini.ReadInteger("Player", "Frames", 100), 100);
  // An empty value comes back as "", not as the default.
  EXPECT_EQ(ini.ReadString("Player", "YouTube", "default"), "");
  EXPECT_EQ(ini.ReadString("Player", "Missing", "default"), "default");
  Put(path, "[Player]\nYouTube=" + std::string(3000, 'u') + "\n");
  // A 3000-character value comes back cut to 2047 characters.
  EXPECT_EQ(IniFile(path).ReadString("Player", "YouTube", "").size(), 2047u);
}

TEST(ShellFolders, FollowTheXdgFolders) {
  testing::TempDir dir;
  const std::string home = dir.File("home");
  std::filesystem::create_directories(home + "/.config");
  testing::ScopedEnv env;
  env.Set("HOME", home).Unset("XDG_CONFIG_HOME").Unset("XDG_DATA_HOME");
  EXPECT_EQ(ConfigFolder(), home + "/.config");
  EXPECT_EQ(DataFolder(), home + "/.local/share");
  // Relative values are ignored and the HOME-based folders are used.
  env.Set("XDG_CONFIG_HOME", "relative/ignored").Set("XDG_DATA_HOME", "also/ignored");
  EXPECT_EQ(ConfigFolder(), home + "/.config");
  EXPECT_EQ(DataFolder(), home + "/.local/share");
  env.Set("XDG_CONFIG_HOME", dir.File("cfg")).Set("XDG_DATA_HOME", dir.File("data"));
  EXPECT_EQ(ConfigFolder(), dir.File("cfg"));
  EXPECT_EQ(DataFolder(), dir.File("data"));

  EXPECT_EQ(DocumentsFolder(), home) << "no user-dirs.dirs";
  std::filesystem::create_directories(dir.File("cfg"));
  // $HOME in a value stands for the HOME set above.
  Put(dir.File("cfg/user-dirs.dirs"),
      "# xdg\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(DocumentsFolder(), home) << "named, but never made: the dialog opens at home";
  std::filesystem::create_directories(home + "/Docs");
  EXPECT_EQ(DocumentsFolder(), home + "/Docs");
}

}  // namespace
}  // namespace velmora
